// Serves the built page (build/web) over HTTP: node web/serve.mjs DIR [--host ADDRESS] [--port N].
// Only the page's own files are served: those the build listed in page-files.json, each a regular
// file right in DIR (a link is not followed), compressed as the build made them when the browser
// takes it. Every request is answered on its own: a bad one gets 400 and the server goes on.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import { pipeline } from 'node:stream';

export const kListName = 'page-files.json';

const kTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.webmanifest': 'application/manifest+json', '.svg': 'image/svg+xml',
  '.png': 'image/png',
};

// What one client may hold the server to: a chunk of a file in flight, a short wait for its
// request and for it to read, a cap on the connections of one address (a browser opens 6) and on
// all of them.
export const kLimits = { chunkBytes: 16 * 1024, idleMs: 20000, headersMs: 10000, perAddress: 16, connections: 256 };

// The build's list of the page's files: { build, files: { name: { size, etag, encodings: [...] } } }.
export function readList(root) {
  const list = JSON.parse(fs.readFileSync(path.join(root, kListName), 'utf8'));
  const files = new Map();
  for (const [name, f] of Object.entries(list.files || {})) {
    // Plain names only: nothing in the list can reach another folder.
    if (!/^[A-Za-z0-9][A-Za-z0-9._-]*$/.test(name) || !kTypes[path.extname(name)]) continue;
    files.set(name, { type: kTypes[path.extname(name)], etag: String(f.etag), encodings: f.encodings || [] });
  }
  return { build: String(list.build), files };
}

// The encoding to send from the ones the build made, by the request's Accept-Encoding.
export function chooseEncoding(accept, made) {
  const q = new Map();
  for (const part of String(accept || '').split(',')) {
    const [token, ...params] = part.trim().toLowerCase().split(';');
    if (!token) continue;
    let weight = 1;
    for (const p of params) {
      const m = /^\s*q=([0-9.]+)\s*$/.exec(p);
      if (m) weight = Number(m[1]);
    }
    q.set(token, Number.isFinite(weight) ? weight : 0);
  }
  const takes = (e) => (q.has(e) ? q.get(e) : q.get('*') || 0) > 0;
  for (const e of ['br', 'gzip']) if (made.includes(e) && takes(e)) return e;
  return null;
}

const kSuffix = { br: '.br', gzip: '.gz' };

function plain(res, status, text, headers = {}) {
  if (res.headersSent) {
    res.destroy();
    return;
  }
  res.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8', 'Content-Length': Buffer.byteLength(text),
                          'Cache-Control': 'no-store', ...headers });
  res.end(text);
}

// The request's file name, or null when the address cannot be read.
function requestedName(url) {
  if (typeof url !== 'string' || !url.startsWith('/')) return null;
  let name;
  try {
    name = decodeURIComponent(url.split('?')[0].split('#')[0]);
  } catch {
    return null;
  }
  if (/[\0-\x1f\\]/.test(name)) return null;
  return name === '/' ? 'index.html' : name.slice(1);
}

async function answer(root, list, req, res) {
  if (req.method !== 'GET' && req.method !== 'HEAD') {
    plain(res, 405, 'method not allowed\n', { Allow: 'GET, HEAD' });
    return;
  }
  const name = requestedName(req.url);
  if (name === null) {
    plain(res, 400, 'bad request\n');
    return;
  }
  const entry = list.files.get(name);
  if (!entry) {
    plain(res, 404, 'not found\n');
    return;
  }
  const encoding = chooseEncoding(req.headers['accept-encoding'], entry.encodings);
  const etag = `"${entry.etag}${encoding ? '-' + encoding : ''}"`;
  const headers = { 'Content-Type': entry.type, 'Cache-Control': 'no-cache', ETag: etag, Vary: 'Accept-Encoding',
                    'X-Content-Type-Options': 'nosniff' };
  if (encoding) headers['Content-Encoding'] = encoding;
  if (String(req.headers['if-none-match'] || '').split(',').some((t) => t.trim() === etag)) {
    res.writeHead(304, headers).end();
    return;
  }
  // The file itself, never what a link there points at.
  const file = path.join(root, name + (encoding ? kSuffix[encoding] : ''));
  let handle;
  try {
    handle = await fs.promises.open(file, fs.constants.O_RDONLY | fs.constants.O_NOFOLLOW);
  } catch {
    plain(res, 404, 'not found\n');
    return;
  }
  let st;
  try {
    st = await handle.stat();
  } catch {
    st = null;
  }
  if (!st || !st.isFile()) {
    await handle.close().catch(() => {});
    plain(res, 404, 'not found\n');
    return;
  }
  headers['Content-Length'] = st.size;
  res.writeHead(200, headers);
  if (req.method === 'HEAD') {
    await handle.close().catch(() => {});
    res.end();
    return;
  }
  // The stream reads a chunk only when the client has taken the last: a client that stops
  // reading holds a chunk or two, then its idle time runs out.
  const stream = handle.createReadStream({ highWaterMark: kLimits.chunkBytes });
  pipeline(stream, res, () => {});
}

