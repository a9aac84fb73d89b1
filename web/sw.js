// Keeps a copy of the game so the page plays offline once it has been loaded. Every request goes to
// the network first, so a new build shows as soon as the network has it; when there is no network,
// the copy answers. The save is not here: it lives in the page's IndexedDB.
'use strict';

var CACHE = 'pulsegym-v1';
var BUILD = [
  './',
  'index.html',
  'pulsegym.js',
  'pulsegym.wasm',
  'pulsegym.data',
  'manifest.webmanifest',
  'icon.svg',
  'icon-192.png',
  'icon-512.png',
];

self.addEventListener('install', function (event) {
  event.waitUntil(
    caches.open(CACHE).then(function (cache) {
      // One missing file must not leave the rest uncached.
      return Promise.all(BUILD.map(function (url) {
        return cache.add(new Request(url, { cache: 'reload' })).catch(function () {});
      }));
    }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(
    caches.keys().then(function (names) {
      return Promise.all(names.filter(function (name) { return name !== CACHE; })
                              .map(function (name) { return caches.delete(name); }));
    }).then(function () { return self.clients.claim(); }));
});

self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(
    fetch(request).then(function (response) {
      if (response.ok && response.type === 'basic') {
        var copy = response.clone();
        caches.open(CACHE).then(function (cache) { return cache.put(request, copy); });
      }
      return response;
    }).catch(function () {
      return caches.match(request, { ignoreSearch: true }).then(function (cached) {
        return cached || (request.mode === 'navigate' ? caches.match('index.html') : undefined) ||
               Response.error();
      });
    }));
});
