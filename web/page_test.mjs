// The page in headless Chromium on phones of three shapes: the menu shows its start button, a tap
// starts the run, a touch drag steers the squad the same way on screen, the progress survives a
// reload; the files come compressed, the page installs, plays offline, takes a new build whole at
// the next start, pauses when hidden and keeps the screen awake only while a run goes; a run is
// heard through an AudioWorklet from the first touch and felt on a phone, as the settings say; a
// landscape window is filled.
//   node web/page_test.mjs PAGE_DIR
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { openBrowser, phonePage, until, toPagePoint, gameRunning, kPhone, kPhones } from './browser.mjs';
import { servePage, addressOf } from './serve.mjs';

const pageDir = process.argv[2] || 'build/web';
const here = path.dirname(fileURLToPath(import.meta.url));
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
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const phoneName = (p) => `${p.width}x${p.height}`;

async function startRun(page) {
  const at = await startButtonPoint(page);
  await page.touchscreen.tap(at.x, at.y);
  await until(page, () => window.squadrun.watch('gm:GameManager.gameStarted').value === true, 'the run started');
}

// The colour the page shows at a page point, as [r, g, b].
async function colourAt(page, at) {
  const shot = await page.screenshot({ clip: { x: at.x - 2, y: at.y - 2, width: 4, height: 4 }, encoding: 'base64' });
  return page.evaluate(async (b64) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width; c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const d = g.getImageData(Math.floor(img.width / 2), Math.floor(img.height / 2), 1, 1).data;
    return [d[0], d[1], d[2]];
  }, shot);
}

for (const phone of kPhones) {
  test(`${phoneName(phone)}: the menu shows the start button where the game puts it, and a tap on it starts the run`, async (ctx) => {
    const page = await phonePage(ctx.browser, phone);
    await page.goto(ctx.url);
    const s = await gameRunning(page);
    if (phone === kPhone) assert.deepEqual(s.screen, [540, 960], 'the game sees the phone\'s screen in pixels');
    assert.equal((await watch(page, 'UI/MenuPage:active')).value, true);
    assert.equal((await watch(page, 'gm:GameManager.gameStarted')).value, false);

    // The button's own green a little above its centre (below the label), as the page paints it.
    const p = await until(page, () => { const r = window.squadrun.clickPoint('StartButton'); return r.value && r; },
                          'the start button');
    const at = await toPagePoint(page, [p.value[0], p.value[1] + 60 * s.screen[1] / 1920]);
    await until(page, () => true, 'a painted frame');
    const rgb = await colourAt(page, at);
    assert.ok(rgb[1] > rgb[0] + 50 && rgb[1] > rgb[2] + 40, `green start button at ${at.x},${at.y}, got rgb ${rgb}`);

    await startRun(page);
    assert.equal((await watch(page, 'UI/MenuPage:active')).value, false, 'the menu is gone');
    await page.close();
  });

  // Each drag goes one way; the squad must follow it on screen.
  for (const [way, dx] of [['right', 90], ['left', -90]]) {
    test(`${phoneName(phone)}: a touch drag to the ${way} moves the squad to the ${way} on screen`, async (ctx) => {
      const page = await phonePage(ctx.browser, phone);
      await page.goto(ctx.url);
      await gameRunning(page);
      await startRun(page);
      await sleep(500);
      const before = (await watch(page, 'Rig:position', true)).value;
      await drag(page, { x: phone.width / 2, y: phone.height * 0.7 }, dx);
      const after = (await watch(page, 'Rig:position', true)).value;
      const moved = after[0] - before[0];
      const screen = (await page.evaluate(() => window.squadrun.state())).screen;
      assert.ok(Math.sign(moved) === Math.sign(dx) && Math.abs(moved) > 15 * screen[0] / 540,
                `the squad moved ${moved.toFixed(1)} px across the screen for a drag of ${dx} points`);
      await page.close();
    });
  }
}

// A phone with a notch and a home bar: the game keeps out from under them, and a tap still lands.
test('360x800 with safe-area insets: the canvas keeps inside them and the start button still starts the run', async (ctx) => {
  const phone = kPhones[2];
  const page = await phonePage(ctx.browser, phone);
  const cdp = await page.createCDPSession();
  await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: { top: 40, bottom: 30, left: 0, right: 0 } });
  await page.goto(ctx.url);
  await gameRunning(page);
  const box = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return { top: r.top, bottom: r.bottom };
  });
  assert.deepEqual(box, { top: 40, bottom: phone.height - 30 });
  await startRun(page);
  await page.close();
});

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

