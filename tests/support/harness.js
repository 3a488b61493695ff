// What the browser tests share: a static server for the page's folder on
// 127.0.0.1, Debian's Chromium or Firefox ESR started headless with a fresh
// profile, the page's console watched, and readings of the game's canvas.
//
// Environment: KESTRIVAL_WEB_DIR (the folder scripts/build-web makes),
// KESTRIVAL_BROWSER (chromium, the default, or firefox), KESTRIVAL_CHROMIUM
// (default /usr/bin/chromium), KESTRIVAL_FIREFOX (default
// /usr/bin/firefox-esr), KESTRIVAL_NODE_MODULES (where npm put
// puppeteer-core).
"use strict";

const childProcess = require("child_process");
const fs = require("fs");
const http = require("http");
const os = require("os");
const path = require("path");

const modules = process.env.KESTRIVAL_NODE_MODULES || path.join(__dirname, "node_modules");
const puppeteer = require(path.join(modules, "puppeteer-core"));

const webDir = process.env.KESTRIVAL_WEB_DIR;
const browserName = process.env.KESTRIVAL_BROWSER || "chromium";

const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".png": "image/png",
  ".webmanifest": "application/manifest+json",
};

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
  return new Promise((resolve, reject) => {
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      resolve(Object.assign(served, {
        url: `http://127.0.0.1:${port}/`,
        close: () => new Promise((done) => { server.closeAllConnections(); server.close(done); }),
      }));
    });
  });
}

// Firefox takes a proxy for everything but the loopback, one that answers
// nothing: its own background fetches (settings, push, captive portal
// checks) then end at once, on this machine, without a name lookup.
const firefoxOffline = {
  "network.proxy.type": 1,
  "network.proxy.http": "127.0.0.1",
  "network.proxy.http_port": 9,
  "network.proxy.ssl": "127.0.0.1",
  "network.proxy.ssl_port": 9,
  "network.proxy.no_proxies_on": "",
  "network.dns.disablePrefetch": true,
  "network.trr.mode": 5,
  "network.captive-portal-service.enabled": false,
  "network.connectivity-service.enabled": false,
  "dom.push.connection.enabled": false,
};

// The browsers, each in its two frame modes: the display's rate, and
// animation frames as fast as the page takes them.
const browsers = {
  chromium: {
    executable: process.env.KESTRIVAL_CHROMIUM || "/usr/bin/chromium",
    package: "chromium",
    modes: {
      default: [],
      unthrottled: ["--disable-frame-rate-limit", "--disable-gpu-vsync"],
    },
    options(mode, scratch) {
      const args = [
        "--disable-gpu", "--no-first-run", "--disable-background-networking",
        "--disable-component-update", "--disable-sync", "--disable-quic",
        ...this.modes[mode],
      ];
      // Chromium's sandbox refuses to run as root, and only there is it left off.
      if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
      return { userDataDir: scratch, args };
    },
  },
  firefox: {
    executable: process.env.KESTRIVAL_FIREFOX || "/usr/bin/firefox-esr",
    package: "firefox-esr",
    modes: {
      default: {},
      // Thousands of animation frames a second.
      unthrottled: { "layout.frame_rate": 0 },
    },
    options(mode, scratch) {
      // Firefox writes beside its profile in HOME (~/.mozilla, ~/.cache,
      // ~/Downloads): a home of its own keeps the user's untouched.
      const home = path.join(scratch, "home");
      const profile = path.join(scratch, "profile");
      fs.mkdirSync(home);
      fs.mkdirSync(profile);
      return {
        browser: "firefox",
        userDataDir: profile,
        args: ["--width=1000", "--height=800"],
        extraPrefsFirefox: { ...firefoxOffline, ...this.modes[mode] },
        env: {
          ...process.env, HOME: home, MOZ_HEADLESS: "1",
          XDG_CONFIG_HOME: path.join(home, ".config"), XDG_CACHE_HOME: path.join(home, ".cache"),
          XDG_DATA_HOME: path.join(home, ".local", "share"),
        },
      };
    },
  },
};

// Browsers still running when the process ends early (the watchdog) are
// ended and their scratch folders removed all the same.
const running = new Set();
function endProcessGroup(pid) {
  // puppeteer starts the browser as the leader of a process group of its
  // own; the group holds its helper processes.
  try { process.kill(-pid, "SIGKILL"); } catch (e) {
    try { process.kill(pid, "SIGKILL"); } catch (e2) { /* already gone */ }
  }
}
function processGroupAlive(pid) {
  try { process.kill(-pid, 0); return true; } catch (e) { return e.code === "EPERM"; }
}
process.on("exit", () => {
  for (const { pid, scratch } of running) {
    endProcessGroup(pid);
    fs.rmSync(scratch, { recursive: true, force: true });
  }
});

