// Keeps the page's files for play without a network. Each build has a cache of its own, filled
// whole (every file checked against the hash the build wrote) before this worker takes over, and
// the old builds' caches go when it does: a page never gets files of two builds. A new build's
// worker waits until no page of the old one is open, so it takes over at the next start.
const kPage = /*FILES*/{ "build": "unbuilt", "files": {} }/*FILES*/;
const kCache = 'squadrun-' + kPage.build;

async function digest(buffer) {
  const bytes = new Uint8Array(await crypto.subtle.digest('SHA-256', buffer));
  return Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const got = await Promise.all(Object.entries(kPage.files).map(async ([name, sha]) => {
      const response = await fetch(name, { cache: 'no-cache' });
      if (!response.ok) throw new Error(`${name}: ${response.status}`);
      const body = await response.arrayBuffer();
      // The server may already hold a newer build: then this one is not installed at all.
      if ((await digest(body)) !== sha) throw new Error(`${name} is not of build ${kPage.build}`);
      const headers = { 'Content-Type': response.headers.get('Content-Type') || 'application/octet-stream' };
      return [name, new Response(body, { headers })];
    }));
    const cache = await caches.open(kCache);
    await Promise.all(got.map(([name, response]) => cache.put(name, response)));
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith('squadrun-') && name !== kCache) await caches.delete(name);
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const url = new URL(event.request.url);
  const scope = new URL(self.registration.scope);
  if (event.request.method !== 'GET' || url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname))
    return;
  let name = url.pathname.slice(scope.pathname.length);
  if (name === '') name = 'index.html';
  if (!(name in kPage.files)) return;
  event.respondWith((async () => {
    const cache = await caches.open(kCache);
    return (await cache.match(name)) || fetch(event.request);
  })());
});
