// The static server the browser tests open the page from: one folder on
// 127.0.0.1, every file as it is, never cached. Used by game-page.js
// (withBrowser), tests/web/offline.test.js and bench/measure-web.js; the
// bench's own server for timing loads (bench/load-server.js) takes its
// content types and its loopback listening from here, so both send a file
// alike.
"use strict";

const fs = require("fs");
const http = require("http");
const path = require("path");

const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".png": "image/png",
  ".webmanifest": "application/manifest+json",
};

// Starts `server` on a free port of 127.0.0.1; resolves to `served` with its
// url and close(), which runs beforeClose() and then ends every connection.
function listenOnLoopback(server, served, beforeClose = () => {}) {
  return new Promise((resolve, reject) => {
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      resolve(Object.assign(served, {
        url: `http://127.0.0.1:${port}/`,
        close: () => new Promise((done) => {
          beforeClose();
          server.closeAllConnections();
          server.close(done);
        }),
      }));
    });
  });
}

// Serves dir; `missing` names files to answer with 404 as if absent, and
// `types` gives content types by extension in place of the usual ones (the
// server's `missing` and `dir` may be changed between pages, as a host's
// files are replaced by a release). `asked` lists each request as
// "<ms since start> <path> <status>", for a test to say what the browser
// fetched when.
function serve(dir, { missing = [], types: own = {} } = {}) {
  const began = Date.now();
  const served = { missing, dir, asked: [] };
  const server = http.createServer((request, response) => {
    let name = decodeURIComponent(new URL(request.url, "http://x").pathname).replace(/^\/+/, "");
    if (name === "") name = "index.html";
    const dir = served.dir;
    response.on("finish", () => served.asked.push(`${Date.now() - began} ${name} ${response.statusCode}`));
    const file = path.join(dir, name);
    if (served.missing.includes(name) || !file.startsWith(dir) || !fs.existsSync(file) ||
        !fs.statSync(file).isFile()) {
      response.writeHead(404, { "Content-Type": "text/plain" });
      response.end("not found\n");
      return;
    }
    const body = fs.readFileSync(file);
    response.writeHead(200, {
      "Content-Type": own[path.extname(file)] || types[path.extname(file)] || "application/octet-stream",
      "Content-Length": body.length,
      "Cache-Control": "no-store",
    });
    response.end(body);
  });
  return listenOnLoopback(server, served);
}

module.exports = { types, serve, listenOnLoopback };