// A page of its own, from an empty cache: the browser's own record of what came over the wire.
// A server of its own for the page: a new origin, so nothing of it is in the browser's caches.
async function freshOrigin(dir = pageDir) {
  const server = await servePage(dir, { port: 0 });
  return { url: addressOf(server), close: () => { server.close(); server.closeAllConnections(); } };
}

test('from an empty cache the files come compressed under one loading bar, and Chromium can install the page', async (ctx) => {
  const origin = await freshOrigin();
  const page = await phonePage(ctx.browser);
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  const seen = new Map();
  cdp.on('Network.responseReceived', (e) => {
    const name = new URL(e.response.url).pathname.slice(1);
    seen.set(e.requestId, { name, encoding: e.response.headers['content-encoding'] || e.response.headers['Content-Encoding'] });
  });
  cdp.on('Network.loadingFinished', (e) => { if (seen.has(e.requestId)) seen.get(e.requestId).wire = e.encodedDataLength; });
  await page.goto(origin.url);
  await gameRunning(page);
  const list = JSON.parse(fs.readFileSync(path.join(pageDir, 'page-files.json'), 'utf8'));
  for (const name of ['squadrun.wasm', 'squadrun.data', 'squadrun.js', 'index.html']) {
    const got = [...seen.values()].find((r) => r.name === name || (name === 'index.html' && r.name === ''));
    assert.ok(got, `${name} was fetched`);
    assert.equal(got.encoding, 'br', `${name} came with brotli`);
    assert.ok(got.wire < list.files[name].size * 0.6, `${name}: ${got.wire} bytes over the wire for ${list.files[name].size}`);
  }
  const load = await page.evaluate(() => ({ ...window.squadrun.loaded(), shown: getComputedStyle(document.getElementById('loading')).display }));
  assert.equal(load.received, load.total, 'the bar counted the script, the WebAssembly and the data');
  assert.equal(load.total, list.files['squadrun.wasm'].size + list.files['squadrun.data'].size + list.files['squadrun.js'].size);
  assert.equal(load.shown, 'none', 'the loading screen is gone with the first frame');

  await until(page, () => navigator.serviceWorker.controller && true, 'the service worker in charge');
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors, [], 'Chromium sees an installable app');
  const manifest = JSON.parse(fs.readFileSync(path.join(pageDir, 'squadrun.webmanifest'), 'utf8'));
  assert.equal(manifest.display, 'fullscreen');
  assert.equal(manifest.orientation, 'portrait');
  await page.close();
  origin.close();
});

test('once loaded, the page plays offline from the service worker\'s cache', async (ctx) => {
  const context = await ctx.browser.createBrowserContext();
  const page = await phonePage(context);
  await page.goto(ctx.url);
  await gameRunning(page);
  const build = await page.evaluate(() => window.squadrun.build);
  await until(page, () => navigator.serviceWorker.controller && true, 'the service worker in charge');
  assert.deepEqual(await page.evaluate(() => caches.keys()), [`squadrun-${build}`]);
  await page.setOfflineMode(true);
  await page.reload();
  await gameRunning(page);
  await startRun(page);
  await page.setOfflineMode(false);
  await context.close();
});

// The page's files copied out with its list, as a second server's folder; the build's pack step
// run again there on a changed page makes the next build.
function copyPage(to) {
  const list = JSON.parse(fs.readFileSync(path.join(pageDir, 'page-files.json'), 'utf8'));
  fs.mkdirSync(to, { recursive: true });
  for (const [name, f] of Object.entries(list.files))
    for (const suffix of ['', ...f.encodings.map((e) => (e === 'br' ? '.br' : '.gz'))])
      fs.copyFileSync(path.join(pageDir, name + suffix), path.join(to, name + suffix));
  fs.copyFileSync(path.join(pageDir, 'page-files.json'), path.join(to, 'page-files.json'));
}

