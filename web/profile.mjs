// Where the page's main thread spends a frame while the autopilot plays: a sampling profile taken
// through the DevTools protocol, per frame by function (self time) and with its callees (total
// time); --focus NAME lists who calls the functions whose names contain NAME. WebAssembly
// functions have names only in a page linked with --profiling-funcs (the release page has none).
//   node web/profile.mjs PAGE_DIR [--level N] [--seconds S] [--cpu RATE] [--top K] [--focus NAME]
import { openBrowser, phonePage, until, gameRunning } from './browser.mjs';

const args = process.argv.slice(2);
const opt = (name, fallback) => { const i = args.indexOf(name); return i >= 0 ? args[i + 1] : fallback; };
const pageDir = args[0];
const level = Number(opt('--level', '5'));
const seconds = Number(opt('--seconds', '10'));
const cpu = Number(opt('--cpu', '1'));
const top = Number(opt('--top', '40'));
const focus = opt('--focus', null);

const c = await openBrowser(pageDir);
try {
  const page = await phonePage(c.browser);
  const cdp = await page.createCDPSession();
  if (cpu > 1) await cdp.send('Emulation.setCPUThrottlingRate', { rate: cpu });
  await page.goto(`${c.url}?level=${level}&autopilot=1`);
  await gameRunning(page);
  await until(page, () => window.squadrun.watch('gm:GameManager.gameStarted').value === true, 'the run started');
  await new Promise((r) => setTimeout(r, 1000));
  await cdp.send('Profiler.enable');
  await cdp.send('Profiler.setSamplingInterval', { interval: 200 });
  const f0 = (await page.evaluate(() => window.squadrun.state())).frame;
  await cdp.send('Profiler.start');
  await new Promise((r) => setTimeout(r, seconds * 1000));
  const { profile } = await cdp.send('Profiler.stop');
  const f1 = (await page.evaluate(() => window.squadrun.state())).frame;
  const frames = f1 - f0;
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const parent = new Map();
  for (const n of profile.nodes) for (const ch of n.children || []) parent.set(ch, n.id);
  const dt = new Map();
  for (let i = 0; i < profile.samples.length; ++i)
    dt.set(profile.samples[i], (dt.get(profile.samples[i]) || 0) + (profile.timeDeltas[i + 1] || 0) / 1000);
  const self = new Map(), total = new Map();
  for (const [id, ms] of dt) {
    const n = byId.get(id);
    const name = n.callFrame.functionName || `(${n.callFrame.url.split('/').pop()})`;
    self.set(name, (self.get(name) || 0) + ms);
    const seen = new Set();
    for (let up = id; up !== undefined; up = parent.get(up)) {
      const nm = byId.get(up).callFrame.functionName || '(anon)';
      if (seen.has(nm)) continue;
      seen.add(nm);
      total.set(nm, (total.get(nm) || 0) + ms);
    }
  }
  const show = (m, title) => {
    console.log(`${title} (ms per frame over ${frames} frames):`);
    for (const [k, v] of [...m].sort((a, b) => b[1] - a[1]).slice(0, top))
      console.log(`  ${(v / frames).toFixed(3).padStart(8)}  ${k.slice(0, 150)}`);
  };
  if (focus) {
    // Who calls the focused function: the two frames above it, per sample.
    const callers = new Map();
    for (const [id, ms] of dt) {
      for (let up = id; up !== undefined; up = parent.get(up)) {
        if (!(byId.get(up).callFrame.functionName || '').includes(focus)) continue;
        const p1 = parent.get(up), p2 = p1 !== undefined ? parent.get(p1) : undefined;
        const nm = (x) => (x === undefined ? '-' : byId.get(x).callFrame.functionName.slice(0, 90));
        const key = `${nm(p1)}  <=  ${nm(p2)}`;
        callers.set(key, (callers.get(key) || 0) + ms);
        break;
      }
    }
    show(callers, `callers of ${focus}`);
  }
  show(self, 'self');
  show(total, 'total');
} finally {
  await c.close();
}