// Starts a browser by name (default: KESTRIVAL_BROWSER's) in a frame mode,
// with everything it writes in a scratch folder that close() removes.
async function launch(mode = "default", name = browserName) {
  const kind = browsers[name];
  if (!kind) throw new Error(`no browser named ${name} (${Object.keys(browsers).join(" or ")})`);
  if (!(mode in kind.modes)) throw new Error(`${name} has no frame mode ${mode}`);
  if (!fs.existsSync(kind.executable)) {
    throw new Error(`no ${name} at ${kind.executable} (apt-get install ${kind.package})`);
  }
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), `kestrival-${name}-`));
  let browser;
  try {
    browser = await puppeteer.launch({
      executablePath: kind.executable,
      headless: true, // Chromium: --headless=new
      protocolTimeout: 60000,
      ...kind.options(mode, scratch),
    });
  } catch (error) {
    fs.rmSync(scratch, { recursive: true, force: true });
    throw error;
  }
  const pid = browser.process().pid;
  const entry = { pid, scratch };
  running.add(entry);
  return {
    browser,
    pid,
    name,
    async close() {
      await Promise.race([browser.close().catch(() => {}), sleep(5000)]);
      endProcessGroup(pid);
      // The folder goes once no process of the group can write to it.
      await waitFor(`the ${name} processes to end`, () => !processGroupAlive(pid), 5000);
      running.delete(entry);
      fs.rmSync(scratch, { recursive: true, force: true });
    },
  };
}

function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

