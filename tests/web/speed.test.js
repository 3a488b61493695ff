// Play keeps its speed in the browser's (KESTRIVAL_BROWSER) frame mode given
// as the argument (default, or unthrottled: animation frames as fast as the
// page takes them). The game's frames are timed on the page's own clock
// (the probe, tests/support/web/probe.js, keeps each frame's reading and its
// presents):
// - exactly: every frame ran a pass if and only if the frame gate's
//   schedule had one due at that frame's reading;
// - on the page's clock: the build's steps a second within 1%, on the
//   title screen and in three windows on the field. Faster fails, always;
//   slower is skipped with the figures only where the stalls in the present
//   times and the frame path's waits in them explain the
//   steps missing (h.rateVerdict), and fails where they do not; a present
//   gap of more than two periods fails too, unless those waits cover it.
"use strict";

const h = require("../support/web/harness");

const mode = process.argv[2] || "default";

h.main(async () => {
  await h.withBrowser({ mode }, async ({ browser, url, pid }) => {
    const { page, log } = await h.openGame(browser, url);
    await h.sleep(500);
    const rate = h.frameRate();
    let cpu = h.cpuWindow(pid);
    const title = await h.rates(page, 3000);
    h.rateVerdict(`${mode}: 3 s of the title screen`, [title], cpu.end());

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
      const figures = cpu.end();
      if ((await h.screen(page)) !== "field") continue;
      windows.push({ ...r, cpu: figures });
    }
    if (!h.check(`${mode}: three windows of 4 s on the field`, windows.length === 3,
                 `${windows.length} in six tries`)) {
      return;
    }

    // Frame by frame, exact whatever the machine did.
    const frames = await h.gameFrames(page);
    const gate = h.gateMismatches(frames);
    h.check(`${mode}: the gate's decisions match the frame times the page recorded`,
            gate.frames > 0 && gate.mismatches === 0,
            `${gate.frames} frames, ${gate.mismatches} not as the schedule has it` +
            (gate.mismatches ? `: ${gate.first}` : ""));

    windows.forEach((w, i) => {
      h.rateVerdict(`${mode}: window ${i + 1} of 4 s on the field (${w.frames.toFixed(1)} ` +
                    `animation frames/s)`, [w], w.cpu);
    });
    if (mode === "unthrottled") {
      // Else the mode would not show the gate at work. A machine can take
      // frames away, never add any: a window with too few is skipped only
      // when the machine kept the renderer off the CPU in it.
      const few = windows.filter((w) => w.frames <= rate * 1.2);
      const detail = `${windows.map((w) => w.frames.toFixed(1)).join(", ")} frames/s`;
      if (few.length === 0 || few.some((w) => w.cpu.share <= h.CPU_WAIT_LIMIT)) {
        h.check("unthrottled: animation frames come far more often than steps", few.length === 0,
                detail);
      } else {
        h.notStarved(few[0].cpu, `unthrottled: the windows of too few frames (${detail})`);
      }
    }
    h.check(`${mode}: no console errors or warnings`, log.problems.length === 0,
            log.problems.join(" | "));
  });
});
