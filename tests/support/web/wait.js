// Waiting, for the browser tests and bench/measure-web.js: a plain sleep,
// and a condition asked again until it holds (browsers.js waits so for a
// browser's processes to end, screens.js for a screen to show).
"use strict";

function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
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

module.exports = { sleep, waitFor };