// Installed in the page before its own script: counts the game's presents
// (SDL puts each finished frame on the canvas with one putImageData) and
// offers readings of the canvas. Nothing of the game is changed.
//
// It also keeps the game's own frame times: every animation frame the game
// asks for is run through a wrapper that notes the first clock reading the
// game takes in it (the frame gate's: the loop's first act is to read the
// counter, through performance.now) and how many presents the frame made.
// Those are the times the gate decided on, so its decisions can be checked
// against them exactly (gateMismatches).
function pageProbe() {
  // Every animation frame the game got: its clock reading, its presents and
  // its loop. Unthrottled, a browser gives tens of thousands a second, and an
  // array a frame made Firefox stop the page for a garbage collection of
  // 100 ms and more a few windows in: the record keeps plain numbers in
  // blocks instead, which the collector need not walk.
  function frameRecord() {
    const blockFrames = 1 << 16;
    const blocks = [];
    let block = null;
    let used = blockFrames;
    const each = (visit) => {
      blocks.forEach((b, i) => {
        const count = i === blocks.length - 1 ? used : blockFrames;
        for (let f = 0; f < count; f++) visit(b[3 * f], b[3 * f + 1], b[3 * f + 2]);
      });
    };
    return {
      push(at, presents, loop) {
        if (used === blockFrames) {
          block = new Float64Array(3 * blockFrames);
          blocks.push(block);
          used = 0;
        }
        block[3 * used] = at;
        block[3 * used + 1] = presents;
        block[3 * used + 2] = loop;
        used++;
      },
      // The clock readings of the frames from `from` to `to`, in order.
      between(from, to) {
        const times = [];
        each((at) => { if (at >= from && at <= to) times.push(at); });
        return times;
      },
      // Every frame's three numbers, one frame after the other.
      flat() {
        const numbers = [];
        each((at, presents, loop) => numbers.push(at, presents, loop));
        return numbers;
      },
    };
  }
  const k = (window.__k = { presents: [], frames: 0, lastFrame: null, longestGap: 0,
                            gameFrames: frameRecord(), loops: new WeakMap(), loopCount: 0 });
  const realNow = performance.now.bind(performance);
  let reading = null;
  performance.now = () => {
    const t = realNow();
    if (reading && reading.at === null) reading.at = t;
    return t;
  };
  const realRequest = window.requestAnimationFrame.bind(window);
  // Frames the probe asks for itself stay as they are.
  const own = new WeakSet();
  window.requestAnimationFrame = (callback) => {
    if (own.has(callback)) return realRequest(callback);
    // One loop function per start of the game: each has a gate of its own.
    if (!k.loops.has(callback)) k.loops.set(callback, ++k.loopCount);
    const loop = k.loops.get(callback);
    return realRequest((stamp) => {
      reading = { at: null };
      const before = k.presents.length;
      try {
        callback(stamp);
      } finally {
        if (reading.at !== null) k.gameFrames.push(reading.at, k.presents.length - before, loop);
        reading = null;
      }
    });
  };
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...a) {
    put.apply(this, a);
    k.presents.push(realNow());
    if (k.onPresent) k.onPresent(this);
  };
  // The longest wait between two animation frames since rates() last reset
  // it: kept as it goes, since some modes give thousands of frames a second.
  const countFrames = () => {
    const now = realNow();
    k.frames++;
    if (k.lastFrame !== null) k.longestGap = Math.max(k.longestGap, now - k.lastFrame);
    k.lastFrame = now;
    realRequest(countFrames);
  };
  own.add(countFrames);
  realRequest(countFrames);

  const isRed = (d, i) => d[i] === 255 && d[i + 1] === 0 && d[i + 2] === 0;
  const isBlack = (d, i) => d[i] < 8 && d[i + 1] < 8 && d[i + 2] < 8;
  const isWhite = (d, i) => d[i] === 255 && d[i + 1] === 255 && d[i + 2] === 255;
  k.canvas = () => document.getElementById("canvas");
  // Read through a copy, so the game's own canvas is never read back (which
  // Chromium would warn about).
  const copy = document.createElement("canvas");
  const copyContext = copy.getContext("2d", { willReadFrequently: true });
  k.read = (x, y, w, h) => {
    const c = k.canvas();
    if (!c || c.hidden || !c.width || !c.height) return null;
    if (copy.width !== c.width || copy.height !== c.height) {
      copy.width = c.width;
      copy.height = c.height;
    }
    copyContext.drawImage(c, 0, 0);
    return copyContext.getImageData(x, y, w, h);
  };
  k.image = () => k.read(0, 0, 700, 500);
  // Pixels of a kind in a rectangle.
  k.count = (img, kind, x0, y0, w, h) => {
    const test = { red: isRed, white: isWhite, black: isBlack,
                   lit: (d, i) => !isBlack(d, i) }[kind];
    let n = 0;
    for (let y = y0; y < y0 + h; y++) {
      for (let x = x0; x < x0 + w; x++) {
        if (test(img.data, (y * img.width + x) * 4)) n++;
      }
    }
    return n;
  };
  // Which screen shows, read as a player would: the title is black with the
  // logo; the field is the meadow with the black health box; game over is
  // black with red text.
  k.screen = (img = k.image()) => {
    if (!img) return "none";
    const bottomLit = k.count(img, "lit", 0, 440, 700, 60);
    if (bottomLit > 30000) return k.count(img, "black", 0, 0, 105, 40) > 2000 ? "field" : "other";
    if (k.count(img, "lit", 235, 100, 230, 125) > 3000) return "title";
    if (k.count(img, "red", 240, 190, 220, 50) > 200) return "gameover";
    return "other";
  };
  k.hearts = (img = k.image()) => {
    let n = 0;
    for (let i = 0; i < 3; i++) if (k.count(img, "lit", 30 * i + 10, 10, 24, 24) > 100) n++;
    return n;
  };
  // The red outlines (H): groups of touching red pixels, as boxes.
  k.outlines = (img = k.image()) => {
    const { width: w, height: h, data: d } = img;
    const seen = new Uint8Array(w * h);
    const boxes = [];
    for (let p = 0; p < w * h; p++) {
      if (seen[p] || !isRed(d, p * 4)) continue;
      const stack = [p];
      seen[p] = 1;
      let x0 = w, y0 = h, x1 = -1, y1 = -1;
      while (stack.length) {
        const q = stack.pop();
        const x = q % w, y = (q - x) / w;
        x0 = Math.min(x0, x); x1 = Math.max(x1, x); y0 = Math.min(y0, y); y1 = Math.max(y1, y);
        for (const [nx, ny] of [[x + 1, y], [x - 1, y], [x, y + 1], [x, y - 1]]) {
          if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
          const r = ny * w + nx;
          if (!seen[r] && isRed(d, r * 4)) { seen[r] = 1; stack.push(r); }
        }
      }
      boxes.push({ x: x0, y: y0, w: x1 - x0 + 1, h: y1 - y0 + 1 });
    }
    return boxes;
  };
  // The player's outline is the only 40 x 56 box (the middle of its sprite).
  k.player = (img = k.image()) => {
    const box = k.outlines(img).find((b) => b.w === 40 && b.h === 56);
    return box ? { x: box.x - 20, y: box.y - 20 } : null;
  };
  // White pixels of a band, as "x,y" keys relative to the band's top.
  k.whitePixels = (img, x0, y0, w, h) => {
    const out = [];
    for (let y = y0; y < y0 + h; y++) {
      for (let x = x0; x < x0 + w; x++) {
        if (isWhite(img.data, (y * img.width + x) * 4)) out.push([x, y - y0]);
      }
    }
    return out;
  };
}

