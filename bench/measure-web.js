// Measures the browser build in headless Chromium and Firefox ESR as a player
// runs it: CPU of a core taken by all of the browser's processes on each
// screen, animation frames and game steps (presents) per second, the time
// from navigation to the first frame, and the sizes of the files the page
// loads. In every run the floor page (the floor program: clear, one opaque
// 700x500 copy, present, 60 passes a second through the game's frame gate)
// is measured in the same browser just before the game, and each screen's
// CPU is given as a multiple of it. Run through bench/measure-web, which
// finds the builds.
"use strict";

const fs = require("fs");
const os = require("os");
const path = require("path");
const zlib = require("zlib");
const h = require("../tests/web/harness");
const { playToTheEnd } = require("../tests/web/road");

const modules = process.env.KESTRIVAL_NODE_MODULES;
const puppeteer = require(path.join(modules, "puppeteer-core"));

const runs = Number(process.env.KESTRIVAL_RUNS || 3);
const seconds = Number(process.env.KESTRIVAL_SECONDS || 10);
const floorDir = process.env.KESTRIVAL_FLOOR_DIR;
const browsers = (process.env.KESTRIVAL_BROWSERS || "chromium firefox").split(/\s+/).filter(Boolean);
const modes = (process.env.KESTRIVAL_MODES || "default unthrottled").split(/\s+/).filter(Boolean);
const firefoxPath = process.env.KESTRIVAL_FIREFOX || "/usr/bin/firefox-esr";
const ticksPerSecond = 100; // USER_HZ on Linux

// CPU ticks of a process and all its descendants.
function treeTicks(rootPid) {
  const children = new Map();
  const ticks = new Map();
  for (const name of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    let stat;
    try { stat = fs.readFileSync(`/proc/${name}/stat`, "utf8"); } catch (e) { continue; }
    const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
    const ppid = Number(fields[1]);
    ticks.set(Number(name), Number(fields[11]) + Number(fields[12]));
    if (!children.has(ppid)) children.set(ppid, []);
    children.get(ppid).push(Number(name));
  }
  let total = 0;
  const stack = [rootPid];
  while (stack.length) {
    const pid = stack.pop();
    total += ticks.get(pid) || 0;
    stack.push(...(children.get(pid) || []));
  }
  return total;
}

// Firefox ESR over WebDriver BiDi, headless, with a profile and a home of its
// own; unthrottled, it hands out animation frames as fast as the page takes
// them.
async function launchFirefox(mode) {
  if (!fs.existsSync(firefoxPath)) {
    throw new Error(`no Firefox at ${firefoxPath} (scripts/setup-deps web)`);
  }
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "kestrival-firefox-"));
  const profile = path.join(scratch, "profile");
  fs.mkdirSync(profile);
  const browser = await puppeteer.launch({
    browser: "firefox",
    executablePath: firefoxPath,
    headless: true,
    userDataDir: profile,
    args: ["--width=1000", "--height=800"],
    env: { ...process.env, HOME: scratch, MOZ_HEADLESS: "1" },
    extraPrefsFirefox: mode === "unthrottled" ? { "layout.frame_rate": 0 } : {},
    protocolTimeout: 60000,
  });
  const pid = browser.process().pid;
  return {
    browser,
    pid,
    async close() {
      await Promise.race([browser.close().catch(() => {}), h.sleep(5000)]);
      try { process.kill(pid, "SIGKILL"); } catch (e) { /* already gone */ }
      fs.rmSync(scratch, { recursive: true, force: true });
    },
  };
}

function launch(browserName, mode) {
  return browserName === "firefox" ? launchFirefox(mode) : h.launch(mode);
}

// Runs body with the game's page and the floor's page served and a browser.
async function withPages(browserName, mode, body) {
  const game = await h.serve(h.webDir);
  const floor = await h.serve(floorDir);
  let started = null;
  try {
    started = await launch(browserName, mode);
    await body({ browser: started.browser, pid: started.pid, gameUrl: game.url, floorUrl: floor.url });
  } finally {
    if (started) await started.close();
    await game.close();
    await floor.close();
  }
}

