// Play keeps its speed in the browser's (KESTRIVAL_BROWSER) frame mode given
// as the argument (default, or unthrottled: animation frames as fast as the
// page takes them): 60 steps a second on the field, no screen above 60
// passes.
"use strict";

const h = require("./harness");

const mode = process.argv[2] || "default";

h.main(async () => {
  await h.withBrowser({ mode }, async ({ browser, url }) => {
    const { page, log } = await h.openGame(browser, url);
    await h.sleep(500);
    const title = await h.rates(page, 3000);
    h.check(`${mode}: the title screen draws at most 60 frames a second`,
            title.steps <= 60 * 1.02 && title.steps >= 60 * 0.9,
            `${title.steps.toFixed(2)} passes/s, ${title.frames.toFixed(1)} animation frames/s`);

    // Steps on the field: one pass, so one present, per step. A window
    // counts only if the field showed at both ends (three hits could end
    // the game meanwhile; then a new game goes on) and the browser gave an
    // animation frame at least every 25 ms: when a busy machine holds the
    // frames back longer, the schedule restarts (no burst to catch up) and
    // steps are lost that no frame could have carried.
    const windows = [];
    let held = 0;
    while (windows.length < 3 && held < 8) {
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
      const r = await h.rates(page, 4000);
      if ((await h.screen(page)) !== "field") continue;
      if (r.longestGap > 25) {
        held++;
        console.log(`     (a window with frames held back for ${r.longestGap.toFixed(0)} ms: ` +
                    `${r.steps.toFixed(2)} steps/s, not counted)`);
        continue;
      }
      windows.push(r);
    }
    if (!h.check(`${mode}: three windows of 4 s in which the browser kept giving frames`,
                 windows.length === 3, `${held} windows had frames held back`)) {
      return;
    }
    const steps = windows.map((w) => w.steps).sort((a, b) => a - b)[1];
    const frames = windows.map((w) => w.frames).sort((a, b) => a - b)[1];
    h.check(`${mode}: the field takes 60 steps a second within 2%`, h.near(steps, 60, 0.02),
            `median of 3 windows of 4 s: ${steps.toFixed(2)} steps/s at ${frames.toFixed(1)} ` +
            `animation frames/s (each: ${windows.map((w) => w.steps.toFixed(2)).join(", ")})`);
    if (mode === "unthrottled") {
      // Else the mode would not show the gate at work; a busy machine gives
      // fewer than the 100 or so seen when it is quiet.
      h.check("unthrottled: animation frames come far more often than steps", frames > 72,
              `${frames.toFixed(1)} frames/s`);
    }
    h.check(`${mode}: no console errors or warnings`, log.problems.length === 0,
            log.problems.join(" | "));
  });
});
