// What a frame of the page costs, for one or more builds of it side by side in one run: frames per
// second, our own work inside the frame callback, the CPU the browser's renderer and GPU processes
// spend per frame, and the WebGL draw calls and state queries per frame (counted by wrapping the
// WebGL 2 context's functions before the page loads). The autopilot plays (?autopilot=1), with the
// sound started by a tap; --cpu 4 slows the page's CPU four times, as a phone's would be.
//   node web/frame_cost.mjs PAGE_DIR... [--level N] [--seconds S] [--size WxH] [--rounds R] [--cpu RATE]
import fs from 'node:fs';
import { openBrowser, phonePage, until, gameRunning } from './browser.mjs';

const args = process.argv.slice(2);
const opt = (name, fallback) => { const i = args.indexOf(name); return i >= 0 ? args[i + 1] : fallback; };
const optionNames = ['--level', '--seconds', '--size', '--rounds', '--cpu'];
const pageDirs = args.filter((a, i) => !a.startsWith('--') && !optionNames.includes(args[i - 1]));
const level = Number(opt('--level', '5'));
const seconds = Number(opt('--seconds', '15'));
const [width, height] = opt('--size', '540x960').split('x').map(Number);
const rounds = Number(opt('--rounds', '1'));
const cpu = Number(opt('--cpu', '1'));

// Calls that wait for the GL to answer, and calls that draw.
const kQueries = ['getParameter', 'getError', 'isEnabled', 'readPixels', 'getShaderParameter', 'getProgramParameter',
                  'getUniformLocation', 'getAttribLocation', 'getBufferSubData', 'finish', 'checkFramebufferStatus'];
const kDraws = ['drawArrays', 'drawElements', 'drawArraysInstanced', 'drawElementsInstanced', 'drawRangeElements'];

function countGl(queries, draws) {
  window.glCount = { queries: 0, draws: 0, byName: {} };
  const proto = WebGL2RenderingContext.prototype;
  const wrap = (name, field) => {
    const f = proto[name];
    if (!f) return;
    proto[name] = function (...a) {
      window.glCount[field]++;
      window.glCount.byName[name] = (window.glCount.byName[name] || 0) + 1;
      return f.apply(this, a);
    };
  };
  queries.forEach((n) => wrap(n, 'queries'));
  draws.forEach((n) => wrap(n, 'draws'));
}

// CPU seconds of the browser's processes by their kind (renderer, gpu-process, ...), from /proc:
// every process whose parent chain leads to the browser's.
function cpuByKind(rootPid) {
  const tick = 100;  // USER_HZ
  const info = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^[0-9]+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      // Chromium's children rewrite their command line, arguments apart by spaces.
      const cmd = fs.readFileSync(`/proc/${name}/cmdline`, 'utf8');
      const type = (cmd.match(/--type=([a-z-]+)/) || [null, 'browser'])[1];
      info.set(Number(name), { ppid: Number(fields[1]), cpu: (Number(fields[11]) + Number(fields[12])) / tick, type });
    } catch { /* gone */ }
  }
  const kinds = {};
  for (const [pid, p] of info) {
    let up = pid;
    for (let hops = 0; up && up !== rootPid && hops < 16; ++hops) up = info.get(up)?.ppid;
    if (up === rootPid) kinds[p.type] = (kinds[p.type] || 0) + p.cpu;
  }
  return kinds;
}

async function measure(browser, url) {
  const page = await phonePage(browser);
  // The phone's 360 x 640 points at the pixel ratio that gives the asked screen.
  await page.setViewport({ width: 360, height: 640, deviceScaleFactor: width / 360, isMobile: true, hasTouch: true });
  await page.evaluateOnNewDocument(countGl, kQueries, kDraws);
  if (cpu > 1) await (await page.createCDPSession()).send('Emulation.setCPUThrottlingRate', { rate: cpu });
  await page.goto(`${url}?level=${level}&autopilot=1`);
  await gameRunning(page);
  await until(page, () => window.squadrun.watch('gm:GameManager.gameStarted').value === true, 'the run started');
  // A tap on the field: the first touch starts a page's sound, so its mixing is in the frame too.
  await page.touchscreen.tap(180, 400);
  await new Promise((r) => setTimeout(r, 1000));  // past the first frames' warm-up
  const pid = browser.process().pid;
  const sample = () => page.evaluate(() => ({ state: window.squadrun.state(), gl: { ...window.glCount } }));
  const before = await sample();
  const cpu0 = cpuByKind(pid);
  const times = await page.evaluate((s) => new Promise((resolve) => {
    const t = [];
    const end = performance.now() + s * 1000;
    const tick = (now) => { t.push(now); if (now < end) requestAnimationFrame(tick); else resolve(t); };
    requestAnimationFrame(tick);
  }), seconds);
  const cpu1 = cpuByKind(pid);
  const after = await sample();
  await page.close();
  const frames = after.state.workMs.frames - before.state.workMs.frames;
  const work = (after.state.workMs.mean * after.state.workMs.frames -
                before.state.workMs.mean * before.state.workMs.frames) / frames;
  const d = times.slice(1).map((t, i) => t - times[i]);
  const fps = 1000 / (d.reduce((a, b) => a + b, 0) / d.length);
  const perFrame = (kind) => ((cpu1[kind] || 0) - (cpu0[kind] || 0)) / frames * 1000;
  return {
    screen: after.state.screen.join('x'), fps, frames, callbackMs: work,
    rendererCpuMs: perFrame('renderer'), gpuCpuMs: perFrame('gpu-process'),
    drawsPerFrame: (after.gl.draws - before.gl.draws) / frames,
    queriesPerFrame: (after.gl.queries - before.gl.queries) / frames,
  };
}

for (let round = 0; round < rounds; ++round) {
  for (const dir of pageDirs) {
    const c = await openBrowser(dir);
    try {
      const r = await measure(c.browser, c.url);
      console.log(`${dir}: level ${level} at ${r.screen}${cpu > 1 ? `, CPU slowed ${cpu}x` : ''}, ${seconds} s: ` +
                  `${r.fps.toFixed(1)} fps, ` +
                  `callback ${r.callbackMs.toFixed(2)} ms, renderer CPU ${r.rendererCpuMs.toFixed(1)} ms, ` +
                  `GPU process CPU ${r.gpuCpuMs.toFixed(1)} ms, ${r.drawsPerFrame.toFixed(1)} draws and ` +
                  `${r.queriesPerFrame.toFixed(1)} GL queries per frame (${r.frames} frames)`);
    } finally {
      await c.close();
    }
  }
}
