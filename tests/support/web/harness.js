// What the browser tests share, in one name: each part lives in a file of
// its own beside this one, and this index only gathers them for the tests
// of tests/web/ and bench/measure-web.js.
//
//   server.js     the static server for the page's folder on 127.0.0.1
//   browsers.js   Chromium or Firefox ESR started headless, a fresh profile each
//   game-page.js  the page served and opened with the probe and screen reading
//   probe.js      the page probe: presents, animation frames, the game's frames
//   screens.js    which screen shows, read from the canvas; clicks on the game
//   cpu-wait.js   how long the page's processes waited for a CPU in a window
//   step-rate.js  the step-rate reading's gate replay and verdict
//   runner.js     checks, skips and the watchdog
//   wait.js       sleep and waitFor
//
// Not gathered here: road.js, the road through a game to its end, which the
// tests that play one to the end require by itself.
"use strict";

const { types, serve } = require("./server");
const { browsers, browserName, launch } = require("./browsers");
const { webDir, openGame, withBrowser } = require("./game-page");
const { rates, gameFrames } = require("./probe");
const { screen, waitForScreen, gamePoint, clickGame } = require("./screens");
const { cpuWindow, notStarved, CPU_WAIT_LIMIT } = require("./cpu-wait");
const { frameRate, gateMismatches, rateVerdict } = require("./step-rate");
const { check, near, main } = require("./runner");
const { sleep, waitFor } = require("./wait");

module.exports = {
  types, serve, launch, openGame, screen, waitFor, waitForScreen, gamePoint, clickGame, rates,
  sleep, check, near, withBrowser, main, webDir, browsers, browserName,
  gameFrames, gateMismatches, cpuWindow, notStarved, frameRate, rateVerdict, CPU_WAIT_LIMIT,
};
