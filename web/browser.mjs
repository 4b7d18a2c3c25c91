// Launches the machine's Chromium headless through the DevTools protocol (puppeteer-core) on the
// page served from the build folder, as a phone-sized touch screen.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { servePage, addressOf } from './serve.mjs';

// A 360 x 640 phone at 1.5 pixels per point: the game's 540 x 960 screen.
export const kPhone = { width: 360, height: 640, deviceScaleFactor: 1.5, isMobile: true, hasTouch: true };
// Taller phones, where the game keeps its shape between bars.
export const kPhones = [kPhone, { ...kPhone, width: 390, height: 844, deviceScaleFactor: 2 },
                        { ...kPhone, width: 360, height: 800, deviceScaleFactor: 2 }];

export function findChromium() {
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch {
      // not this one
    }
  }
  throw new Error('no Chromium on PATH (Debian: apt-get install chromium)');
}

export async function openBrowser(pageDir, { args: extra = [] } = {}) {
  const server = await servePage(pageDir, { host: '127.0.0.1', port: 0 });
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'squadrun-chromium-'));
  const args = ['--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                '--autoplay-policy=no-user-gesture-required', `--user-data-dir=${profile}`, ...extra];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');  // root has no sandbox
  const browser = await puppeteer.launch({ executablePath: findChromium(), headless: true, args,
                                           protocolTimeout: 120000 });
  const close = async () => {
    await browser.close().catch(() => {});
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return { browser, url: addressOf(server), close };
}

// A tab emulating the phone, its console kept for failure reports.
export async function phonePage(browser, phone = kPhone) {
  const page = await browser.newPage();
  await page.setViewport(phone);
  page.console = [];
  page.on('console', (m) => page.console.push(m.text()));
  page.on('pageerror', (e) => page.console.push('page error: ' + e.message));
  return page;
}

// Polls fn in the page until it gives a truthy value (its value), or fails with `what`.
export async function until(page, fn, what, arg, seconds = 60) {
  const end = Date.now() + seconds * 1000;
  let last;
  while (Date.now() < end) {
    last = await page.evaluate(fn, arg).catch((e) => ({ error: e.message }));
    if (last && !last.error) return last;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`${what}: not seen in ${seconds} s (last: ${JSON.stringify(last)})\n` +
                  page.console.slice(-20).join('\n'));
}

// The game's pixel (y from the bottom) as the page's point for a tap: through the game's place in
// the canvas (bars or a filled screen), then the canvas's place on the page.
export async function toPagePoint(page, pixel) {
  return page.evaluate(([x, y]) => {
    const c = document.getElementById('canvas');
    const r = c.getBoundingClientRect();
    const s = window.squadrun.state();
    const [vx, vy] = s.view, [cw, ch] = s.canvas;
    return { x: r.left + (vx + x) / cw * r.width, y: r.top + (ch - (vy + y)) / ch * r.height };
  }, pixel);
}

// Waits for the game to run its first frames (the content loaded, the stored progress read).
export async function gameRunning(page) {
  return until(page, () => { const s = window.squadrun && window.squadrun.state(); return s && s.frame > 5 && s; },
               'the game running');
}