test('a new build replaces the cache whole at the next start, and an open page keeps its own build', async (ctx) => {
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'squadrun-builds-'));
  const served = path.join(tmp, 'page');
  copyPage(served);
  const server = await servePage(served, { port: 0 });
  const url = addressOf(server);
  const context = await ctx.browser.createBrowserContext();
  try {
    let page = await phonePage(context);
    await page.goto(url);
    await gameRunning(page);
    const first = await page.evaluate(() => window.squadrun.build);
    await until(page, () => navigator.serviceWorker.controller && true, 'the first build\'s worker in charge');

    const sources = path.join(tmp, 'sources');
    fs.cpSync(path.join(here, 'page'), sources, { recursive: true });
    fs.appendFileSync(path.join(sources, 'index.html'), '<!-- the next build -->\n');
    execFileSync(process.execPath, [path.join(here, 'pack.mjs'), sources, served, '--quick'], { stdio: 'ignore' });
    const second = JSON.parse(fs.readFileSync(path.join(served, 'page-files.json'), 'utf8')).build;
    assert.notEqual(second, first);

    // The open page finds the new build and keeps playing its own.
    await page.reload();
    await gameRunning(page);
    assert.equal(await page.evaluate(() => window.squadrun.build), first, 'a reload while open: still the first build');
    await until(page, async () => { const r = await navigator.serviceWorker.getRegistration(); return r && r.waiting && true; },
                'the next build waiting');
    assert.deepEqual((await page.evaluate(() => caches.keys())).sort(), [`squadrun-${first}`, `squadrun-${second}`].sort(),
                     'the next build\'s cache filled beside the first');

    // The page closed, the waiting worker takes over (as the browser reports it), then the next start.
    const next = await phonePage(context);
    const cdp = await next.createCDPSession();
    const versions = new Map();
    cdp.on('ServiceWorker.workerVersionUpdated', (e) => { for (const v of e.versions) versions.set(v.versionId, v.status); });
    await cdp.send('ServiceWorker.enable');
    await page.close();
    page = next;
    const end = Date.now() + 30000;
    while (![...versions.values()].includes('redundant') && Date.now() < end) await sleep(100);
    assert.ok([...versions.values()].includes('redundant'), `the first build's worker replaced: ${JSON.stringify([...versions])}`);
    await page.goto(url);
    await gameRunning(page);
    assert.equal(await page.evaluate(() => window.squadrun.build), second);
    await until(page, async () => (await caches.keys()).length === 1 && true, 'the first build\'s cache gone');
    assert.deepEqual(await page.evaluate(() => caches.keys()), [`squadrun-${second}`]);
    await page.close();
  } finally {
    await context.close();
    server.close();
    server.closeAllConnections();
    fs.rmSync(tmp, { recursive: true, force: true });
  }
});

// The page out of sight as a phone puts it: another tab in front.
test('a hidden page pauses the run on the pause page and stops the sound; back in view it stays paused', async (ctx) => {
  const page = await phonePage(ctx.browser);
  await page.goto(ctx.url);
  await gameRunning(page);
  await startRun(page);
  await until(page, () => window.squadrun.audio().includes('running'), 'the game plays sound');
  const other = await ctx.browser.newPage();
  await other.bringToFront();
  await until(page, () => document.hidden, 'the page hidden');
  await until(page, () => window.squadrun.watch('UI/PausePage:active').value === true, 'the pause page');
  assert.ok((await page.evaluate(() => window.squadrun.audio())).every((s) => s !== 'running'), 'no sound while hidden');
  await page.bringToFront();
  await until(page, () => !document.hidden, 'the page shown');
  const frame = (await page.evaluate(() => window.squadrun.state())).frame;
  await until(page, (f) => window.squadrun.state().frame > f + 10, 'frames drawn again', frame);
  assert.equal((await watch(page, 'UI/PausePage:active')).value, true, 'still paused');
  assert.equal((await watch(page, 'UI/HUDPage:active')).value, false);
  await other.close();
  await page.close();
});

