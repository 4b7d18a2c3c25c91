// web serve against hostile requests on a small page folder: each is answered (or the connection
// closed) and the server goes on serving; only listed files go out, never through a link, and
// compressed as the browser asks.
//   node --test web/serve_test.mjs
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import zlib from 'node:zlib';
import { servePage, chooseEncoding, kListName } from './serve.mjs';

const page = '<!doctype html><title>page</title>' + 'x'.repeat(4000);
let dir, outside, server, port;

// A built page as pack.mjs leaves it, with what a build folder also holds, and links out of it.
function makeFolder() {
  dir = fs.mkdtempSync(path.join(os.tmpdir(), 'squadrun-serve-'));
  outside = fs.mkdtempSync(path.join(os.tmpdir(), 'squadrun-outside-'));
  fs.writeFileSync(path.join(outside, 'secret.js'), 'the secret');
  fs.writeFileSync(path.join(dir, 'index.html'), page);
  fs.writeFileSync(path.join(dir, 'index.html.gz'), zlib.gzipSync(page));
  fs.writeFileSync(path.join(dir, 'index.html.br'), zlib.brotliCompressSync(page));
  fs.writeFileSync(path.join(dir, 'squadrun.wasm'), Buffer.alloc(2 << 20, 7));
  fs.writeFileSync(path.join(dir, 'compile_commands.json'), '[{"command": "c++ /home/someone/src"}]');
  fs.mkdirSync(path.join(dir, 'CMakeFiles'));
  fs.writeFileSync(path.join(dir, 'CMakeFiles', 'notes.js'), 'build notes');
  fs.symlinkSync(path.join(outside, 'secret.js'), path.join(dir, 'squadrun.js'));  // listed, but a link
  fs.symlinkSync(outside, path.join(dir, 'out'));
  const files = {
    'index.html': { size: page.length, etag: 'e1', encodings: ['br', 'gzip'] },
    'squadrun.wasm': { size: 2 << 20, etag: 'e2', encodings: [] },
    'squadrun.js': { size: 10, etag: 'e3', encodings: [] },
    'out/secret.js': { size: 10, etag: 'e4', encodings: [] },  // not a plain name: never served
    '../secret.js': { size: 10, etag: 'e5', encodings: [] },
  };
  fs.writeFileSync(path.join(dir, kListName), JSON.stringify({ build: 'b1', files }));
}

// Sends raw bytes, gives back what came before the server closed or the wait ran out.
function raw(bytes, { wait = 3000 } = {}) {
  return new Promise((resolve) => {
    const socket = net.connect(port, '127.0.0.1');
    const parts = [];
    const done = () => { socket.destroy(); resolve(Buffer.concat(parts).toString('latin1')); };
    socket.setTimeout(wait, done);
    socket.on('data', (d) => parts.push(d));
    socket.on('end', done);
    socket.on('error', done);
    // The server closes after its answer; the request stays as it is otherwise.
    socket.on('connect', () => socket.write(bytes.replace('Host: x\r\n', 'Host: x\r\nConnection: close\r\n'), 'latin1'));
  });
}

const status = (reply) => Number((/^HTTP\/1\.1 (\d{3})/.exec(reply) || [])[1] || 0);

async function get(target, headers = {}) {
  const res = await fetch(`http://127.0.0.1:${port}${target}`, { headers });
  return { status: res.status, headers: res.headers, body: Buffer.from(await res.arrayBuffer()) };
}

before(async () => {
  makeFolder();
  server = await servePage(dir, { port: 0, limits: { idleMs: 1500, perAddress: 40 } });
  port = server.address().port;
});

after(() => {
  server.close();
  server.closeAllConnections();
  fs.rmSync(dir, { recursive: true, force: true });
  fs.rmSync(outside, { recursive: true, force: true });
});

