// Serves the built page (build/web) over HTTP: node web/serve.mjs DIR [--host ADDRESS] [--port N].
// Only files inside DIR are served; the address is printed once the server listens.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';

const kTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.mjs': 'text/javascript',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.json': 'application/json',
  '.webmanifest': 'application/manifest+json', '.svg': 'image/svg+xml', '.png': 'image/png',
};

export function servePage(dir, { host = '127.0.0.1', port = 8080 } = {}) {
  const root = fs.realpathSync(dir);
  const server = http.createServer((req, res) => {
    let name;
    try {
      name = decodeURIComponent(new URL(req.url, 'http://page').pathname);
    } catch {
      res.writeHead(400).end('bad request');
      return;
    }
    if (name.endsWith('/')) name += 'index.html';
    const file = path.resolve(root, '.' + name);
    const type = kTypes[path.extname(file)];
    if (!file.startsWith(root + path.sep) || !type || (req.method !== 'GET' && req.method !== 'HEAD')) {
      res.writeHead(404).end('not found');
      return;
    }
    fs.stat(file, (err, st) => {
      if (err || !st.isFile()) {
        res.writeHead(404).end('not found');
        return;
      }
      res.writeHead(200, { 'Content-Type': type, 'Content-Length': st.size, 'Cache-Control': 'no-cache' });
      if (req.method === 'HEAD') res.end();
      else fs.createReadStream(file).pipe(res);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => resolve(server));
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
  if (!dir || !fs.existsSync(path.join(dir, 'index.html'))) {
    console.error(`squadrun web serve: no page in '${dir}': build it with ./squadrun web`);
    process.exit(2);
  }
  if (!Number.isInteger(port) || port < 0 || port > 65535) {
    console.error('squadrun web serve: --port takes a number from 0 to 65535');
    process.exit(2);
  }
  servePage(dir, { host, port }).then((server) => {
    console.log(`Serving the page at ${addressOf(server)} (Ctrl+C stops)`);
  }, (err) => {
    console.error(`squadrun web serve: cannot listen on ${host}:${port}: ${err.message}`);
    process.exit(1);
  });
}