test('the screen is kept awake while the run goes, not on the pause page; touch does not scroll, zoom or select', async (ctx) => {
  const page = await phonePage(ctx.browser);
  // A wake lock that records what is asked of it (headless Chromium has no screen to keep lit).
  await page.evaluateOnNewDocument(() => {
    window.wakeLog = [];
    const lock = () => {
      const l = new EventTarget();
      l.release = async () => { window.wakeLog.push('release'); l.dispatchEvent(new Event('release')); };
      return l;
    };
    Object.defineProperty(navigator, 'wakeLock', { value: { request: async (type) => { window.wakeLog.push(type); return lock(); } } });
  });
  await page.goto(ctx.url);
  await gameRunning(page);
  assert.equal(await page.evaluate(() => window.squadrun.wakeLock()), false, 'no lock on the menu');
  await startRun(page);
  await until(page, () => window.squadrun.wakeLock(), 'the lock taken for the run');
  const p = await until(page, () => { const r = window.squadrun.clickPoint('PauseButton'); return r.value && r; }, 'the pause button');
  const at = await toPagePoint(page, p.value);
  await page.touchscreen.tap(at.x, at.y);
  await until(page, () => window.squadrun.watch('UI/PausePage:active').value === true, 'the pause page');
  await until(page, () => !window.squadrun.wakeLock(), 'the lock given back on the pause page');
  assert.deepEqual(await page.evaluate(() => window.wakeLog), ['screen', 'release']);

  const touch = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    const menu = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
    c.dispatchEvent(menu);
    const style = getComputedStyle(document.body);
    return { menuBlocked: menu.defaultPrevented, touchAction: getComputedStyle(c).touchAction,
             select: style.userSelect || style.webkitUserSelect,
             scrolls: document.scrollingElement.scrollHeight > window.innerHeight };
  });
  assert.deepEqual(touch, { menuBlocked: true, touchAction: 'none', select: 'none', scrolls: false });
  await page.close();
});

// The menu's toggle of a setting, tapped: the stored setting turns over.
async function tapToggle(page, name) {
  const p = await until(page, (n) => { const r = window.squadrun.clickPoint('UI/MenuPage/' + n); return r.value && r; },
                        'the ' + name, name);
  const at = await toPagePoint(page, p.value);
  await page.touchscreen.tap(at.x, at.y);
}

// Level 1 played by the autopilot (it starts the run itself) with sound and vibration on, or with
// both turned off on the menu in an earlier visit; a tap on the field is the first touch. Each row
// in a browser context of its own, so the settings stay there.
for (const row of [{ settings: 'on', off: false }, { settings: 'off', off: true }]) {
  test(`a level-1 run is heard through an AudioWorklet from the first touch and felt on gates and losses, with sound and vibration ${row.settings}`, async (ctx) => {
    const context = await ctx.browser.createBrowserContext();
    const page = await phonePage(context);
    await page.evaluateOnNewDocument(() => {
      // What the game asks of the phone's vibration, and any use of the deprecated script processor.
      window.pulses = [];
      Object.defineProperty(Navigator.prototype, 'vibrate',
                            { configurable: true, value: (p) => { window.pulses.push(p); return true; } });
      window.scriptProcessors = 0;
      const proto = (window.BaseAudioContext || window.AudioContext).prototype;
      const make = proto.createScriptProcessor;
      proto.createScriptProcessor = function (...a) { window.scriptProcessors += 1; return make.apply(this, a); };
      window.savesWritten = 0;
      window.addEventListener('DOMContentLoaded', () => { Module.onSavesWritten = () => { window.savesWritten += 1; }; });
    });
    if (row.off) {
      await page.goto(ctx.url + '?level=1');
      await gameRunning(page);
      // Each setting stored and written back before the next is turned (no write left in flight).
      for (const [name, caption] of [['SoundToggle', 'SOUND'], ['VibrationToggle', 'VIBRATION']]) {
        const p = await until(page, (n) => { const r = window.squadrun.clickPoint('UI/MenuPage/' + n); return r.value && r; },
                              'the ' + name, name);
        const at = await toPagePoint(page, p.value);
        const written = await until(page, () => !writing && !again && { n: window.savesWritten }, 'no write in flight');
        await page.touchscreen.tap(at.x, at.y);
        await until(page, ([n, c]) => window.squadrun.watch(`UI/MenuPage/${n}/Label:TextLabel.text`).value === c + ' OFF',
                    name + ' off', [name, caption]);
        await until(page, (n) => window.savesWritten > n, name + ' written back to IndexedDB', written.n);
      }
    }
    await page.goto(ctx.url + '?level=1&autopilot=1');
    await gameRunning(page);
    if (row.off)
      for (const [name, caption] of [['SoundToggle', 'SOUND'], ['VibrationToggle', 'VIBRATION']])
        assert.equal((await watch(page, `UI/MenuPage/${name}/Label:TextLabel.text`)).value, caption + ' OFF', 'read back');
    await until(page, () => window.squadrun.watch('gm:GameManager.gameStarted').value === true, 'the run started');
    await sleep(500);
    assert.equal((await page.evaluate(() => window.squadrun.sound())).state, 'none', 'no sound before a touch');
    await page.touchscreen.tap(kPhone.width / 2, kPhone.height * 0.6);
    await until(page, () => window.squadrun.sound().worklet, 'the sound worklet playing');
    // Gates passed and members lost: cues the vibration answers.
    const state = await until(page, () => { const s = window.squadrun.state(); return s.felt >= 3 && s; },
                              'three gates or losses in the run');
    const heard = await until(page, () => { const h = window.squadrun.sound(); return h.seconds > 3 && h; },
                              'three seconds played');
    assert.equal(heard.state, 'running');
    // Fed as fast as it plays, a little ahead: the sound keeps up with the game, no delay piles up.
    assert.ok(heard.fedSeconds >= heard.seconds && heard.fedSeconds < heard.seconds + 1,
              `handed ${heard.fedSeconds.toFixed(2)} s for ${heard.seconds.toFixed(2)} s played`);
    const pulses = await page.evaluate(() => window.pulses);
    if (row.off) {
      assert.equal(heard.peak, 0, 'the sound set off mixes silence');
      assert.deepEqual(pulses, [], `the vibration set off is never asked for (${state.felt} cues)`);
    } else {
      assert.ok(heard.rms > 0.01, `the mixed output is not silence: rms ${heard.rms}`);
      assert.ok(heard.peak > 0.15, `the game's own clips are heard, louder than the music alone: peak ${heard.peak}`);
      assert.ok(heard.starvedSeconds < heard.seconds * 0.5, `the worklet was mostly fed: ${JSON.stringify(heard)}`);
      const asked = (await page.evaluate(() => window.squadrun.state())).pulses;
      assert.ok(pulses.length >= 1, `pulses for ${state.felt} cues`);
      assert.ok(pulses.length >= asked - 1 && pulses.length <= asked, `the page passed on each pulse: ${pulses.length} of ${asked}`);
      assert.ok(pulses.every((ms) => Number.isInteger(ms) && ms > 0 && ms <= 100), `short pulses: ${pulses}`);
    }
    assert.equal(await page.evaluate(() => window.scriptProcessors), 0, 'no script processor');
    await context.close();
  });
}

