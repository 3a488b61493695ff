// The page kept by its service worker: installable, played again with the
// host gone, replaced whole by a new release, and played as before where
// the worker cannot be registered. One browser (KESTRIVAL_BROWSER) for it
// all; each case on a server of its own, so an origin of its own, with its
// own worker and caches.
"use strict";

const childProcess = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const h = require("../support/web/harness");
const { playToTheEnd } = require("../support/web/road");

const repo = path.join(__dirname, "..", "..");
const cmake = process.env.KESTRIVAL_CMAKE || "cmake";

// The release and the files the built worker names.
function workerOf(dir) {
  const text = fs.readFileSync(path.join(dir, "sw.js"), "utf8");
  const release = /const release = "([0-9a-f]+)";/.exec(text);
  const files = /const files = \[([^\]]*)\];/.exec(text);
  if (!release || !files) throw new Error(`${dir}/sw.js names no release or files`);
  return { release: release[1], files: JSON.parse(`[${files[1]}]`) };
}

function cacheName(url, dir) {
  return `kestrival ${url} ${workerOf(dir).release}`;
}

// A release of the page as the build would write it, its worker written
// afresh by the build's own script, with a mark in the HTML, the script and
// the program (a custom section, which the program ignores), so that a
// start shows which release each file came from.
function makeRelease(label, into) {
  fs.mkdirSync(into);
  for (const name of fs.readdirSync(h.webDir)) {
    if (name !== "sw.js") fs.copyFileSync(path.join(h.webDir, name), path.join(into, name));
  }
  const html = path.join(into, "index.html");
  fs.writeFileSync(html, fs.readFileSync(html, "utf8")
    .replace("<head>", `<head>\n<meta name="kestrival-release" content="${label}">`));
  fs.appendFileSync(path.join(into, "kestrival.js"), `\n;self.__jsRelease = "${label}";\n`);
  const name = Buffer.from("kestrival-release"), payload = Buffer.from(label);
  fs.appendFileSync(path.join(into, "kestrival.wasm"), Buffer.concat([
    Buffer.from([0, 1 + name.length + payload.length, name.length]), name, payload]));
  childProcess.execFileSync(cmake, [
    `-DDIR=${into}`, `-DTEMPLATE=${path.join(repo, "packaging", "web", "sw.js")}`,
    `-DFILES=${workerOf(h.webDir).files.join(",")}`, "-P", path.join(repo, "cmake", "WebWorker.cmake"),
  ], { stdio: "inherit" });
  return into;
}

// Notes the mark of the program the page instantiates, and whether the
// browser compiled it while it downloaded.
function releaseProbe() {
  const streaming = WebAssembly.compileStreaming;
  WebAssembly.compileStreaming = function (...args) {
    return streaming.apply(this, args).then((module) => { window.__streamed = true; return module; });
  };
  const real = WebAssembly.instantiate;
  WebAssembly.instantiate = function (source, ...rest) {
    if (source instanceof WebAssembly.Module) {
      window.__wasmRelease = WebAssembly.Module.customSections(source, "kestrival-release")
        .map((b) => new TextDecoder().decode(b)).join(",");
    }
    return real.call(this, source, ...rest);
  };
}

async function marks(page) {
  return page.evaluate(() => {
    const meta = document.querySelector('meta[name="kestrival-release"]');
    return `${meta ? meta.content : "-"} ${self.__jsRelease || "-"} ${window.__wasmRelease || "-"}`;
  });
}

async function cacheNames(page) {
  return page.evaluate(() => caches.keys());
}

// Waits until the page's folder has an active worker and nothing installing,
// and a cache of the folder holds every file the worker names (with the
// release mark `label` in its index.html, if given); gives the folder's
// caches then. The caches are read a few times a second, no more: read every
// few milliseconds, they held off Chromium's own check for a new worker
// until the reading stopped, half a minute here.
async function waitForRelease(page, url, dir, label = null, timeoutMs = 30000) {
  const want = workerOf(dir).files.map((f) => new URL(f, url).href);
  let seen;
  return h.waitFor(`release ${label || "as built"} kept`, async () => {
    seen = await page.evaluate(async (url, want, label) => {
      const registration = await navigator.serviceWorker.getRegistration();
      const state = !registration ? "none" : registration.installing || registration.waiting
        ? "installing" : registration.active ? registration.active.state : "none";
      if (state !== "activated") return { state, mine: [], whole: false };
      const mine = (await caches.keys()).filter((n) => n.startsWith(`kestrival ${url} `));
      let whole = false;
      for (const name of mine) {
        const cache = await caches.open(name);
        const held = new Set((await cache.keys()).map((r) => r.url));
        const html = await cache.match(url + "index.html");
        whole = whole || (want.every((u) => held.has(u)) && !!html &&
                          (!label || (await html.text()).includes(`content="${label}"`)));
      }
      return { state, mine: mine.sort(), whole };
    }, url, want, label);
    return seen.state === "activated" && seen.whole && seen.mine;
  }, timeoutMs, 250).catch((error) => {
    throw new Error(`${error.message} (the worker: ${seen && seen.state}; the folder's caches: ` +
                    `${seen && seen.mine.join(" | ")})`);
  });
}

