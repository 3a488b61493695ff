// Measures the browser build in headless Chromium and Firefox ESR as a player
// runs it: CPU of a core taken by all of the browser's processes on each
// screen, animation frames and game steps (presents) per second, the time
// from navigation to the first frame, and the sizes of the files the page
// loads. In every run two floor pages are measured in the same browser: the
// floor page (the floor program: clear, one opaque 700x500 copy, present, 60
// passes a second through the game's frame gate, on a page with the game
// page's own styles) and the bare floor (the same frame, a canvas alone on an
// empty page); each screen's CPU is given as a multiple of each. Run through
// bench/measure-web, which finds the builds.
"use strict";

const fs = require("fs");
const path = require("path");
const zlib = require("zlib");
const h = require("../tests/support/web/harness");
const { playToTheEnd } = require("../tests/support/web/road");
const { serveForLoads } = require("./load-server");
const { treeTicks, ticksSince, settle } = require("./process-cpu");

const runs = Number(process.env.KESTRIVAL_RUNS || 3);
const seconds = Number(process.env.KESTRIVAL_SECONDS || 10);
const floorDir = process.env.KESTRIVAL_FLOOR_DIR;
const bareFloorDir = process.env.KESTRIVAL_BARE_FLOOR_DIR;
const parts = (process.env.KESTRIVAL_PARTS || "cpu loads").split(/\s+/).filter(Boolean);
const screens = (process.env.KESTRIVAL_SCREENS || "title field ending").split(/\s+/).filter(Boolean);
const browsers = (process.env.KESTRIVAL_BROWSERS || "chromium firefox").split(/\s+/).filter(Boolean);
const modes = (process.env.KESTRIVAL_MODES || "default unthrottled").split(/\s+/).filter(Boolean);
// A slow mobile network, as browsers' "fast 3G" presets have it.
const slowed = { bits: 1.6e6, upload: 750e3, latency: 150 };
slowed.cdp = { download: slowed.bits / 8, upload: slowed.upload / 8, latency: slowed.latency };
const ticksPerSecond = 100; // USER_HZ on Linux

function launch(browserName, mode) {
  return h.launch(mode, browserName);
}

// Runs body with the three pages served (no-store, as the tests serve them)
// and a browser.
async function withPages(browserName, mode, body) {
  const servers = [];
  let started = null;
  try {
    for (const dir of [h.webDir, floorDir, bareFloorDir]) servers.push(await h.serve(dir));
    started = await launch(browserName, mode);
    const [gameUrl, floorUrl, bareUrl] = servers.map((s) => s.url);
    await body({ browser: started.browser, pid: started.pid, gameUrl, floorUrl, bareUrl });
  } finally {
    if (started) await started.close();
    for (const s of servers) await s.close();
  }
}