// Opens the page with the probe and a record of everything the console and
// the network say; resolves once the loading notice is gone. beforeGoto(page),
// if given, runs just before the page is opened (to slow its network, say).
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
  await page.evaluateOnNewDocument(pageProbe);
  if (beforeGoto) await beforeGoto(page);
  await page.goto(url, { waitUntil: "load" });
  if (waitForStart) await waitForScreen(page, "title", 20000);
  return { page, log };
}

async function screen(page) {
  return page.evaluate(() => window.__k.screen());
}

// Asks test() every everyMs until it gives something true, and gives that.
async function waitFor(what, test, timeoutMs, everyMs = 30) {
  const end = Date.now() + timeoutMs;
  let last;
  while (Date.now() < end) {
    last = await test();
    if (last) return last;
    await sleep(everyMs);
  }
  throw new Error(`timed out after ${timeoutMs} ms waiting for ${what}`);
}

async function waitForScreen(page, name, timeoutMs = 5000) {
  return waitFor(`the ${name} screen`, async () => (await screen(page)) === name, timeoutMs);
}

// Page coordinates of a point of the game.
async function gamePoint(page, x, y) {
  const r = await page.evaluate(() => {
    const b = window.__k.canvas().getBoundingClientRect();
    return { left: b.left, top: b.top };
  });
  // Mouse events come in whole pixels; the game rounds down what lies
  // between, and a centred canvas may start at half a pixel. (Whole pixels
  // sent keep the browsers alike too: over BiDi puppeteer rounds a pointer
  // at half a pixel to the nearest, Chromium's protocol passes it on and
  // Chromium rounds down.)
  return { x: Math.ceil(r.left) + x, y: Math.ceil(r.top) + y };
}

async function clickGame(page, x = 350, y = 400) {
  const p = await gamePoint(page, x, y);
  await page.mouse.click(p.x, p.y);
}

// Presents per second over the next ms milliseconds, and animation frames.
async function rates(page, ms) {
  return page.evaluate(async (ms) => {
    const k = window.__k;
    const p0 = k.presents.length, f0 = k.frames, t0 = performance.now();
    // The longest wait for an animation frame in the window: a busy machine
    // makes the browser skip some, and a pass can only run in a frame.
    k.lastFrame = null;
    k.longestGap = 0;
    await new Promise((r) => setTimeout(r, ms));
    const t1 = performance.now();
    const longestGap = k.longestGap;
    const times = k.presents.slice(p0);
    const given = k.gameFrames.between(t0, t1);
    // Over whole present intervals, so the window's edges do not count.
    const steps = times.length > 1 ? (times.length - 1) * 1000 / (times[times.length - 1] - times[0]) : 0;
    return { steps, frames: (k.frames - f0) * 1000 / (t1 - t0), presents: times.length, longestGap,
             times, given };
  }, ms);
}

// The game's frames since the page opened, as the probe kept them:
// [clock reading in ms, presents made, which start of the game].
async function gameFrames(page) {
  const numbers = await page.evaluate(() => window.__k.gameFrames.flat());
  const frames = [];
  for (let i = 0; i + 2 < numbers.length; i += 3) frames.push([numbers[i], numbers[i + 1], numbers[i + 2]]);
  return frames;
}

// The timed tests' one step-rate reading (tests/support/StepRate.cpp, the
// build's KESTRIVAL_STEP_RATE): runs it on `input` and gives its status and
// the JSON of its first line.
function stepRateReading(args, input) {
  const program = process.env.KESTRIVAL_STEP_RATE;
  if (!program || !fs.existsSync(program)) {
    throw new Error(`KESTRIVAL_STEP_RATE (${program}) names no step-rate reading (the build sets it)`);
  }
  const run = childProcess.spawnSync(program, args, { input, encoding: "utf8" });
  if (run.error || ![0, 1, 77].includes(run.status)) {
    throw new Error(`${program} ${args.join(" ")}: ${run.error || run.stderr || `status ${run.status}`}`);
  }
  return { status: run.status, figures: JSON.parse(run.stdout.split("\n")[0]) };
}

