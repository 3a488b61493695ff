// How long the browser's processes that a frame of the page passes through
// waited for a CPU in a window of a timed test (the frame path's threads
// sampled every 2 ms, for the step-rate verdict to place in the present
// gaps), and whether the machine so kept the page off the CPU that a check
// cannot count. Used by the timed tests (tests/web/speed.test.js,
// player.test.js), which hand its figures to the step-rate verdict
// (step-rate.js).
"use strict";

const fs = require("fs");
const { skipUnlessFailed } = require("./runner");

// How long the processes a frame of the page passes through waited for a
// CPU: the browser's renderers (where the page's script, and so the game,
// runs) and the processes that draw the page (the browser's own, which in
// Firefox composites it, and Chromium's GPU process). Linux keeps the
// run-queue delay of each thread, the second field of
// /proc/PID/task/TID/schedstat; of each process the main thread and the
// most delayed other thread are read over a window, for the log, and the
// threads of the frame path are sampled (framePathFiles).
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

// The threads a frame of the page passes through, whose waits in a stall's
// or hitch's gap the step-rate reading counts: each renderer's main thread
// (where the game steps, draws and presents) and the compositor threads
// that turn its canvas into the browser's frame (Chromium's renderer
// compositor, its GPU process's main and display-compositor threads;
// Firefox's compositor and its renderer). The browser gives no way to tell
// when one of them held a frame, so their waits count only in the gaps
// that could cost what they are held to, as the desktop's do.
const FRAME_PATH_THREADS = new Set(["Compositor", "CrGpuMain", "VizCompositorTh", "Renderer"]);
function threadName(pid, tid) {
  try {
    return fs.readFileSync(`/proc/${pid}/task/${tid}/comm`, "utf8").trim();
  } catch (e) { return ""; }
}
function framePathFiles(renderers, drawing) {
  const files = [];
  for (const pid of [...renderers, ...drawing]) {
    let tids = [];
    try { tids = fs.readdirSync(`/proc/${pid}/task`).map(Number); } catch (e) { continue; }
    for (const tid of tids) {
      if ((renderers.includes(pid) && tid === pid) || FRAME_PATH_THREADS.has(threadName(pid, tid))) {
        files.push({ name: `${threadName(pid, tid)} (${tid})`, file: `/proc/${pid}/task/${tid}/schedstat` });
      }
    }
  }
  return files;
}
function delayOf(file) {
  try { return Number(fs.readFileSync(file, "utf8").split(" ")[1]); } catch (e) { return null; }
}
// The time the host of a virtual machine took from one CPU so far, on
// average (the steal field of /proc/stat), in ms.
function stolenMs() {
  const stat = fs.readFileSync("/proc/stat", "utf8").split("\n");
  const cpus = stat.filter((line) => /^cpu[0-9]+ /.test(line)).length || 1;
  const steal = Number((stat[0].split(/ +/)[8]) || 0);
  return steal * 1000 / 100 / cpus;
}

// A window of a timed test: start() before, end() after; end() gives the
// largest share of the window a renderer's main thread waited for a CPU
// (share), the frame path's waits sampled every 2 ms (samples: [epoch ms,
// ns so far], for the step-rate reading), the host's time (stolenMs), and
// their figures as a line: each process's main and most delayed other
// thread over the window, and each frame-path thread's.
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
  const path = framePathFiles(renderers, drawingPids(browserPid));
  const firstDelays = path.map((t) => delayOf(t.file));
  const samples = [];
  const sample = () => {
    const total = path.reduce((sum, t) => sum + (delayOf(t.file) || 0), 0);
    samples.push([performance.timeOrigin + performance.now(), total]);
  };
  sample();
  const sampler = setInterval(sample, 2);
  const stolenFrom = stolenMs();
  const start = process.hrtime.bigint();
  return {
    end() {
      clearInterval(sampler);
      sample();
      const seconds = Number(process.hrtime.bigint() - start) / 1e9;
      const to = threadDelays(pids);
      let worst = 0, worstPid = renderers[0];
      const each = [];
      for (const [pid, threads] of to) {
        const before = from.get(pid) || new Map();
        const main = (threads.get(pid) || 0) - (before.get(pid) || 0);
        let helper = 0;
        for (const [tid, delay] of threads) {
          if (tid !== pid) helper = Math.max(helper, delay - (before.get(tid) || 0));
        }
        each.push(`${pid}: ${(main / 1e6).toFixed(1)} + ${(helper / 1e6).toFixed(1)} ms`);
        if (renderers.includes(pid) && main >= worst) {
          worst = main;
          worstPid = pid;
        }
      }
      const onPath = path.map((t, i) => `${t.name} ${(((delayOf(t.file) || 0) - (firstDelays[i] || 0)) / 1e6).toFixed(1)} ms`);
      const share = worst / 1e7 / seconds;
      return { share, seconds, samples, stolenMs: stolenMs() - stolenFrom,
               line: `the renderer (pid ${worstPid}) waited ${(worst / 1e6).toFixed(1)} ms for ` +
                     `a CPU in ${seconds.toFixed(2)} s (${share.toFixed(2)}%); each process's ` +
                     `main and most delayed other thread over the window: ${each.join(", ")}; ` +
                     `the frame path's threads: ${onPath.join(", ") || "none found"}` };
    },
  };
}

// Whether the machine kept the renderer off the CPU in a window, by the
// share alone: for checks that are not a step rate (how many animation
// frames a mode gives). Then the check is left out and the test ends as
// skipped (CTest's SKIP_RETURN_CODE 77) with the reason, unless another
// check failed. Takes a window's end() figures; returns true when the
// window counts.
function notStarved(cpu, what) {
  if (cpu.share > CPU_WAIT_LIMIT) {
    console.log(`     ${what}: ${cpu.line}, more than the ${CPU_WAIT_LIMIT}% allowed`);
    skipUnlessFailed(`skipped: the machine kept the game off the CPU during ${what}: ${cpu.line}`);
    return false;
  }
  console.log(`     ${what}: ${cpu.line}`);
  return true;
}

module.exports = { cpuWindow, notStarved, CPU_WAIT_LIMIT };
