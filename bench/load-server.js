// A static server on 127.0.0.1 for timing page loads as a player's browser
// sees them: files sent gzip-compressed (level 9) to a browser that accepts
// it, as a web server would send them, and cacheable for ten minutes, so a
// second load comes from the browser's cache. Optionally slowed: each
// response waits `latencyMs` before its first byte, and all responses at once
// share one link of `bitsPerSecond`, sent in 4 KiB pieces. It serves only the
// files of one folder and ends every connection when closed.
"use strict";

const fs = require("fs");
const http = require("http");
const path = require("path");
const zlib = require("zlib");

// The tests' server's content types and loopback listening, so both serve a
// file alike: the bench reads the tests' module (it has no browser in it).
const { types, listenOnLoopback } = require("../tests/support/web/server");
const piece = 4096;

// serveForLoads(dir, { bitsPerSecond, latencyMs }): resolves to
// { url, close(), bytesSent }.
function serveForLoads(dir, { bitsPerSecond = 0, latencyMs = 0 } = {}) {
  const bodies = new Map(); // file -> { raw, gz }
  const served = { bytesSent: 0 };
  let linkFreeAt = 0; // when the shared link has sent what it was given
  const timers = new Set();
  const later = (ms, fn) => {
    const t = setTimeout(() => { timers.delete(t); fn(); }, Math.max(0, ms));
    timers.add(t);
  };

  function bodyOf(file) {
    if (!bodies.has(file)) {
      const raw = fs.readFileSync(file);
      bodies.set(file, { raw, gz: zlib.gzipSync(raw, { level: 9 }) });
    }
    return bodies.get(file);
  }

  // Sends body on the shared link: each piece leaves when the pieces before
  // it, of this response or another, have had their time.
  function send(response, body) {
    if (!bitsPerSecond) {
      served.bytesSent += body.length;
      response.end(body);
      return;
    }
    const bytesPerMs = bitsPerSecond / 8 / 1000;
    for (let at = 0; at < body.length; at += piece) {
      const chunk = body.subarray(at, Math.min(body.length, at + piece));
      const now = Date.now();
      const start = Math.max(now, linkFreeAt);
      linkFreeAt = start + chunk.length / bytesPerMs;
      const last = at + piece >= body.length;
      later(linkFreeAt - now, () => {
        if (response.destroyed) return;
        served.bytesSent += chunk.length;
        if (last) response.end(chunk);
        else response.write(chunk);
      });
    }
  }

  const server = http.createServer((request, response) => {
    let name = decodeURIComponent(new URL(request.url, "http://x").pathname).replace(/^\/+/, "");
    if (name === "") name = "index.html";
    const file = path.join(dir, name);
    later(latencyMs, () => {
      if (response.destroyed) return;
      if (!file.startsWith(dir + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
        response.writeHead(404, { "Content-Type": "text/plain" });
        response.end("not found\n");
        return;
      }
      const { raw, gz } = bodyOf(file);
      const gzip = /\bgzip\b/.test(request.headers["accept-encoding"] || "");
      const body = gzip ? gz : raw;
      response.writeHead(200, {
        "Content-Type": types[path.extname(file)] || "application/octet-stream",
        "Content-Length": body.length,
        ...(gzip ? { "Content-Encoding": "gzip" } : {}),
        "Cache-Control": "max-age=600",
        Vary: "Accept-Encoding",
      });
      send(response, body);
    });
  });
  return listenOnLoopback(server, served, () => {
    for (const t of timers) clearTimeout(t);
    timers.clear();
  });
}

module.exports = { serveForLoads };