// A start of the page at url in a tab of its own (the one before closed):
// the tab, its log, and the time to its title screen.
async function startAt(browser, url, previous = null) {
  if (previous) await previous.close();
  const opened = Date.now();
  const { page, log } = await h.openGame(browser, url, {
    beforeGoto: (p) => p.evaluateOnNewDocument(releaseProbe),
  });
  return { page, log, ms: Date.now() - opened };
}

const fallback = /streaming compile failed/;

// First visit from a host that sends the program as application/octet-stream;
// then the host is gone (its server stopped: the browsers' own offline
// switches do not reach a service worker).
async function offline(browser) {
  const server = await h.serve(h.webDir, { types: { ".wasm": "application/octet-stream" } });
  let page;
  try {
    const name = cacheName(server.url, h.webDir);
    const first = await startAt(browser, server.url);
    page = first.page;
    h.check("online, a program sent as application/octet-stream is compiled without streaming",
            first.log.problems.some((p) => fallback.test(p)), first.log.problems.join(" | "));
    const kept = await waitForRelease(page, server.url, h.webDir);
    h.check("the page's cache is named after its release", kept.join() === name, kept.join(" | "));
    const type = await page.evaluate(async (name) => {
      const program = await (await caches.open(name)).match("kestrival.wasm");
      return program && program.headers.get("Content-Type");
    }, kept[0]);
    h.check("the worker keeps the program as application/wasm", type === "application/wasm", type);
    // A file the release does not hold goes to the host: its answer, not the page's HTML.
    const notHeld = await page.evaluate(() => fetch("kestrival-other.js").then((r) => r.text()));
    h.check("online, a file the cache does not hold comes from the host", notHeld === "not found\n",
            JSON.stringify(notHeld.slice(0, 40)));
  } finally {
    await server.close();
  }

  const again = await startAt(browser, server.url, page);
  page = again.page;
  console.log(`     offline start: the title screen ${again.ms} ms after the page was opened`);
  h.check("offline, the browser compiles the program while it loads, with no fallback",
          !again.log.problems.some((p) => fallback.test(p)) &&
          (await page.evaluate(() => window.__streamed === true)));
  await h.clickGame(page);
  await h.waitForScreen(page, "field", 5000);
  await page.keyboard.press("h");
  await playToTheEnd(page, 150000);
  h.check("offline, a game is played to its end", (await h.screen(page)) === "gameover");
  h.check("offline, no console errors or warnings", again.log.problems.length === 0,
          again.log.problems.join(" | "));
  const notHeld = await page.evaluate(() =>
    fetch("kestrival-other.js").then((r) => `answered ${r.status}`, () => "no answer"));
  h.check("offline, a file the cache does not hold gets no answer, not the page", notHeld === "no answer",
          notHeld);
  return page;
}

// Release A served and kept, then release B put in its place.
async function update(browser, scratch) {
  const a = makeRelease("A", path.join(scratch, "A"));
  const b = makeRelease("B", path.join(scratch, "B"));
  const server = await h.serve(a);
  try {
    let start = await startAt(browser, server.url);
    const keptA = await waitForRelease(start.page, server.url, a, "A");
    // Another app on the same host, and the game under another folder.
    const others = ["another app", `kestrival ${server.url}elsewhere/ 0123456789abcdef0123`];
    await start.page.evaluate(async (names) => {
      for (const name of names) await (await caches.open(name)).put("x", new Response("kept"));
    }, others);

    server.dir = b;
    const asked = server.asked.length;
    start = await startAt(browser, server.url, start.page);
    h.check("the first start after the new release runs the old one whole",
            (await marks(start.page)) === "A A A", await marks(start.page));
    const since = Date.now();
    const keptB = await waitForRelease(start.page, server.url, b, "B").catch((error) => {
      const asks = server.asked.slice(asked).join(", ") || "nothing";
      throw new Error(`${error.message}; what the browser asked the host for since release B was ` +
                      `put in place (ms since the host started, file, status): ${asks}`);
    });
    console.log(`     the new release was kept and in charge ${Date.now() - since} ms after that start`);
    start = await startAt(browser, server.url, start.page);
    h.check("the next start runs the new release whole", (await marks(start.page)) === "B B B",
            await marks(start.page));
    h.check("the new release is kept in one cache, the old one's gone",
            keptB.length === 1 && !keptA.some((n) => keptB.includes(n)),
            `before: ${keptA.join(" | ")}; after: ${keptB.join(" | ")}`);
    const names = await cacheNames(start.page);
    h.check("caches of other apps and of the game elsewhere stay",
            others.every((n) => names.includes(n)), names.join(" | "));
    h.check("no console errors or warnings", start.log.problems.length === 0,
            start.log.problems.join(" | "));
    await start.page.close();
  } finally {
    await server.close();
  }
}

