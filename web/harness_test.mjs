// The run harness in the page's build, under Node.js, against the native executable: the same
// scene, seed and input must give the same lines.
//   node web/harness_test.mjs PAGE_DIR NATIVE_EXE
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import path from 'node:path';

const pageDir = process.argv[2] || 'build/web';
const native = path.resolve(process.argv[3] || 'build/release/squadrun');
const watches = ['Rig:position', 'data:GameData.allPlayers.count', 'gm:GameManager.gameStarted', 'time:time'];

function harness(cmd, args, extra, cwd, more) {
  const all = ['run', ...args, ...extra];
  for (const w of [...watches, ...more]) all.push('--watch', w);
  return execFileSync(cmd[0], [...cmd.slice(1), ...all], { encoding: 'utf8', maxBuffer: 1 << 28, cwd })
    .split('\n').filter((l) => l.length);
}

// Scene, seed, frames, watches beside the common ones: the autopilot plays (menu, steering,
// powers), so every system takes part. The test track's titan turns on a tween whose setter
// passes its rotation by value, the value that once came out as the identity on the web; the
// full levels run on past the load of the next one. A formation's slot stands on a sine and a
// cosine, which the C libraries round differently (frame 574 here).
const cases = [
  ['Level 1', 1, 700], ['Level 2', 3, 700], ['Level 3', 11, 700], ['Level 4', 5, 700], ['Level 5', 2, 700],
  ['Test Track 1', 4, 700], ['Level 1', 7, 3000], ['Level 3', 11, 3000], ['Level 4', 5, 3000],
  ['Test Track 1', 4, 1500, ['Titan A:rotation', 'Grunt#23:rotation']], ['Test Track 1', 1, 1500],
  ['Level 1', 1, 3000], ['Level 1', 4, 3000], ['Level 2', 5, 3500], ['Level 2', 7, 4000], ['Level 1', 6, 3000],
  ['Level 2', 5, 700, ['Point#5:position']],
];

// The page's build finds its packaged content beside it.
const web = ['node', '--no-experimental-fetch', 'squadrun.js'];
let failed = 0;
for (const [scene, seed, frames, more = []] of cases) {
  // Watches of one object are read every frame: the frame it turns is the one that shows.
  const every = more.length ? '1' : '30';
  const args = [scene, '--seed', String(seed), '--frames', String(frames), '--autopilot', '--every', every];
  const name = `${scene}, seed ${seed}, ${frames} frames${more.length ? `, ${more.join(', ')}` : ''}`;
  try {
    const a = harness([native], args, [], undefined, more);
    const b = harness(web, args, ['--content', '/content'], pageDir, more);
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
