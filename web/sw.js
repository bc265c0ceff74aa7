'use strict';
// Keeps a copy of the game in the browser so that it starts and plays with no network. Each build
// has a cache of its own, named by the build's fingerprint (written in when the build is made), so
// the browser notices a new build, fetches it whole beside the old one, and switches to it in one
// go: the page, its script, the wasm and the packed assets always come from the same build.
const BUILD = '@LINKFALL_BUILD@';
const CACHE = 'linkfall-' + BUILD;
const GAME_FILES = [
  './',
  'index.html',
  'page.js',
  'linkfall.js',
  'linkfall.wasm',
  'linkfall.data',
  'manifest.webmanifest',
  'icons/icon-192.png',
  'icons/icon-512.png',
  'icons/icon-maskable-512.png',
];
// Served beside the page by whoever hosts it; the copy kept is the one from the last start online.
const SETTINGS = 'settings.json';

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // Straight from the network: a copy the browser's HTTP cache kept could be an older build's.
    await cache.addAll(GAME_FILES.map((file) => new Request(file, {cache: 'reload'})));
    const settings = await fetch(SETTINGS, {cache: 'reload'}).catch(() => null);
    if (settings && settings.ok) await cache.put(SETTINGS, settings);
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith('linkfall-') && name !== CACHE) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

// A page that finds a new build waiting asks for it before it loads any of the game's files.
self.addEventListener('message', (event) => {
  if (event.data === 'activate-new-build') self.skipWaiting();
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  // The center and the analytics servers are elsewhere and always asked live.
  if (url.origin !== self.location.origin) return;
  if (url.pathname.endsWith('/' + SETTINGS)) {
    event.respondWith(settingsFirstFromNetwork(request));
    return;
  }
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    // The page's address carries the run's options in its query; the page is the same for all.
    const cached = await cache.match(request, {ignoreSearch: request.mode === 'navigate'});
    return cached || fetch(request);
  })());
});

async function settingsFirstFromNetwork(request) {
  const cache = await caches.open(CACHE);
  try {
    const response = await fetch(request);
    if (response.ok) await cache.put(SETTINGS, response.clone());
    return response;
  } catch (e) {
    return (await cache.match(SETTINGS)) || new Response('not found', {status: 404});
  }
}