// Where the worker cannot be had, the game plays online as it did.
async function withoutWorker(browser) {
  const cases = [
    ["the worker's script is missing", { missing: ["sw.js"] }, null],
    ["the worker's script is no script", { types: { ".js": "text/plain" } }, null],
    ["the browser has no service workers", {},
     () => { delete Navigator.prototype.serviceWorker; }],
    // As Firefox does where the site's storage is refused.
    ["the browser refuses service workers", {},
     () => Object.defineProperty(Navigator.prototype, "serviceWorker", {
       get() { throw new DOMException("The operation is insecure.", "SecurityError"); },
     })],
  ];
  for (const [what, serveOptions, probe] of cases) {
    const server = await h.serve(h.webDir, serveOptions);
    try {
      const { page, log } = await h.openGame(browser, server.url, {
        beforeGoto: probe ? (p) => p.evaluateOnNewDocument(probe) : null,
      });
      await h.clickGame(page);
      await h.waitForScreen(page, "field", 5000).catch(() => {});
      const registered = await page.evaluate(async () => {
        let workers = null;
        try { workers = navigator.serviceWorker; } catch (e) { return false; }
        return !!(workers && await workers.getRegistration());
      });
      h.check(`${what}: the game plays with no worker`, (await h.screen(page)) === "field" &&
              !registered);
      const notice = await page.evaluate(() => document.getElementById("notice").hidden);
      // The browser itself says why it refused the worker (Chromium on its
      // console); the page adds nothing.
      const refusal = /^console error: (A bad HTTP response code \(404\) was received when fetching the script|The script has an unsupported MIME type|Failed to load resource: .* 404)/;
      const problems = log.problems.filter((p) => !refusal.test(p) && !/^HTTP 404: .*\/sw\.js$/.test(p));
      h.check(`${what}: no notice and no error on the page`, notice && problems.length === 0,
              problems.join(" | "));
      await page.close();
    } finally {
      await server.close();
    }
  }
}

// What makes the page installable. Firefox installs no web apps: there the
// manifest is only fetched and read.
async function installable(browser) {
  const server = await h.serve(h.webDir);
  try {
    const { page } = await h.openGame(browser, server.url);
    const manifest = await page.evaluate(async () => {
      const link = document.querySelector('link[rel="manifest"]');
      return link ? (await fetch(link.href)).json() : null;
    });
    const icons = (manifest && manifest.icons || []).map((icon) => {
      const png = fs.readFileSync(path.join(h.webDir, icon.src));
      return `${icon.sizes}=${png.readUInt32BE(16)}x${png.readUInt32BE(20)}`;
    });
    h.check("the manifest's icons are 192 and 512 pixels, as drawn",
            icons.join() === "192x192=192x192,512x512=512x512", icons.join());
    h.check("the manifest starts the page's own folder, standalone", !!manifest &&
            manifest.start_url === "./" && manifest.scope === "./" && manifest.display === "standalone",
            JSON.stringify(manifest));
    if (h.browserName === "chromium") {
      const cdp = await page.createCDPSession();
      const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
      h.check("Chromium finds nothing that keeps the page from installing",
              installabilityErrors.length === 0, JSON.stringify(installabilityErrors));
    }
    await page.close();
  } finally {
    await server.close();
  }
}

h.main(async () => {
  if (!h.webDir || !fs.existsSync(path.join(h.webDir, "sw.js"))) {
    throw new Error(`KESTRIVAL_WEB_DIR (${h.webDir}) holds no built page with its worker`);
  }
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "kestrival-releases-"));
  const began = Date.now();
  const started = await h.launch();
  try {
    await installable(started.browser);
    await (await offline(started.browser)).close();
    await update(started.browser, scratch);
    await withoutWorker(started.browser);
  } finally {
    await started.close();
    fs.rmSync(scratch, { recursive: true, force: true });
  }
  console.log(`     the cases took ${((Date.now() - began) / 1000).toFixed(1)} s in ${h.browserName}`);
});
