// A tiny test runner for the browser tests of tests/web/: each check prints
// one line, and the process fails if any did; a check that the machine
// kept from counting (cpu-wait.js, step-rate.js) ends the test as skipped,
// CTest's SKIP_RETURN_CODE 77, with its reason, unless another check failed.
// main() runs the test under a watchdog.
"use strict";

let failures = 0;
let skipped = null;

function check(name, ok, detail = "") {
  console.log(`${ok ? "ok  " : "FAIL"} ${name}${detail ? ": " + detail : ""}`);
  if (!ok) failures++;
  return ok;
}

function near(value, want, fraction) {
  return Math.abs(value - want) <= want * fraction;
}

// Ends the test as skipped with `reason` (a line starting "skipped: "),
// unless a check fails; the first reason given is the one printed.
function skipUnlessFailed(reason) {
  skipped = skipped || reason;
}

function finish() {
  if (!failures && skipped) {
    console.log(skipped);
    process.exitCode = 77;
    return;
  }
  console.log(failures ? `${failures} check(s) failed` : "all checks passed");
  process.exitCode = failures ? 1 : 0;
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

module.exports = { check, near, skipUnlessFailed, main };