// A phone on its side, as a landscape window: the game takes the whole window with the HUD at its
// edges and the meter readable, not a portrait column between bars.
test('844x390 landscape: the game fills the window, no bars, and the meter\'s labels are at least 12 px high', async (ctx) => {
  const phone = { ...kPhone, width: 844, height: 390, deviceScaleFactor: 2 };
  const page = await phonePage(ctx.browser, phone);
  await page.goto(ctx.url + '?level=1');
  const s = await gameRunning(page);
  const box = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return [r.left, r.top, r.width, r.height];
  });
  assert.deepEqual(box, [0, 0, 844, 390], 'the canvas covers the window');
  assert.deepEqual(s.view, [0, 0, s.canvas[0], s.canvas[1]], 'the game covers the canvas');
  await startRun(page);
  await sleep(1000);
  // Nothing black along the left and right edges, where a portrait column had its bars.
  for (const x of [6, phone.width - 6]) {
    const rgb = await colourAt(page, { x, y: phone.height / 2 });
    assert.ok(Math.max(...rgb) > 40, `the game drawn at x ${x}: rgb ${rgb}`);
  }
  const pagePerPixel = box[3] / s.canvas[1];
  for (const name of ['WeightDropButton', 'TimberDropButton', 'MissileButton', 'HellBladeButton', 'BazookaButton']) {
    const label = await page.evaluate((n) => window.squadrun.place(`UI/HUDPage/SuperPowerMeter/${n}/Label`), name);
    assert.ok(label.letters, `${name}: ${JSON.stringify(label)}`);
    assert.ok(label.letters * pagePerPixel >= 12, `${name}: letters ${(label.letters * pagePerPixel).toFixed(1)} px high`);
    assert.ok(label.rect[0] >= 0 && label.rect[0] + label.rect[2] <= s.canvas[0], `${name} on the screen`);
  }
  const panel = await page.evaluate(() => window.squadrun.place('UI/HUDPage/SuperPowerMeter/Panel'));
  assert.ok(panel.rect[3] <= s.canvas[1] * 0.12 + 0.5, `the meter's panel ${panel.rect[3]} of ${s.canvas[1]} px`);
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
