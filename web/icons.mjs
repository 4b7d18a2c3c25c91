// The page's icon, drawn from one description: a road going into the distance with the squad on it.
// writeIcons(DIR) writes icon.svg and the PNGs the manifest names (anti-aliased, 4 x 4 samples a pixel).
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

// On a 512 x 512 square; colours as #rrggbb.
const kShapes = [
  { rect: [0, 0, 512, 512], radius: 96, fill: '#30507a' },
  { triangle: [[96, 420], [256, 92], [416, 420]], fill: '#6d8fb8' },
  { triangle: [[200, 420], [256, 150], [312, 420]], fill: '#c7d6e8' },
  ...[[206, 330], [256, 300], [306, 330], [231, 380], [281, 380]].map((c) => ({ circle: [...c, 30], fill: '#f2b233' })),
];

export const kIconSizes = [192, 512];

function svg() {
  const body = kShapes.map((s) => {
    if (s.rect) return `<rect width="${s.rect[2]}" height="${s.rect[3]}" rx="${s.radius}" fill="${s.fill}"/>`;
    if (s.triangle) return `<path d="M${s.triangle.map((p) => p.join(' ')).join(' L')} Z" fill="${s.fill}"/>`;
    return `<circle cx="${s.circle[0]}" cy="${s.circle[1]}" r="${s.circle[2]}" fill="${s.fill}"/>`;
  });
  return `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 512 512">\n  ${body.join('\n  ')}\n</svg>\n`;
}

function inside(s, x, y) {
  if (s.rect) {
    const [x0, y0, w, h] = s.rect, r = s.radius;
    if (x < x0 || y < y0 || x > x0 + w || y > y0 + h) return false;
    const cx = Math.min(Math.max(x, x0 + r), x0 + w - r), cy = Math.min(Math.max(y, y0 + r), y0 + h - r);
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r;
  }
  if (s.triangle) {
    const [a, b, c] = s.triangle;
    const side = (p, q) => (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0]);
    const d1 = side(a, b), d2 = side(b, c), d3 = side(c, a);
    return (d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0);
  }
  const [cx, cy, r] = s.circle;
  return (x - cx) ** 2 + (y - cy) ** 2 <= r * r;
}

// RGBA pixels, the shapes painted in order over a clear square.
function raster(size) {
  const px = new Float64Array(size * size * 4);
  const colours = kShapes.map((s) => [1, 3, 5].map((i) => parseInt(s.fill.slice(i, i + 2), 16)));
  const n = 4, scale = 512 / size;
  for (let y = 0; y < size; ++y) {
    for (let x = 0; x < size; ++x) {
      let r = 0, g = 0, b = 0, a = 0;
      for (let sy = 0; sy < n; ++sy) {
        for (let sx = 0; sx < n; ++sx) {
          const u = (x + (sx + 0.5) / n) * scale, v = (y + (sy + 0.5) / n) * scale;
          for (let k = kShapes.length - 1; k >= 0; --k) {
            if (inside(kShapes[k], u, v)) {
              [r, g, b] = [r + colours[k][0], g + colours[k][1], b + colours[k][2]];
              a += 1;
              break;
            }
          }
        }
      }
      const o = (y * size + x) * 4;
      px[o] = a ? r / a : 0;
      px[o + 1] = a ? g / a : 0;
      px[o + 2] = a ? b / a : 0;
      px[o + 3] = (a / (n * n)) * 255;
    }
  }
  return px;
}

const kCrc = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(buf) {
  let c = 0xffffffff;
  for (const byte of buf) c = kCrc[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'latin1');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

function png(size) {
  const px = raster(size);
  const rows = Buffer.alloc(size * (size * 4 + 1));
  for (let y = 0; y < size; ++y) {
    rows[y * (size * 4 + 1)] = 0;  // no filter
    for (let i = 0; i < size * 4; ++i) rows[y * (size * 4 + 1) + 1 + i] = Math.round(px[y * size * 4 + i]);
  }
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(size, 0);
  ihdr.writeUInt32BE(size, 4);
  ihdr[8] = 8;  // bits per channel
  ihdr[9] = 6;  // RGBA
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', ihdr),
                        chunk('IDAT', zlib.deflateSync(rows, { level: 9 })), chunk('IEND', Buffer.alloc(0))]);
}

export function writeIcons(dir) {
  fs.writeFileSync(path.join(dir, 'icon.svg'), svg());
  for (const size of kIconSizes) fs.writeFileSync(path.join(dir, `icon-${size}.png`), png(size));
}
