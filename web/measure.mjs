// Plays a level in the page in headless Chromium for a while and reports the time per frame
// (our own work inside the frame callback, and the browser's frame interval); with --shot FILE
// it also saves a picture of the phone-sized page.
//   node web/measure.mjs PAGE_DIR [--level N] [--seconds S] [--shot FILE]
import fs from 'node:fs';
import { openBrowser, phonePage, until, toPagePoint, gameRunning } from './browser.mjs';

const args = process.argv.slice(2);
const opt = (name, fallback) => { const i = args.indexOf(name); return i >= 0 ? args[i + 1] : fallback; };
const pageDir = args[0] && !args[0].startsWith('--') ? args[0] : 'build/web';
const level = Number(opt('--level', '5'));
const seconds = Number(opt('--seconds', '20'));
const shot = opt('--shot', null);

const ctx = await openBrowser(pageDir);
try {
  const page = await phonePage(ctx.browser);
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
  console.log(`Level ${level}, ${seconds} s in headless Chromium (SwiftShader WebGL 2) at ${after.screen.join('x')}:`);
  console.log(`  browser frames: ${d.length}, ${(1000 / mean).toFixed(1)} fps, interval median ` +
              `${d[d.length >> 1].toFixed(1)} ms, 95% ${d[Math.floor(d.length * 0.95)].toFixed(1)} ms`);
  const n = after.workMs.frames - before.workMs.frames;
  const work = (after.workMs.mean * after.workMs.frames - before.workMs.mean * before.workMs.frames) / n;
  console.log(`  our own work per frame while playing: ${work.toFixed(2)} ms mean over ${n} frames ` +
              `(whole page life: median ${after.workMs.median.toFixed(2)} ms, 95% ${after.workMs.p95.toFixed(2)} ms)`);
  if (shot) console.log(`  picture: ${shot}`);
  if (page.console.some((l) => /error/i.test(l))) console.log(page.console.join('\n'));
} finally {
  await ctx.close();
}
