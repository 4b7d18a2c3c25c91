// The run harness in the page's build, under Node.js, against the native executable: the same
// scene, seed and input must give the same lines.
//   node web/harness_test.mjs PAGE_DIR NATIVE_EXE
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import path from 'node:path';

const pageDir = process.argv[2] || 'build/web';
const native = path.resolve(process.argv[3] || 'build/release/squadrun');
const watches = ['Rig:position', 'data:GameData.allPlayers.count', 'gm:GameManager.gameStarted', 'time:time'];

function harness(cmd, args, extra, cwd) {
  const all = ['run', ...args, ...extra];
  for (const w of watches) all.push('--watch', w);
  return execFileSync(cmd[0], [...cmd.slice(1), ...all], { encoding: 'utf8', maxBuffer: 1 << 28, cwd })
    .split('\n').filter((l) => l.length);
}

// Scene, seed, frames: the autopilot plays (menu, steering, powers), so every system takes part.
// Longer runs of other seeds part later (README: where, and what is known of why).
const cases = [
  ['Level 1', 1, 700], ['Level 2', 3, 700], ['Level 3', 11, 700], ['Level 4', 5, 700], ['Level 5', 2, 700],
  ['Test Track 1', 4, 700], ['Level 1', 7, 3000], ['Level 3', 11, 3000], ['Level 4', 5, 3000],
];

// The page's build finds its packaged content beside it.
const web = ['node', '--no-experimental-fetch', 'squadrun.js'];
let failed = 0;
for (const [scene, seed, frames] of cases) {
  const args = [scene, '--seed', String(seed), '--frames', String(frames), '--autopilot', '--every', '30'];
  const name = `${scene}, seed ${seed}, ${frames} frames`;
  try {
    const a = harness([native], args, []);
    const b = harness(web, args, ['--content', '/content'], pageDir);
    const first = a.findIndex((line, i) => line !== b[i]);
    assert.ok(first < 0 && a.length === b.length,
              `native and web part at line ${first + 1}:\n  native: ${a[first]}\n  web:    ${b[first]}`);
    console.log(`ok    ${name}: ${a.length} lines alike`);
  } catch (e) {
    failed += 1;
    console.log(`FAIL  ${name}\n      ${String(e.message).replace(/\n/g, '\n      ')}`);
  }
}
console.log(failed ? `harness test: ${failed} of ${cases.length} differ` : `harness test: all ${cases.length} alike`);
process.exit(failed ? 1 : 0);
