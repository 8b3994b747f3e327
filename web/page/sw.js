// The page's service worker: one build's files kept in a cache of that build's own, so the game plays with no network.
"use strict";

// Stamped in by web/make/stamp_worker.mjs as the page is built: a hash of the
// build's files, the files it installs with, and the files it keeps later.
// A new build is a new worker script, which is what makes the browser
// install it.
const BUILD = "@BUILD@";
const FILES = "@FILES@".split(" ");
const LATER = "@LATER@".split(" ");

// The scope is in the name, so that two copies of the game on one host keep
// out of each other's caches.
const CACHE_PREFIX = `noughts ${self.registration.scope} `;
const CACHE = CACHE_PREFIX + BUILD;

// The whole set or nothing: cache.addAll stores no file unless it has them
// all, and a failed install leaves no cache behind; the build before it goes
// on. "no-cache" asks the host each time, so a file the HTTP cache kept from
// an older build never joins this one's set; an unchanged file costs only a
// revalidation.
self.addEventListener("install", (event) => {
  event.waitUntil(
    caches.open(CACHE)
      .then((cache) => cache.addAll(FILES.map((file) => new Request(file, { cache: "no-cache" }))))
      .catch((error) => caches.delete(CACHE).then(() => { throw error; })),
  );
});

// The page says when it has every file it needs in memory (offline.js); a
// new build's worker waits until then, so no page ever runs on a mix of two
// builds' files.
self.addEventListener("message", (event) => {
  if (event.data === "take over") {
    self.skipWaiting();
  }
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(
        names.filter((name) => name.startsWith(CACHE_PREFIX) && name !== CACHE).map((name) => caches.delete(name)),
      ))
      .then(() => self.clients.claim()),
  );
});

// The install icons are shown by no visit, only by an install: they are
// not fetched with the set but kept once anything asks for them, and
// fetched on a later visit that this worker serves, so that the game is
// installable with no network from the second visit on. The page's files
// are fetched first, so these never take the network from them.
async function keepLater(cache) {
  for (const file of LATER) {
    if (!(await cache.match(file))) {
      const response = await fetch(new Request(file, { cache: "no-cache" })).catch(() => null);
      if (response?.ok) {
        await cache.put(file, response);
      }
    }
  }
}

// The game's own address and index.html are one page; anything outside the
// set goes to the network as if there were no worker.
async function answer(request, inScope) {
  const cache = await caches.open(CACHE);
  const found = await cache.match(inScope === "" ? "index.html" : request, { ignoreSearch: true });
  if (found || !LATER.includes(inScope)) {
    return found ?? fetch(request);
  }
  const response = await fetch(request);
  if (response.ok) {
    await cache.put(inScope, response.clone());
  }
  return response;
}

self.addEventListener("fetch", (event) => {
  const { request } = event;
  if (request.method === "GET" && request.url.startsWith(self.registration.scope)) {
    const inScope = request.url.slice(self.registration.scope.length).replace(/[?#].*$/, "");
    event.respondWith(answer(request, inScope));
    if (request.mode === "navigate") {
      event.waitUntil(caches.open(CACHE).then(keepLater));
    }
  }
});
