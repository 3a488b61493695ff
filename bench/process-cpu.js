// The CPU a browser spends, all its processes together, read from /proc.
"use strict";

const fs = require("fs");

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// CPU ticks of a process and each of its descendants, by process id.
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
  const tree = new Map();
  const stack = [rootPid];
  while (stack.length) {
    const pid = stack.pop();
    if (ticks.has(pid)) tree.set(pid, ticks.get(pid));
    stack.push(...(children.get(pid) || []));
  }
  return tree;
}

// The ticks the tree spent from `before` on: of the processes still there,
// and all of those started since. A process that ended meanwhile (the
// renderer of a page closed just before) takes its ticks with it and counts
// for nothing, rather than against the rest.
function ticksSince(before, after) {
  let total = 0;
  for (const [pid, t] of after) total += t - (before.get(pid) || 0);
  return total;
}

// Waits until no process of the browser has ended or started for a second,
// so a closed page's processes are gone before the next window.
async function settle(pid) {
  let last = [...treeTicks(pid).keys()].join();
  for (let quiet = 0, tries = 0; quiet < 4 && tries < 40; tries++) {
    await sleep(250);
    const now = [...treeTicks(pid).keys()].join();
    quiet = now === last ? quiet + 1 : 0;
    last = now;
  }
}

module.exports = { treeTicks, ticksSince, settle };