async function measure(page, pid, ms) {
  await settle(pid);
  const before = treeTicks(pid), t0 = Date.now();
  const r = await h.rates(page, ms);
  const cpu = ticksSince(before, treeTicks(pid)) / ticksPerSecond / ((Date.now() - t0) / 1000);
  return { cpu, steps: r.steps, frames: r.frames };
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// A floor page for `seconds`, in the browser the game runs in.
async function measureFloor(browser, pid, url) {
  const { page } = await h.openGame(browser, url, { waitForStart: false });
  await h.waitFor("the floor's first frames", () => page.evaluate(() => window.__k.presents.length > 10), 20000);
  await h.sleep(1000);
  const floor = await measure(page, pid, seconds * 1000);
  await page.close();
  return floor;
}

// The game's screens named in `screens`, each for `seconds`.
async function measureGame(browser, pid, url) {
  const out = {};
  const { page } = await h.openGame(browser, url);
  await h.sleep(1000);
  if (screens.includes("title")) out.title = await measure(page, pid, seconds * 1000);
  if (screens.includes("field") || screens.includes("ending")) {
    while (screens.includes("field") && !out.field) {
      if ((await h.screen(page)) !== "field") {
        await h.clickGame(page, 350, 420);
        await h.waitForScreen(page, "field", 3000);
        await h.sleep(1000);
      }
      const m = await measure(page, pid, seconds * 1000);
      if ((await h.screen(page)) === "field") out.field = m;
      else if (screens.includes("ending")) break; // hit out meanwhile: game over comes next anyway
      else if ((await h.screen(page)) === "gameover") {
        // Back to the title for a new game.
        await page.keyboard.press("Escape");
        await page.waitForSelector("#notice button", { visible: true });
        await page.click("#notice button");
        await h.waitForScreen(page, "title", 10000);
      }
    }
  }
  if (screens.includes("ending")) {
    if ((await h.screen(page)) !== "gameover") {
      if ((await h.screen(page)) !== "field") {
        await h.clickGame(page, 350, 420);
        await h.waitForScreen(page, "field", 3000);
      }
      await page.keyboard.press("h");
      await playToTheEnd(page, 180000);
    }
    await h.sleep(1000);
    out.ending = await measure(page, pid, seconds * 1000);
  }
  await page.close();
  return out;
}

// One run: the two floors and the game, the game first in every second run,
// so neither side always has the browser fresher.
async function oneRun(browserName, mode, index) {
  let out = {};
  await withPages(browserName, mode, async ({ browser, pid, gameUrl, floorUrl, bareUrl }) => {
    const floors = async () => {
      out.bare = await measureFloor(browser, pid, bareUrl);
      out.floor = await measureFloor(browser, pid, floorUrl);
    };
    if (index % 2 === 0) {
      await floors();
      Object.assign(out, await measureGame(browser, pid, gameUrl));
    } else {
      Object.assign(out, await measureGame(browser, pid, gameUrl));
      await floors();
    }
  });
  return out;
}

// Navigation to the first frame: the time, from the navigation's start
// (performance.now() in the page), of the first putImageData on the canvas,
// which is where SDL puts the program's first present. The probe wraps it
// before any of the page's scripts run.
async function firstFrame(context, url, slowWithCdp) {
  const beforeGoto = slowWithCdp ? (page) => page.emulateNetworkConditions(slowed.cdp) : null;
  const { page } = await h.openGame(context, url, { waitForStart: false, beforeGoto });
  await h.waitFor(`the first frame of ${url}`,
                  () => page.evaluate(() => window.__k.presents.length > 0), 60000);
  const ms = await page.evaluate(() => window.__k.presents[0]);
  await page.close();
  return ms;
}

// Loads in `context` (empty at first): the cold load, then the cached one.
async function coldThenCached(browser, url, slowWithCdp) {
  const context = await browser.createBrowserContext();
  try {
    const cold = await firstFrame(context, url, slowWithCdp);
    const cached = await firstFrame(context, url, slowWithCdp);
    return { cold, cached };
  } finally {
    await context.close();
  }
}

// One run of load timings: each page, in turn (the order turning from run to
// run), loaded unslowed and slowed, each in an empty cache and then from it.
// Chromium is slowed by its own network conditions (CDP) and, to compare,
// by the slowed server; Firefox over BiDi has no such setting, only the server.
async function oneLoadRun(browserName, index) {
  const pages = [["game", h.webDir], ["floor", floorDir], ["bare", bareFloorDir]];
  const order = pages.map((_, i) => pages[(i + index) % pages.length]);
  const out = {};
  const started = await launch(browserName, "default");
  try {
    for (const [name, dir] of order) {
      const plain = await serveForLoads(dir);
      const slow = await serveForLoads(dir, { bitsPerSecond: slowed.bits, latencyMs: slowed.latency });
      try {
        const fast = await coldThenCached(started.browser, plain.url, false);
        out[`${name} fast cold`] = fast.cold;
        out[`${name} fast cached`] = fast.cached;
        const viaServer = await coldThenCached(started.browser, slow.url, false);
        out[`${name} server cold`] = viaServer.cold;
        out[`${name} server cached`] = viaServer.cached;
        if (browserName === "chromium") {
          const viaCdp = await coldThenCached(started.browser, plain.url, true);
          out[`${name} cdp cold`] = viaCdp.cold;
          out[`${name} cdp cached`] = viaCdp.cached;
        }
      } finally {
        await plain.close();
        await slow.close();
      }
    }
  } finally {
    await started.close();
  }
  return out;
}

async function measureLoads(fmt) {
  console.log(`first frame, ms from the navigation's start; slowed: ${slowed.bits / 1e6} Mbit/s ` +
              `down, ${slowed.latency} ms before each response (CDP: and ${slowed.upload / 1e3} ` +
              "kbit/s up); files gzip -9, cacheable for 10 min");
  for (const browserName of browsers) {
    const results = [];
    for (let i = 0; i < runs; i++) {
      const r = await oneLoadRun(browserName, i);
      results.push(r);
      console.log(`  ${browserName} loads run ${i + 1}: ` +
                  Object.entries(r).map(([k, v]) => `${k} ${fmt(v, 0)}`).join(", "));
    }
    console.log(`${browserName} first frame, medians of ${runs} runs (ms):`);
    const ways = browserName === "chromium" ? ["fast", "cdp", "server"] : ["fast", "server"];
    const label = { fast: "127.0.0.1 unslowed", cdp: "slowed by CDP", server: "slowed by the server" };
    for (const way of ways) {
      for (const cache of ["cold", "cached"]) {
        const cells = ["game", "floor", "bare"].map((name) =>
          `${name} ${fmt(median(results.map((r) => r[`${name} ${way} ${cache}`])), 0)}`);
        console.log(`  ${label[way]}, ${cache}: ${cells.join(", ")}`);
      }
    }
  }
}

async function main() {
  const sizes = {};
  let rawTotal = 0, gzTotal = 0;
  for (const name of ["index.html", "kestrival.js", "kestrival.wasm", "kestrival.data", "kestrival.png"]) {
    const body = fs.readFileSync(path.join(h.webDir, name));
    const gz = zlib.gzipSync(body, { level: 9 }).length;
    sizes[name] = { raw: body.length, gz };
    rawTotal += body.length;
    gzTotal += gz;
  }
  console.log("sizes (bytes, raw / gzip -9):");
  for (const [name, s] of Object.entries(sizes)) console.log(`  ${name}: ${s.raw} / ${s.gz}`);
  console.log(`  everything the page loads: ${rawTotal} / ${gzTotal}`);

  const fmt = (x, d = 1) => (x === undefined || Number.isNaN(x) ? "n/a" : x.toFixed(d));
  if (parts.includes("cpu")) await measureCpu(fmt);
  if (parts.includes("loads")) await measureLoads(fmt);
}

async function measureCpu(fmt) {
  const against = (r, s, f) => (r[s] && r[f] && r[f].cpu > 0 ? r[s].cpu / r[f].cpu : undefined);
  for (const browserName of browsers) {
    for (const mode of modes) {
      const results = [];
      for (let i = 0; i < runs; i++) {
        const r = await oneRun(browserName, mode, i);
        results.push(r);
        const ratio = (s) => `${fmt(against(r, s, "floor"), 2)}x (${fmt(against(r, s, "bare"), 2)}x bare)`;
        console.log(`  ${browserName} ${mode} run ${i + 1}: bare floor ${fmt(r.bare.cpu * 100)}%, ` +
                    `floor ${fmt(r.floor.cpu * 100)}% (${fmt(against(r, "floor", "bare"), 2)}x bare), ` +
                    screens.map((s) => `${s} ${ratio(s)}`).join(", "));
      }
      const pick = (f) => median(results.map(f).filter((x) => x !== null && x !== undefined));
      console.log(`${browserName} ${mode}, medians of ${runs} runs, ${seconds} s per screen:`);
      for (const screen of ["bare", "floor", ...screens]) {
        const cpu = pick((r) => r[screen] && r[screen].cpu * 100);
        const steps = pick((r) => r[screen] && r[screen].steps);
        const frames = pick((r) => r[screen] && r[screen].frames);
        // The median of each run's screen against that run's floors.
        const ratios = [];
        if (screen !== "floor" && screen !== "bare") {
          ratios.push(`${fmt(pick((r) => against(r, screen, "floor")), 2)}x the floor`);
        }
        if (screen !== "bare") ratios.push(`${fmt(pick((r) => against(r, screen, "bare")), 2)}x the bare floor`);
        console.log(`  ${screen}: ${fmt(cpu)}% of a core${ratios.map((x) => ", " + x).join("")}, ` +
                    `${fmt(steps, 2)} passes/s, ${fmt(frames)} animation frames/s`);
      }
    }
  }
}

// No time limit of the tests' runner: a full measurement takes many minutes.
main().catch((error) => {
  console.log(`FAIL ${error && error.stack || error}`);
  process.exitCode = 1;
});