test('hostile requests get an error status and the server keeps serving', async () => {
  const kCases = [
    ['a NUL in the name', 'GET /index.html%00.json HTTP/1.1\r\nHost: x\r\n\r\n', 400],
    ['a raw NUL', 'GET /index.html\0.json HTTP/1.1\r\nHost: x\r\n\r\n', 400],
    ['a broken escape', 'GET /%E0%A4%A HTTP/1.1\r\nHost: x\r\n\r\n', 400],
    ['a lone percent', 'GET /% HTTP/1.1\r\nHost: x\r\n\r\n', 400],
    ['an escaped way up', 'GET /..%2f..%2f..%2fetc%2fpasswd HTTP/1.1\r\nHost: x\r\n\r\n', 404],
    ['a plain way up', 'GET /../../../etc/passwd HTTP/1.1\r\nHost: x\r\n\r\n', 404],
    ['a backslash way up', 'GET /..%5c..%5cetc%5cpasswd HTTP/1.1\r\nHost: x\r\n\r\n', 400],
    ['a double slash', 'GET //etc/passwd HTTP/1.1\r\nHost: x\r\n\r\n', 404],
    ['the build\'s compile commands', 'GET /compile_commands.json HTTP/1.1\r\nHost: x\r\n\r\n', 404],
    ['a build folder', 'GET /CMakeFiles/notes.js HTTP/1.1\r\nHost: x\r\n\r\n', 404],
    ['the list itself', `GET /${kListName} HTTP/1.1\r\nHost: x\r\n\r\n`, 404],
    ['a listed name that is a link out', 'GET /squadrun.js HTTP/1.1\r\nHost: x\r\n\r\n', 404],
    ['a folder link out', 'GET /out/secret.js HTTP/1.1\r\nHost: x\r\n\r\n', 404],
    ['a listed way up', 'GET /../secret.js HTTP/1.1\r\nHost: x\r\n\r\n', 404],
    ['a compressed twin asked for by name', 'GET /index.html.br HTTP/1.1\r\nHost: x\r\n\r\n', 404],
    ['a folder', 'GET /index.html/ HTTP/1.1\r\nHost: x\r\n\r\n', 404],
    ['an asterisk', 'OPTIONS * HTTP/1.1\r\nHost: x\r\n\r\n', 405],
    ['a write', 'PUT /index.html HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc', 405],
    ['a made-up method', 'BREW /index.html HTTP/1.1\r\nHost: x\r\n\r\n', 400],
    ['an address with no slash', 'GET index.html HTTP/1.1\r\nHost: x\r\n\r\n', 400],
    ['an absolute address', 'GET http://elsewhere/index.html HTTP/1.1\r\nHost: x\r\n\r\n', 400],
    ['a huge header', `GET / HTTP/1.1\r\nHost: x\r\nX-Big: ${'a'.repeat(100000)}\r\n\r\n`, 431],
    ['a huge address', `GET /${'a'.repeat(100000)} HTTP/1.1\r\nHost: x\r\n\r\n`, 431],
    ['garbage', '\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03 not http at all\r\n\r\n', 400],
    ['a broken version', 'GET / HTTP/9\r\n\r\n', 400],
    ['a bad header line', 'GET / HTTP/1.1\r\nHost x\r\n\r\n', 400],
    ['conflicting lengths', 'GET / HTTP/1.1\r\nHost: x\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab', 400],
    // Refused for its method or for its body, whichever the server reads first.
    ['a bad chunk', 'POST / HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n', [400, 405]],
  ];
  for (const [what, request, expected] of kCases) {
    const reply = await raw(request);
    assert.ok([expected].flat().includes(status(reply)), `${what}: ${JSON.stringify(reply.slice(0, 80))}`);
    assert.ok(!reply.includes('the secret') && !reply.includes('/home/someone'), `${what}: served what it must not`);
    const ok = await get('/');
    assert.equal(ok.status, 200, `after ${what}, the page is still served`);
  }
});

test('random request bytes never stop the server', async () => {
  let seed = 12345;
  const next = () => (seed = (seed * 1103515245 + 12345) >>> 0) >>> 16;
  const pieces = ['GET ', '/', '%', '%00', '%zz', '..', 'index.html', '\r\n', ':', 'Host: x', ' HTTP/1.1',
                  '\0', '\xff', '?', '#', 'Content-Length: ', '9', 'Transfer-Encoding: chunked', '\\'];
  for (let i = 0; i < 200; ++i) {
    let request = '';
    for (let n = next() % 14; n >= 0; --n)
      request += next() % 4 ? pieces[next() % pieces.length] : String.fromCharCode(next() % 256);
    await raw(request + '\r\n\r\n', { wait: 300 });
  }
  assert.equal((await get('/index.html')).status, 200);
});