export function servePage(dir, { host = '127.0.0.1', port = 8080, limits = {} } = {}) {
  const root = fs.realpathSync(dir);
  let list = readList(root);
  // A new build while the server runs: its list is read again when it changes (a list that cannot
  // be read keeps the last one).
  let stamp = '';
  const current = async () => {
    try {
      const st = await fs.promises.stat(path.join(root, kListName));
      const now = `${st.mtimeMs}:${st.size}`;
      if (stamp && now !== stamp) list = readList(root);
      stamp = now;
    } catch {
      // keep serving the last build
    }
    return list;
  };
  const lim = { ...kLimits, ...limits };
  const server = http.createServer({ requestTimeout: lim.headersMs, headersTimeout: lim.headersMs }, (req, res) => {
    req.on('error', () => res.destroy());
    res.on('error', () => {});
    current().then((l) => answer(root, l, req, res)).catch(() => plain(res, 500, 'server error\n'));
  });
  server.maxConnections = lim.connections;
  // One address opening connections by the hundred does not lock the others out.
  const perAddress = new Map();
  server.on('connection', (socket) => {
    const from = socket.remoteAddress || '';
    const n = (perAddress.get(from) || 0) + 1;
    perAddress.set(from, n);
    socket.once('close', () => {
      const left = perAddress.get(from) - 1;
      if (left > 0) perAddress.set(from, left);
      else perAddress.delete(from);
    });
    if (n > lim.perAddress) socket.destroy();
  });
  server.timeout = lim.idleMs;  // an idle connection (no byte either way) is closed
  server.keepAliveTimeout = Math.min(5000, lim.idleMs);
  server.on('clientError', (err, socket) => {
    if (socket.writable && !socket.writableEnded) {
      const status = err.code === 'HPE_HEADER_OVERFLOW' ? '431 Request Header Fields Too Large' : '400 Bad Request';
      socket.end(`HTTP/1.1 ${status}\r\nConnection: close\r\nContent-Length: 0\r\n\r\n`);
    }
    socket.destroy();
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => {
      server.off('error', reject);
      server.on('error', (e) => console.error(`squadrun web serve: ${e.message}`));
      resolve(server);
    });
  });
}

export function addressOf(server) {
  const a = server.address();
  const host = a.family === 'IPv6' ? `[${a.address}]` : a.address;
  return `http://${host}:${a.port}/`;
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const args = process.argv.slice(2);
  let dir = null, host = '127.0.0.1', port = 8080;
  for (let i = 0; i < args.length; ++i) {
    if (args[i] === '--host' && i + 1 < args.length) host = args[++i];
    else if (args[i] === '--port' && i + 1 < args.length) port = Number(args[++i]);
    else if (!dir && !args[i].startsWith('--')) dir = args[i];
    else {
      console.error(`squadrun web serve: unknown option '${args[i]}' (use --host ADDRESS, --port N)`);
      process.exit(2);
    }
  }
  if (!dir || !fs.existsSync(path.join(dir, kListName))) {
    console.error(`squadrun web serve: no page in '${dir}': build it with ./squadrun web`);
    process.exit(2);
  }
  if (!Number.isInteger(port) || port < 0 || port > 65535) {
    console.error('squadrun web serve: --port takes a number from 0 to 65535');
    process.exit(2);
  }
  let listening;
  try {
    listening = servePage(dir, { host, port });
  } catch (err) {
    console.error(`squadrun web serve: the page in '${dir}' has no usable file list (${err.message}): build it again`);
    process.exit(2);
  }
  listening.then((server) => {
    console.log(`Serving the page at ${addressOf(server)} (Ctrl+C stops)`);
  }, (err) => {
    console.error(`squadrun web serve: cannot listen on ${host}:${port}: ${err.message}`);
    process.exit(1);
  });
}
