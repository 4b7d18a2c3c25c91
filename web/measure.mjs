// Plays a level in the page in headless Chromium for a while and reports the time per frame
// (our own work inside the frame callback, and the browser's frame interval); --cpu 4 slows the
// CPU four times as a phone's would be; with --shot FILE it also saves a picture of the
// phone-sized page. With --load it reports instead the time to the first menu frame on emulated
// fast and slow 4G links from an empty cache, and from the service worker's cache.
// With --cached it reloads each page from the service worker's cache (pages side by side, in
// turn, two rounds) and reports the median time to the first menu frame.
//   node web/measure.mjs PAGE_DIR [--level N] [--seconds S] [--cpu RATE] [--shot FILE]
//   node web/measure.mjs PAGE_DIR --load [--cpu RATE]
//   node web/measure.mjs PAGE_DIR... --cached [--reloads N] [--cpu RATE]
import { openBrowser, phonePage, until, toPagePoint, gameRunning } from './browser.mjs';
import { servePage, addressOf } from './serve.mjs';

const args = process.argv.slice(2);
const opt = (name, fallback) => { const i = args.indexOf(name); return i >= 0 ? args[i + 1] : fallback; };
const pageDir = args[0] && !args[0].startsWith('--') ? args[0] : 'build/web';
const level = Number(opt('--level', '5'));
const seconds = Number(opt('--seconds', '20'));
const shot = opt('--shot', null);
const cpu = Number(opt('--cpu', '1'));
const reloads = Number(opt('--reloads', '4'));

// Chromium's own presets: fast 4G, and slow 4G (1.6 Mbit/s, 562.5 ms).
const kLinks = [
  { name: 'fast 4G (9 Mbit/s, 150 ms)', latency: 150, down: 9e6 / 8, up: 1.5e6 / 8 },
  { name: 'slow 4G (1.6 Mbit/s, 562.5 ms)', latency: 562.5, down: 1.6e6 / 8, up: 0.75e6 / 8 },
];

// Milliseconds from the start of the navigation to the first frame (the menu).
async function firstFrame(page, url) {
  await page.goto(url);
  await gameRunning(page);
  return page.evaluate(() => window.squadrun.times.firstFrame);
}

async function measureLoad(ctx) {
  console.log(`Time to the first menu frame in headless Chromium at 360x640${cpu > 1 ? `, CPU slowed ${cpu}x` : ''}:`);
  for (const link of kLinks) {
    // A server of its own: a new origin, nothing of it in any cache.
    const server = await servePage(pageDir, { port: 0 });
    const page = await phonePage(ctx.browser);
    const cdp = await page.createCDPSession();
    await cdp.send('Network.enable');
    let wire = 0;
    cdp.on('Network.loadingFinished', (e) => { wire += e.encodedDataLength; });
    await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: link.latency,
                                                        downloadThroughput: link.down, uploadThroughput: link.up });
    if (cpu > 1) await cdp.send('Emulation.setCPUThrottlingRate', { rate: cpu });
    const empty = await firstFrame(page, addressOf(server));
    const sent = wire;
    await until(page, () => navigator.serviceWorker.controller && true, 'the service worker in charge', undefined, 120);
    const cached = await firstFrame(page, addressOf(server));
    console.log(`  ${link.name}: ${(empty / 1000).toFixed(2)} s from an empty cache (${(sent / 1024).toFixed(0)} KiB ` +
                `over the wire), ${(cached / 1000).toFixed(2)} s from the service worker's cache`);
    await page.close();
    server.close();
    server.closeAllConnections();
  }
}

// Milliseconds to the first menu frame of each reload from the service worker's cache.
async function cachedLoads(dir) {
  const c = await openBrowser(dir);
  try {
    const page = await phonePage(c.browser);
    if (cpu > 1) await (await page.createCDPSession()).send('Emulation.setCPUThrottlingRate', { rate: cpu });
    await firstFrame(page, c.url);
    await until(page, () => navigator.serviceWorker.controller && true, 'the service worker in charge', undefined, 120);
    const times = [];
    for (let i = 0; i < reloads; ++i) times.push(await firstFrame(page, c.url));
    return times;
  } finally {
    await c.close();
  }
}

if (args.includes('--cached')) {
  const valued = ['--cpu', '--reloads'];
  const dirs = args.filter((a, i) => !a.startsWith('--') && !valued.includes(args[i - 1]));
  const all = Object.fromEntries(dirs.map((d) => [d, []]));
  for (let round = 0; round < 2; ++round)
    for (const d of dirs) all[d].push(...await cachedLoads(d));
  for (const d of dirs) {
    const t = all[d].sort((a, b) => a - b);
    console.log(`${d}: first menu frame from the service worker's cache${cpu > 1 ? `, CPU slowed ${cpu}x` : ''}: ` +
                `median ${t[t.length >> 1].toFixed(0)} ms (${t.map((v) => v.toFixed(0)).join(' ')})`);
  }
} else {
  const ctx = await openBrowser(pageDir);
  try {
    if (args.includes('--load')) await measureLoad(ctx);
    else await measureFrames(ctx);
  } finally {
    await ctx.close();
  }
}

async function measureFrames(ctx) {
  const page = await phonePage(ctx.browser);
  if (cpu > 1) await (await page.createCDPSession()).send('Emulation.setCPUThrottlingRate', { rate: cpu });
  await page.goto(`${ctx.url}?level=${level}`);
  await gameRunning(page);
  if (shot) {
    await new Promise((r) => setTimeout(r, 1000));
    await page.screenshot({ path: shot });
  }
  const p = await until(page, () => { const r = window.squadrun.clickPoint('StartButton'); return r.value && r; },
                        'the start button');
  const at = await toPagePoint(page, p.value);
  await page.touchscreen.tap(at.x, at.y);
  await until(page, () => window.squadrun.watch('gm:GameManager.gameStarted').value === true, 'the run started');
  const before = await page.evaluate(() => window.squadrun.state());
  const intervals = await page.evaluate((s) => new Promise((resolve) => {
    const times = [];
    const end = performance.now() + s * 1000;
    const tick = (t) => { times.push(t); if (t < end) requestAnimationFrame(tick); else resolve(times); };
    requestAnimationFrame(tick);
  }), seconds);
  const after = await page.evaluate(() => window.squadrun.state());
  const d = intervals.slice(1).map((t, i) => t - intervals[i]).sort((a, b) => a - b);
  const mean = d.reduce((a, b) => a + b, 0) / d.length;
  console.log(`Level ${level}, ${seconds} s in headless Chromium (SwiftShader WebGL 2) at ${after.screen.join('x')}` +
              `${cpu > 1 ? `, CPU slowed ${cpu}x` : ''}:`);
  console.log(`  browser frames: ${d.length}, ${(1000 / mean).toFixed(1)} fps, interval median ` +
              `${d[d.length >> 1].toFixed(1)} ms, 95% ${d[Math.floor(d.length * 0.95)].toFixed(1)} ms`);
  const n = after.workMs.frames - before.workMs.frames;
  const work = (after.workMs.mean * after.workMs.frames - before.workMs.mean * before.workMs.frames) / n;
  console.log(`  our own work per frame while playing: ${work.toFixed(2)} ms mean over ${n} frames ` +
              `(whole page life: median ${after.workMs.median.toFixed(2)} ms, 95% ${after.workMs.p95.toFixed(2)} ms)`);
  if (shot) console.log(`  picture: ${shot}`);
  if (page.console.some((l) => /error/i.test(l))) console.log(page.console.join('\n'));
}
