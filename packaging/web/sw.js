// Kestrival's service worker: keeps one release of the page in a cache of
// its own, so a player who has played once can play again offline.
//
// The build writes the release and the files below (cmake/WebWorker.cmake):
// the release is a hash of the page's files, so every release has a cache
// of its own, the same build always the same one, and a new release makes
// this file differ, which is how the browser notices it.
"use strict";

const release = "@KESTRIVAL_WEB_RELEASE@";
const files = [@KESTRIVAL_WEB_FILES@];

// Caches are kept per origin, and another copy of the game may live on the
// same host under another path: each copy's names start with its folder.
const scope = new URL("./", self.location).href;
const prefix = "kestrival " + scope + " ";
const cacheName = prefix + release;
const urls = new Set(files.map((name) => new URL(name, scope).href));
const page = new URL("index.html", scope).href;

// Each file straight from the host, past the HTTP cache: a copy the browser
// kept from the release before would mix two releases in one cache. The
// .wasm is kept as application/wasm whatever the host called it, or both
// engines would compile it without streaming at every start.
async function fetchForCache(url) {
  const response = await fetch(new Request(url, { cache: "reload" }));
  if (!response.ok) throw new Error(url + ": " + response.status + " " + response.statusText);
  if (!url.endsWith(".wasm")) return response;
  const headers = new Headers(response.headers);
  headers.set("Content-Type", "application/wasm");
  return new Response(await response.arrayBuffer(),
                      { status: response.status, statusText: response.statusText, headers });
}

// Each answer is stored as soon as it comes, which reads it: one left
// unread holds its connection, and a host that speaks HTTP/1.1 gives a
// browser only a few. A release that cannot be stored whole is not
// installed: the one before stays.
self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(cacheName);
    try {
      await Promise.all([...urls].map(async (url) => cache.put(url, await fetchForCache(url))));
    } catch (error) {
      await caches.delete(cacheName);
      throw error;
    }
  })());
});

// The page asks once it holds all its files, so that a start never takes
// files of two releases.
self.addEventListener("message", (event) => {
  if (event.data === "take over") self.skipWaiting();
});

// The caches of this copy's older releases go; anything else on the origin
// stays.
self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith(prefix) && name !== cacheName) await caches.delete(name);
    }
  })());
});

async function fromCache(request, url) {
  const cached = await (await caches.open(cacheName)).match(url);
  return cached || fetch(request);
}

// The page's own files from the cache, the page's folder as its index.html;
// everything else, a file of another release among it, from the network.
self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  url.hash = "";
  if (request.mode === "navigate") {
    url.search = "";
    if (url.href === scope || url.href === page) event.respondWith(fromCache(request, page));
    return;
  }
  if (urls.has(url.href)) event.respondWith(fromCache(request, url.href));
});
