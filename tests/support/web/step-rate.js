// The timed tests' calls into the one step-rate reading
// (tests/support/StepRate.cpp, the build's KESTRIVAL_STEP_RATE): the frame
// gate's decisions replayed on the frames the probe recorded, and the
// verdict on the steps a second of a window with the frame path's waits
// sampled in it (cpu-wait.js). Used by tests/web/speed.test.js and player.test.js.
//
// Environment: KESTRIVAL_STEP_RATE, KESTRIVAL_FRAME_RATE (both set by the
// build).
"use strict";

const childProcess = require("child_process");
const fs = require("fs");
const { check, skipUnlessFailed } = require("./runner");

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

// Runs the step-rate reading on `input` and gives its status and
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

// The verdict on the steps a second of one or more windows (each { times,
// given, origin }: the present times and the animation frames the browser
// gave the game, ms on the page's clock, and that clock's origin) read as
// one, with the frame path's waits sampled meanwhile (cpu: a window's end()
// figures), placed beside each window's presents: the step-rate reading's
// (tests/support/StepRate.cpp, the rules there). A pass is a check passed,
// a fail a check failed, and what the machine explains skips the test with
// the figures, unless another check failed.
function rateVerdict(name, windows, cpu, { tolerance = 0.01 } = {}) {
  // The frame path's waits on the page's clock, beside each window's presents.
  for (const w of windows) {
    if (typeof w.origin !== "number") throw new Error(`${name}: a window without its page's clock origin`);
  }
  const input = windows.map((w) => ["window", ...w.times.map((t) => `present ${t}`),
                                     ...w.given.map((t) => `frame ${t}`),
                                     ...cpu.samples.map(([at, ns]) => `wait ${at - w.origin} ${ns}`)]
    .join("\n")).join("\n");
  const { status, figures } = stepRateReading(
    ["page", String(frameRate()), String(tolerance), String(cpu.stolenMs)], input);
  const detail = `${figures.detail}; ${cpu.line}`;
  if (status === 77) {
    console.log(`skip ${name}: ${figures.heading}: ${detail}`);
    skipUnlessFailed(`skipped: ${figures.heading} in ${name}: ${detail}`);
    return true;
  }
  return check(`${name}: ${figures.heading}`, status === 0, detail);
}

module.exports = { frameRate, gateMismatches, rateVerdict };