// The frames whose presents differ from what the game's own FrameGate
// decides for their clock readings, replayed by the step-rate reading, each
// start of the game with a gate of its own: { frames, mismatches, first }
// (the first few, as a line).
function gateMismatches(frames) {
  const input = frames.map(([at, presents, loop]) => `${at} ${presents} ${loop}`).join("\n");
  return stepRateReading(["gate", String(frameRate())], input).figures;
}

// How long the processes a frame of the page waits for waited for a CPU:
// the browser's renderers (where the page's script, and so the game, runs)
// and the processes that draw the page (the browser's own, which in
// Firefox composites it, and Chromium's GPU process). Linux keeps the
// run-queue delay of each thread, the second field of
// /proc/PID/task/TID/schedstat; of each process the main thread and the
// most delayed other thread are read (the compositor's and the raster
// workers are helper threads, and work side by side).
function descendants(root) {
  const children = new Map();
  for (const name of fs.readdirSync("/proc")) {
    if (!/^[0-9]+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, "utf8");
      const parent = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(name));
    } catch (e) { /* gone meanwhile */ }
  }
  const all = [];
  const walk = (pid) => (children.get(pid) || []).forEach((c) => { all.push(c); walk(c); });
  walk(root);
  return all;
}
function commandLine(pid) {
  try {
    // Chromium rewrites its command line as one string: read it as words.
    return fs.readFileSync(`/proc/${pid}/cmdline`, "utf8").split(/[\0 ]+/).filter(Boolean);
  } catch (e) { return []; }
}
function rendererPids(browserPid) {
  return descendants(browserPid).filter((pid) => {
    const args = commandLine(pid);
    return args.includes("--type=renderer") ||
           (args.includes("-contentproc") && args[args.length - 1] === "tab");
  });
}
function drawingPids(browserPid) {
  return [browserPid, ...descendants(browserPid).filter((pid) =>
    commandLine(pid).includes("--type=gpu-process") ||
    (commandLine(pid).includes("-contentproc") && commandLine(pid).slice(-1)[0] === "gpu"))];
}
// Per thread of each process: pid -> Map(tid -> delay in ns).
function threadDelays(pids) {
  const delays = new Map();
  for (const pid of pids) {
    const threads = new Map();
    try {
      for (const tid of fs.readdirSync(`/proc/${pid}/task`)) {
        try {
          threads.set(Number(tid),
                      Number(fs.readFileSync(`/proc/${pid}/task/${tid}/schedstat`, "utf8").split(" ")[1]));
        } catch (e) { /* ended meanwhile */ }
      }
      delays.set(pid, threads);
    } catch (e) { /* gone meanwhile */ }
  }
  return delays;
}

// A window of a timed test: start() before, end() after; end() gives the
// largest share of the window a renderer's main thread waited for a CPU
// (share), the sum of the waits read (waitedMs: each process's main and most
// delayed other thread), the most of one process (mostMs), and their
// figures as a line.
// Percent. The renderer's main thread wakes for every task of the page, and
// each wake-up on a virtual machine's idle CPU counts as a wait: Chromium's
// waited 3.5 to 4.2% here with the machine otherwise idle and the page at its
// passes, Firefox's less. A share over it says alone that the machine held
// the page up (tens of percent under busy loops); the step rates do not
// rest on it.
const CPU_WAIT_LIMIT = 5;
function cpuWindow(browserPid) {
  const renderers = rendererPids(browserPid);
  if (renderers.length === 0) throw new Error(`no renderer process under ${browserPid}`);
  const pids = [...renderers, ...drawingPids(browserPid)];
  const from = threadDelays(pids);
  const start = process.hrtime.bigint();
  return {
    end() {
      const seconds = Number(process.hrtime.bigint() - start) / 1e9;
      const to = threadDelays(pids);
      let worst = 0, worstPid = renderers[0], waited = 0, most = 0;
      const each = [];
      for (const [pid, threads] of to) {
        const before = from.get(pid) || new Map();
        const main = (threads.get(pid) || 0) - (before.get(pid) || 0);
        let helper = 0;
        for (const [tid, delay] of threads) {
          if (tid !== pid) helper = Math.max(helper, delay - (before.get(tid) || 0));
        }
        waited += main + helper;
        most = Math.max(most, main + helper);
        each.push(`${pid}: ${(main / 1e6).toFixed(1)} + ${(helper / 1e6).toFixed(1)} ms`);
        if (renderers.includes(pid) && main >= worst) {
          worst = main;
          worstPid = pid;
        }
      }
      const share = worst / 1e7 / seconds;
      return { share, seconds, waitedMs: waited / 1e6, mostMs: most / 1e6,
               line: `the renderer (pid ${worstPid}) waited ${(worst / 1e6).toFixed(1)} ms for ` +
                     `a CPU in ${seconds.toFixed(2)} s (${share.toFixed(2)}%); the ${to.size} ` +
                     `processes a frame waits for, main and most delayed other thread: ` +
                     `${(waited / 1e6).toFixed(1)} ms (${each.join(", ")})` };
    },
  };
}

