// How long the browser's processes that a frame of the page waits for
// waited for a CPU in a window of a timed test, and whether the machine so
// kept the page off the CPU that a check cannot count. Used by the timed
// tests (tests/web/speed.test.js, player.test.js), which hand its figures
// to the step-rate verdict (step-rate.js).
"use strict";

const fs = require("fs");
const { skipUnlessFailed } = require("./runner");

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
