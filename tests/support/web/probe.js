// The page probe: a script put in the page before the game's own, which
// counts the game's presents and the animation frames the browser gives,
// and keeps the game's own frame times; and the readings of those records
// from node. game-page.js installs it in every page it opens; the timed
// tests (tests/web/speed.test.js, player.test.js) and bench/measure-web.js
// read it. The screens are read by screens.js, which shares its window.__k.
"use strict";

// Installed in the page before its own script: counts the game's presents
// (SDL puts each finished frame on the canvas with one putImageData), with
// onPresent(context) called after each when a reader set one, and the
// browser's animation frames. Nothing of the game is changed.
//
// It also keeps the game's own frame times: every animation frame the game
// asks for is run through a wrapper that notes the first clock reading the
// game takes in it (the frame gate's: the loop's first act is to read the
// counter, through performance.now) and how many presents the frame made.
// Those are the times the gate decided on, so its decisions can be checked
// against them exactly (step-rate.js, gateMismatches).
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
             times, given, origin: performance.timeOrigin };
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

module.exports = { pageProbe, rates, gameFrames };