// Whether the machine kept the renderer off the CPU in a window, by the
// share alone: for checks that are not a step rate (how many animation
// frames a mode gives). Then the check is left out and the test ends as
// skipped (CTest's SKIP_RETURN_CODE 77) with the reason, unless another
// check failed. Takes a window's end() figures; returns true when the
// window counts.
let starved = null;
function notStarved(cpu, what) {
  if (cpu.share > CPU_WAIT_LIMIT) {
    console.log(`     ${what}: ${cpu.line}, more than the ${CPU_WAIT_LIMIT}% allowed`);
    starved = starved || `skipped: the machine kept the game off the CPU during ${what}: ${cpu.line}`;
    return false;
  }
  console.log(`     ${what}: ${cpu.line}`);
  return true;
}

// The steps a second the tests hold the game to: the game's promise, which
// the build hands every timed test (tests/support/PromisedRate.cmake), never
// the rate the code under test was built with.
function frameRate() {
  const rate = Number(process.env.KESTRIVAL_FRAME_RATE);
  if (!Number.isInteger(rate) || rate <= 0) {
    throw new Error("KESTRIVAL_FRAME_RATE names no rate (the build sets it)");
  }
  return rate;
}

// The verdict on the steps a second of one or more windows (each { times,
// given }: the present times and the animation frames the browser gave the
// game, ms on the page's clock) read as one, with the waits of the processes
// a frame waits for (cpu: a window's end() figures): the step-rate reading's
// (tests/support/StepRate.cpp, the rules there). A pass is a check passed,
// a fail a check failed, and what the machine explains skips the test with
// the figures, unless another check failed.
function rateVerdict(name, windows, cpu, { tolerance = 0.01 } = {}) {
  const input = windows.map((w) => ["window", ...w.times.map((t) => `present ${t}`),
                                     ...w.given.map((t) => `frame ${t}`)].join("\n")).join("\n");
  const { status, figures } = stepRateReading(
    ["page", String(frameRate()), String(tolerance), String(cpu.waitedMs), String(cpu.mostMs)],
    input);
  const detail = `${figures.detail}; ${cpu.line}`;
  if (status === 77) {
    console.log(`skip ${name}: ${figures.heading}: ${detail}`);
    starved = starved || `skipped: ${figures.heading} in ${name}: ${detail}`;
    return true;
  }
  return check(`${name}: ${figures.heading}`, status === 0, detail);
}

// A tiny test runner: each check prints one line; the process fails if any did.
let failures = 0;
function check(name, ok, detail = "") {
  console.log(`${ok ? "ok  " : "FAIL"} ${name}${detail ? ": " + detail : ""}`);
  if (!ok) failures++;
  return ok;
}
function near(value, want, fraction) {
  return Math.abs(value - want) <= want * fraction;
}
function finish() {
  if (!failures && starved) {
    console.log(starved);
    process.exitCode = 77;
    return;
  }
  console.log(failures ? `${failures} check(s) failed` : "all checks passed");
  process.exitCode = failures ? 1 : 0;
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

function main(body) {
  const watchdog = setTimeout(() => {
    console.log("FAIL the test took longer than 240 s");
    process.exit(1);
  }, 240000);
  body().then(finish, (error) => {
    console.log(`FAIL ${error && error.stack || error}`);
    process.exitCode = 1;
  }).finally(() => clearTimeout(watchdog));
}

module.exports = {
  types, serve, launch, openGame, screen, waitFor, waitForScreen, gamePoint, clickGame, rates,
  sleep, check, near, withBrowser, main, webDir, browsers, browserName,
  gameFrames, gateMismatches, cpuWindow, notStarved, frameRate, rateVerdict, CPU_WAIT_LIMIT,
};
