// Keeps the page's files for the next visit, which then starts without a
// network. The cache is named after the build (make_web.sh writes the hash of
// its files below): a new build fills a new cache and drops the old one.
"use strict";
const CACHE = "quovix-@BUILD@";
const FILES = @FILES@;

// Each file as the server has it now, not as the browser's own cache may
// still hold it from the build before; but where that cache holds what the
// server has (the page registers this worker once it has loaded the game),
// the server only says so and nothing is downloaded twice.
self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE)
    .then((cache) => cache.addAll(FILES.map((file) => new Request(file, { cache: "no-cache" }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(names.filter((name) => name.startsWith("quovix-") && name !== CACHE)
                                        .map((name) => caches.delete(name))))
      .then(() => self.clients.claim()));
});

// The kept file when there is one, the network's otherwise.
self.addEventListener("fetch", (event) => {
  if (event.request.method !== "GET") return;
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(event.request, { ignoreSearch: true }))
    .then((kept) => kept || fetch(event.request)));
});
