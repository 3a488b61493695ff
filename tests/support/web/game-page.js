// The game's page in a browser: the built page served, a browser started,
// and a page opened with the probe (probe.js) and the screen reading
// (screens.js) in it and a record of everything its console and network
// say. Used by every browser test of tests/web/ and by bench/measure-web.js.
//
// Environment: KESTRIVAL_WEB_DIR (the folder scripts/build-web makes), read
// once this file is first required; browsers.js reads the browser's.
"use strict";

const fs = require("fs");
const path = require("path");
const { serve } = require("./server");
const { browserName, launch } = require("./browsers");
const { pageProbe } = require("./probe");
const { pageScreens, waitForScreen } = require("./screens");

const webDir = process.env.KESTRIVAL_WEB_DIR;

// The probe first, so that it wraps the page's clock and frames before any
// of the page's scripts run; then the screen reading, on the probe's
// window.__k. One script, so that nothing can run them out of order.
const pageScripts = `(${pageProbe})();\n(${pageScreens})();\n`;

// Opens the page with the probe, the screen reading and a record of
// everything the console and the network say; resolves once the loading
// notice is gone. beforeGoto(page), if given, runs just before the page is
// opened (to slow its network, say).
async function openGame(browser, url, { waitForStart = true, beforeGoto = null } = {}) {
  const page = await browser.newPage();
  const log = { problems: [], opened: Date.now() };
  page.on("console", (m) => {
    if (m.type() === "error" || m.type() === "warn" || m.type() === "warning") {
      log.problems.push(`console ${m.type()}: ${m.text()}`);
    }
  });
  page.on("pageerror", (e) => log.problems.push(`page error: ${e.message}`));
  page.on("requestfailed", (r) =>
    log.problems.push(`request failed: ${r.url()} (${r.failure() && r.failure().errorText}) at ${Date.now() - log.opened} ms`));
  page.on("response", (r) => {
    if (r.status() >= 400) log.problems.push(`HTTP ${r.status()}: ${r.url()}`);
  });
  await page.setViewport({ width: 1000, height: 720 });
  await page.evaluateOnNewDocument(pageScripts);
  if (beforeGoto) await beforeGoto(page);
  await page.goto(url, { waitUntil: "load" });
  if (waitForStart) await waitForScreen(page, "title", 20000);
  return { page, log };
}

// Runs body(ctx) with a server and a browser (by default KESTRIVAL_BROWSER's),
// and ends both whatever happens.
async function withBrowser({ mode = "default", name = browserName, serveOptions = {} } = {},
                           body) {
  if (!webDir || !fs.existsSync(path.join(webDir, "index.html"))) {
    throw new Error(`KESTRIVAL_WEB_DIR (${webDir}) holds no built page; run scripts/build-web`);
  }
  const server = await serve(webDir, serveOptions);
  let started = null;
  try {
    started = await launch(mode, name);
    await body({ browser: started.browser, url: server.url, server, pid: started.pid, name });
  } finally {
    if (started) await started.close();
    await server.close();
  }
}

module.exports = { webDir, openGame, withBrowser };
