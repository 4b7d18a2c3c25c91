// The page's last build step: draws the icons, names the build by its files' contents, writes the
// page and its service worker with that name, compresses each file (gzip and brotli, kept only
// where smaller) and lists what `web serve` may send in page-files.json.
//   node web/pack.mjs PAGE_SOURCES BUILD_DIR [--quick]
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { writeIcons, kIconSizes } from './icons.mjs';
import { kListName } from './serve.mjs';

// --quick compresses less hard (the page test's second build).
const quick = process.argv.includes('--quick');
const [src, out] = process.argv.slice(2).filter((a) => a !== '--quick');
if (!src || !out) {
  console.error('usage: node web/pack.mjs PAGE_SOURCES BUILD_DIR [--quick]');
  process.exit(2);
}

const hash = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex');
const read = (dir, name) => fs.readFileSync(path.join(dir, name));

// What the game needs before its first frame, and what the page shows around it.
const kGame = ['squadrun.js', 'squadrun.wasm', 'squadrun.data'];
const kIcons = ['icon.svg', ...kIconSizes.map((s) => `icon-${s}.png`)];
const kStatic = ['squadrun.webmanifest', 'sound-worklet.js'];

writeIcons(out);
for (const name of kStatic) fs.copyFileSync(path.join(src, name), path.join(out, name));
const pageSource = read(src, 'index.html').toString();
const workerSource = read(src, 'sw.js').toString();

// The build's name: every file that goes to the browser, and the two templates that take it.
const whole = crypto.createHash('sha256');
for (const name of [...kGame, ...kIcons, ...kStatic]) whole.update(name).update(read(out, name));
whole.update(pageSource).update(workerSource);
const build = whole.digest('hex').slice(0, 16);

const sizes = Object.fromEntries(kGame.map((name) => [name, fs.statSync(path.join(out, name)).size]));
const page = pageSource.replace(/\/\*BUILD\*\/[^]*?\/\*BUILD\*\//, () => JSON.stringify({ build, sizes }));
if (page === pageSource) throw new Error('index.html has no /*BUILD*/ ... /*BUILD*/ to fill');
fs.writeFileSync(path.join(out, 'index.html'), page);

// The worker keeps every file but itself, each with its content's hash to check what arrived.
const cached = ['index.html', ...kGame, ...kStatic, ...kIcons];
const files = Object.fromEntries(cached.map((name) => [name, hash(read(out, name))]));
const worker = workerSource.replace(/\/\*FILES\*\/[^]*?\/\*FILES\*\//, () => JSON.stringify({ build, files }));
if (worker === workerSource) throw new Error('sw.js has no /*FILES*/ ... /*FILES*/ to fill');
fs.writeFileSync(path.join(out, 'sw.js'), worker);

const list = { build, files: {} };
for (const name of [...cached, 'sw.js']) {
  const bytes = read(out, name);
  const encodings = [];
  const text = !/\.(png|wasm|data)$/.test(name);
  const made = name.endsWith('.png') ? {} : {
    gzip: ['.gz', zlib.gzipSync(bytes, { level: quick ? 1 : 9 })],
    br: ['.br', zlib.brotliCompressSync(bytes, { params: {
      [zlib.constants.BROTLI_PARAM_QUALITY]: quick ? 1 : 11, [zlib.constants.BROTLI_PARAM_LGWIN]: 24,
      [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
      [zlib.constants.BROTLI_PARAM_MODE]: text ? zlib.constants.BROTLI_MODE_TEXT : zlib.constants.BROTLI_MODE_GENERIC,
    } })],
  };
  for (const e of ['br', 'gzip']) {
    const file = path.join(out, name + (e === 'br' ? '.br' : '.gz'));
    if (made[e] && made[e][1].length < bytes.length * 0.95) {
      fs.writeFileSync(file, made[e][1]);
      encodings.push(e);
    } else {
      fs.rmSync(file, { force: true });
    }
  }
  list.files[name] = { size: bytes.length, etag: hash(bytes).slice(0, 20), encodings };
}
fs.writeFileSync(path.join(out, kListName), JSON.stringify(list, null, 1) + '\n');

const kib = (n) => `${(n / 1024).toFixed(0)} KiB`;
for (const name of kGame) {
  const f = list.files[name];
  const size = (e) => fs.statSync(path.join(out, name + (e === 'br' ? '.br' : '.gz'))).size;
  console.log(`  build/web/${name}: ${kib(f.size)} (gzip ${kib(size('gzip'))}, brotli ${kib(size('br'))})`);
}
console.log(`  build ${build}`);