test('a listed file goes out in the encoding the browser takes, with its type and caching headers', async () => {
  const kCases = [
    ['br, gzip', 'br'], ['gzip, deflate, br;q=0', 'gzip'], ['gzip;q=0.5, br;q=0.1', 'br'], ['identity', null],
    ['', null], ['*', 'br'], ['br;q=0, gzip;q=0', null], ['BR', 'br'], ['gzip;q=nonsense', 'gzip'],
  ];
  for (const [accept, expected] of kCases) {
    const res = await get('/index.html', { 'Accept-Encoding': accept });
    assert.equal(res.status, 200);
    assert.equal(res.headers.get('content-type'), 'text/html; charset=utf-8');
    assert.equal(res.headers.get('cache-control'), 'no-cache');
    assert.equal(res.headers.get('vary'), 'Accept-Encoding');
    // fetch unpacks what it was sent: the same page whatever went over the wire.
    assert.equal(res.body.toString(), page, `Accept-Encoding '${accept}'`);
    assert.equal(chooseEncoding(accept, ['br', 'gzip']), expected, `Accept-Encoding '${accept}'`);
    const head = await raw(`HEAD /index.html HTTP/1.1\r\nHost: x\r\nAccept-Encoding: ${accept}\r\n\r\n`);
    const sent = (/content-encoding: (\S+)/i.exec(head) || [])[1] || null;
    assert.equal(sent, expected, `Accept-Encoding '${accept}': sent as ${sent}`);
  }
  assert.equal(chooseEncoding('br, gzip', []), null, 'nothing made, nothing chosen');
  const wasm = await get('/squadrun.wasm', { 'Accept-Encoding': 'br' });
  assert.equal(wasm.headers.get('content-type'), 'application/wasm');
  assert.equal(wasm.headers.get('content-encoding'), null);
  const etag = wasm.headers.get('etag');
  assert.equal((await get('/squadrun.wasm', { 'If-None-Match': etag })).status, 304);
});

test('a client that stops reading is cut off, and an address\'s connections past its cap are refused', async () => {
  // Asks for the big file, reads nothing: the server sends what the socket takes, then waits,
  // and drops the connection once it has been idle too long.
  const connections = () => new Promise((resolve) => server.getConnections((e, n) => resolve(n)));
  const stalled = net.connect(port, '127.0.0.1', () => stalled.write('GET /squadrun.wasm HTTP/1.1\r\nHost: x\r\n\r\n'));
  stalled.pause();
  stalled.on('error', () => {});
  await new Promise((r) => setTimeout(r, 300));
  assert.equal(await connections(), 1, 'the stalled client is connected');
  const start = Date.now();
  while ((await connections()) > 0 && Date.now() - start < 10000) await new Promise((r) => setTimeout(r, 100));
  assert.equal(await connections(), 0, 'the stalled client is dropped after its idle time');
  stalled.destroy();

  const sockets = await Promise.all(Array.from({ length: 60 }, () => new Promise((resolve) => {
    const s = net.connect(port, '127.0.0.1', () => resolve(s));
    s.on('error', () => {});
  })));
  await new Promise((r) => setTimeout(r, 300));
  const refused = sockets.filter((s) => s.closed).length;
  assert.ok(refused >= 20, `${refused} of 60 closed past a cap of 40`);
  // Another address is still served meanwhile (Linux answers all of 127/8 on its loopback).
  const other = await new Promise((resolve) => {
    http.get({ host: '127.0.0.1', port, path: '/', localAddress: '127.0.0.2' }, (res) => { res.resume(); resolve(res.statusCode); })
      .on('error', (e) => resolve(e.code));
  });
  assert.equal(other, 200, 'another address served while one is at its cap');
  for (const s of sockets) s.destroy();
  await new Promise((r) => setTimeout(r, 200));
  assert.equal((await get('/')).status, 200, 'served again once they are gone');
});

test('a folder without the build\'s list is refused at the start', () => {
  const empty = fs.mkdtempSync(path.join(os.tmpdir(), 'squadrun-empty-'));
  try {
    assert.throws(() => servePage(empty, { port: 0 }), /page-files\.json/);
  } finally {
    fs.rmSync(empty, { recursive: true, force: true });
  }
});
