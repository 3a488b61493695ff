// Measures the browser build in headless Chromium as a player runs it: CPU
// of a core taken by all of the browser's processes on the playing field and
// on the game-over screen, animation frames and game steps (presents) per
// second, the time from navigation to the first frame, and the sizes of the
// files the page loads. Run through bench/measure-web, which finds the build.
"use strict";

const fs = require("fs");
const path = require("path");
const zlib = require("zlib");
const h = require("../tests/web/harness");
const { playToTheEnd } = require("../tests/web/road");

const runs = Number(process.env.KESTRIVAL_RUNS || 3);
const seconds = Number(process.env.KESTRIVAL_SECONDS || 10);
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

async function measure(page, pid, ms) {
  const before = treeTicks(pid), t0 = Date.now();
  const r = await h.rates(page, ms);
  const cpu = (treeTicks(pid) - before) / ticksPerSecond / ((Date.now() - t0) / 1000);
  return { cpu, steps: r.steps, frames: r.frames };
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function oneRun(mode) {
  let out = {};
  await h.withBrowser({ mode }, async ({ browser, url, pid }) => {
    const firstFrames = [];
    for (let i = 0; i < 3; i++) {
      const { page } = await h.openGame(browser, url);
      firstFrames.push(await page.evaluate(() => window.__k.presents[0]));
      await page.close();
    }
    const { page } = await h.openGame(browser, url);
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
    out = { firstFrame: median(firstFrames), title, field, ending };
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

  for (const mode of ["default", "unthrottled"]) {
    const results = [];
    for (let i = 0; i < runs; i++) results.push(await oneRun(mode));
    const pick = (f) => median(results.map(f).filter((x) => x !== null && x !== undefined));
    const fmt = (x, d = 1) => (x === undefined || Number.isNaN(x) ? "n/a" : x.toFixed(d));
    console.log(`Chromium ${mode}, medians of ${runs} runs, ${seconds} s per screen:`);
    console.log(`  navigation to first frame: ${fmt(pick((r) => r.firstFrame), 0)} ms`);
    for (const screen of ["title", "field", "ending"]) {
      const cpu = pick((r) => r[screen] && r[screen].cpu * 100);
      const steps = pick((r) => r[screen] && r[screen].steps);
      const frames = pick((r) => r[screen] && r[screen].frames);
      console.log(`  ${screen}: ${fmt(cpu)}% of a core, ${fmt(steps, 2)} passes/s, ` +
                  `${fmt(frames)} animation frames/s`);
    }
  }
}

h.main(main);