async function measure(page, pid, ms) {
  const before = treeTicks(pid), t0 = Date.now();
  const r = await h.rates(page, ms);
  const cpu = (treeTicks(pid) - before) / ticksPerSecond / ((Date.now() - t0) / 1000);
  return { cpu, steps: r.steps, frames: r.frames };
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// The floor page for `seconds`, in the browser the game then runs in.
async function measureFloor(browser, pid, url) {
  const { page } = await h.openGame(browser, url, { waitForStart: false });
  await h.waitFor("the floor's first frames", () => page.evaluate(() => window.__k.presents.length > 10), 20000);
  await h.sleep(1000);
  const floor = await measure(page, pid, seconds * 1000);
  await page.close();
  return floor;
}

async function oneRun(browserName, mode) {
  let out = {};
  await withPages(browserName, mode, async ({ browser, pid, gameUrl, floorUrl }) => {
    const floor = await measureFloor(browser, pid, floorUrl);
    const firstFrames = [];
    for (let i = 0; i < 3; i++) {
      const { page } = await h.openGame(browser, gameUrl);
      firstFrames.push(await page.evaluate(() => window.__k.presents[0]));
      await page.close();
    }
    const { page } = await h.openGame(browser, gameUrl);
    await h.sleep(1000);
    const title = await measure(page, pid, seconds * 1000);
    let field = null;
    while (!field) {
      if ((await h.screen(page)) !== "field") {
        await h.clickGame(page, 350, 420);
        await h.waitForScreen(page, "field", 3000);
        await h.sleep(1000);
      }
      const m = await measure(page, pid, seconds * 1000);
      if ((await h.screen(page)) === "field") field = m;
      else break; // hit out meanwhile: game over comes next anyway
    }
    if ((await h.screen(page)) === "field") {
      await page.keyboard.press("h");
      await playToTheEnd(page, 180000);
    }
    await h.sleep(1000);
    const ending = await measure(page, pid, seconds * 1000);
    out = { firstFrame: median(firstFrames), floor, title, field, ending };
  });
  return out;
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
  for (const browserName of browsers) {
    for (const mode of modes) {
      const results = [];
      for (let i = 0; i < runs; i++) {
        const r = await oneRun(browserName, mode);
        results.push(r);
        const ratio = (s) => (r[s] && r.floor.cpu > 0 ? fmt(r[s].cpu / r.floor.cpu, 2) : "n/a");
        console.log(`  ${browserName} ${mode} run ${i + 1}: floor ${fmt(r.floor.cpu * 100)}%, ` +
                    `title ${ratio("title")}x, field ${ratio("field")}x, game over ${ratio("ending")}x`);
      }
      const pick = (f) => median(results.map(f).filter((x) => x !== null && x !== undefined));
      console.log(`${browserName} ${mode}, medians of ${runs} runs, ${seconds} s per screen:`);
      console.log(`  navigation to first frame: ${fmt(pick((r) => r.firstFrame), 0)} ms`);
      for (const screen of ["floor", "title", "field", "ending"]) {
        const cpu = pick((r) => r[screen] && r[screen].cpu * 100);
        const steps = pick((r) => r[screen] && r[screen].steps);
        const frames = pick((r) => r[screen] && r[screen].frames);
        // The median of each run's screen against that run's floor.
        const ratio = screen === "floor" ? "" :
          `, ${fmt(pick((r) => r[screen] && r.floor.cpu > 0 ? r[screen].cpu / r.floor.cpu : undefined), 2)}x the floor`;
        console.log(`  ${screen}: ${fmt(cpu)}% of a core${ratio}, ${fmt(steps, 2)} passes/s, ` +
                    `${fmt(frames)} animation frames/s`);
      }
    }
  }
}

// No time limit of the tests' runner: a full measurement takes many minutes.
main().catch((error) => {
  console.log(`FAIL ${error && error.stack || error}`);
  process.exitCode = 1;
});
