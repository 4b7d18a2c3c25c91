// The page in headless Chromium: the menu shows its start button, a tap starts the run, a touch
// drag steers the squad the same way on screen, and the progress survives a reload.
//   node web/page_test.mjs PAGE_DIR
import assert from 'node:assert/strict';
import { openBrowser, phonePage, until, toPagePoint, gameRunning } from './browser.mjs';

const pageDir = process.argv[2] || 'build/web';
const watch = (page, watchText, onScreen) => page.evaluate((s, o) => window.squadrun.watch(s, o), watchText, onScreen);

async function startButtonPoint(page) {
  const p = await until(page, () => { const r = window.squadrun.clickPoint('StartButton'); return r.value && r; },
                        'the start button');
  return toPagePoint(page, p.value);
}

// Presses, slides by dx page points in small steps over about half a second, and lets go.
async function drag(page, from, dx) {
  const cdp = await page.createCDPSession();
  const touch = (type, x, y) => cdp.send('Input.dispatchTouchEvent',
    { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y, id: 1 }] });
  await touch('touchStart', from.x, from.y);
  const steps = 20;
  for (let i = 1; i <= steps; ++i) {
    await touch('touchMove', from.x + dx * i / steps, from.y);
    await new Promise((r) => setTimeout(r, 25));
  }
  await new Promise((r) => setTimeout(r, 400));  // held still: the squad catches up with the finger
  await touch('touchEnd');
  await cdp.detach();
}

const tests = [];
const test = (name, fn) => tests.push({ name, fn });

test('the menu shows the start button, and a tap on it starts the run', async (ctx) => {
  const page = await phonePage(ctx.browser);
  await page.goto(ctx.url);
  const s = await gameRunning(page);
  assert.deepEqual(s.screen, [540, 960], 'the game sees the phone\'s screen in pixels');
  assert.equal((await watch(page, 'UI/MenuPage:active')).value, true);
  assert.equal((await watch(page, 'gm:GameManager.gameStarted')).value, false);

  // The button's own green at its centre, as the page paints it.
  const at = await startButtonPoint(page);
  await until(page, () => true, 'a painted frame');
  const shot = await page.screenshot({ clip: { x: at.x - 2, y: at.y - 12, width: 4, height: 4 }, encoding: 'base64' });
  const rgb = await page.evaluate(async (b64) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width; c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const d = g.getImageData(1, 1, 1, 1).data;
    return [d[0], d[1], d[2]];
  }, shot);
  assert.ok(rgb[1] > rgb[0] + 50 && rgb[1] > rgb[2] + 40, `green start button at its centre, got rgb ${rgb}`);

  await page.touchscreen.tap(at.x, at.y);
  await until(page, () => window.squadrun.watch('gm:GameManager.gameStarted').value === true, 'the run started');
  assert.equal((await watch(page, 'UI/MenuPage:active')).value, false, 'the menu is gone');
  await page.close();
});

// Each drag goes one way; the squad must follow it on screen.
for (const [way, dx] of [['right', 90], ['left', -90]]) {
  test(`a touch drag to the ${way} moves the squad to the ${way} on screen`, async (ctx) => {
    const page = await phonePage(ctx.browser);
    await page.goto(ctx.url);
    await gameRunning(page);
    const at = await startButtonPoint(page);
    await page.touchscreen.tap(at.x, at.y);
    await until(page, () => window.squadrun.watch('gm:GameManager.gameStarted').value === true, 'the run started');
    await new Promise((r) => setTimeout(r, 500));
    const before = (await watch(page, 'Rig:position', true)).value;
    await drag(page, { x: 180, y: 450 }, dx);
    const after = (await watch(page, 'Rig:position', true)).value;
    const moved = after[0] - before[0];
    assert.ok(Math.sign(moved) === Math.sign(dx) && Math.abs(moved) > 15,
              `the squad moved ${moved.toFixed(1)} px across the screen for a drag of ${dx} points`);
    await page.close();
  });
}

test('the progress stored in the page is there after a reload', async (ctx) => {
  const page = await phonePage(ctx.browser);
  await page.evaluateOnNewDocument(() => {
    window.savesWritten = 0;
    window.addEventListener('DOMContentLoaded', () => {
      Module.onSavesWritten = () => { window.savesWritten += 1; };
    });
  });
  await page.goto(ctx.url + '?level=3');
  await gameRunning(page);
  assert.equal((await watch(page, 'UI/MenuPage/LevelText:TextLabel.text')).value, 'Level: 3');
  await until(page, () => window.savesWritten > 0, 'the save written back to IndexedDB');
  await page.goto(ctx.url);  // a plain reload, without the level in the address
  await gameRunning(page);
  assert.equal((await watch(page, 'UI/MenuPage/LevelText:TextLabel.text')).value, 'Level: 3');
  await page.close();
});

const ctx = await openBrowser(pageDir);
let failed = 0;
for (const t of tests) {
  const start = Date.now();
  try {
    await t.fn(ctx);
    console.log(`ok    ${t.name} (${((Date.now() - start) / 1000).toFixed(1)} s)`);
  } catch (e) {
    failed += 1;
    console.log(`FAIL  ${t.name}\n      ${String(e.stack || e).replace(/\n/g, '\n      ')}`);
  }
}
await ctx.close();
console.log(failed ? `page test: ${failed} of ${tests.length} failed` : `page test: all ${tests.length} passed`);
process.exit(failed ? 1 : 0);
