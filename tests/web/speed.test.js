// Play keeps its speed in the browser's (KESTRIVAL_BROWSER) frame mode given
// as the argument (default, or unthrottled: animation frames as fast as the
// page takes them). The game's frames are timed on the page's own clock
// (the probe of harness.js keeps each frame's reading and its presents):
// - exactly: every frame ran a pass if and only if the frame gate's
//   schedule had one due at that frame's reading;
// - bounded by what the browser gave: the field never takes more than 60
//   steps a second, and no fewer than 60 (within 1%) or the animation
//   frames the browser gave, whichever is fewer.
// When the machine kept the renderer off the CPU for more than a few
// percent of a window, that window's rates are not checked and the test is
// skipped with the figures, unless the gate's decisions were wrong: those
// do not depend on the machine.
"use strict";

const h = require("../support/harness");

const mode = process.argv[2] || "default";

h.main(async () => {
  await h.withBrowser({ mode }, async ({ browser, url, pid }) => {
    const { page, log } = await h.openGame(browser, url);
    await h.sleep(500);
    let cpu = h.cpuWindow(pid);
    const title = await h.rates(page, 3000);
    if (h.notStarved(cpu, `${mode}: 3 s of the title screen`)) {
      h.check(`${mode}: the title screen draws at most 60 frames a second`,
              title.steps <= 60 * 1.01 && title.steps >= Math.min(60, title.frames) * 0.99,
              `${title.steps.toFixed(2)} passes/s, ${title.frames.toFixed(1)} animation frames/s`);
    }

    // Steps on the field: one pass, so one present, per step. A window
    // counts if the field showed at both ends (three hits could end the
    // game meanwhile; then a new game goes on).
    const windows = [];
    for (let tries = 0; windows.length < 3 && tries < 6; tries++) {
      if ((await h.screen(page)) !== "field") {
        if ((await h.screen(page)) === "gameover") {
          await page.keyboard.press("Escape");
          await page.waitForSelector("#notice button", { visible: true });
          await page.click("#notice button");
          await h.waitForScreen(page, "title", 10000);
        }
        await h.clickGame(page, 350, 420);
        await h.waitForScreen(page, "field", 3000);
        await h.sleep(300);
      }
      cpu = h.cpuWindow(pid);
      const r = await h.rates(page, 4000);
      const counts = h.notStarved(cpu, `${mode}: 4 s of the field`);
      if ((await h.screen(page)) !== "field") continue;
      windows.push({ ...r, counts });
    }
    if (!h.check(`${mode}: three windows of 4 s on the field`, windows.length === 3,
                 `${windows.length} in six tries`)) {
      return;
    }

    // Frame by frame, exact whatever the machine did.
    const frames = await h.gameFrames(page);
    const mismatches = h.gateMismatches(frames);
    h.check(`${mode}: the gate's decisions match the frame times the page recorded`,
            frames.length > 0 && mismatches.length === 0,
            `${frames.length} frames, ${mismatches.length} not as the schedule has it` +
            (mismatches.length ? `: ${mismatches.slice(0, 5).join("; ")}` : ""));

    const timed = windows.filter((w) => w.counts);
    if (timed.length < windows.length) {
      console.log(`     ${windows.length - timed.length} of the windows on the field were starved: ` +
                  "their rates are not checked");
    }
    const each = timed.map((w) => `${w.steps.toFixed(2)} at ${w.frames.toFixed(1)}`).join(", ");
    const fastest = Math.max(0, ...timed.map((w) => w.steps));
    if (timed.length > 0) {
      h.check(`${mode}: the field takes at most 60 steps a second (within 1%)`,
              fastest <= 60 * 1.01, `steps/s at animation frames/s in windows of 4 s: ${each}`);
      const short = timed.filter((w) => w.steps < Math.min(60, w.frames) * 0.99);
      h.check(`${mode}: the field takes 60 steps a second within 1%, or one per animation ` +
              `frame where the browser gave fewer`, short.length === 0, each);
    }
    if (mode === "unthrottled" && timed.length > 0) {
      // Else the mode would not show the gate at work.
      const least = Math.min(...timed.map((w) => w.frames));
      h.check("unthrottled: animation frames come far more often than steps", least > 72,
              `${least.toFixed(1)} frames/s`);
    }
    h.check(`${mode}: no console errors or warnings`, log.problems.length === 0,
            log.problems.join(" | "));
  });
});
