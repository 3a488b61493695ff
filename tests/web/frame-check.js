// The page's screens compared pixel for pixel with the frames the game's own
// screens draw on a software renderer: the checker of the window tests
// (kestrival_frame_check, see tests/support/title-check.sh) built with the
// page's own libraries, run under node. KESTRIVAL_FRAME_CHECK is the command
// that runs it (node, its options and the checker, split at blanks),
// KESTRIVAL_FRAME_REFERENCE the folder whose res/ the page packed.
"use strict";
const { execFileSync } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");

// The game's canvas as a PNG, read through a copy of its own.
async function canvasPng(page) {
  const url = await page.evaluate(() => {
    const c = window.__k.canvas();
    if (!c || c.hidden) return null;
    const copy = document.createElement("canvas");
    copy.width = c.width;
    copy.height = c.height;
    copy.getContext("2d", { willReadFrequently: true }).drawImage(c, 0, 0);
    return copy.toDataURL("image/png");
  });
  return url ? Buffer.from(url.slice(url.indexOf(",") + 1), "base64") : null;
}

// The checker's verdict on what the page shows now: { ok, line }. `args` are
// the checker's after the screen's name (tests/support/frames/FrameCheck.cpp).
async function frameCheck(page, screen, ...args) {
  const checker = process.env.KESTRIVAL_FRAME_CHECK;
  const reference = process.env.KESTRIVAL_FRAME_REFERENCE;
  if (!checker || !reference) {
    return { ok: false, line: "KESTRIVAL_FRAME_CHECK and KESTRIVAL_FRAME_REFERENCE are not set" };
  }
  const png = await canvasPng(page);
  if (!png) return { ok: false, line: "the canvas is not shown" };
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "kestrival-frame-"));
  const shot = path.join(dir, `${screen}.png`);
  fs.writeFileSync(shot, png);
  let out, ok = true;
  try {
    const [program, ...words] = checker.split(" ").filter((w) => w);
    out = execFileSync(program, [...words, reference, shot, screen, ...args.map(String)],
                       { encoding: "utf8", stdio: ["ignore", "pipe", "pipe"] });
  } catch (e) {
    ok = false;
    out = `${e.stdout || ""}${e.stderr || ""}` || e.message;
  }
  const line = out.split("\n").filter((l) => l.startsWith("frame check: ")).pop() || out.trim();
  if (ok) fs.rmSync(dir, { recursive: true, force: true });
  return { ok, line, dir, shot };
}

// The same, asked again until it passes or `ms` have gone: a screen that is
// still coming, or two opponents that cross each other, pass a moment later.
async function frameShown(page, ms, screen, ...args) {
  const deadline = Date.now() + ms;
  let last;
  for (;;) {
    last = await frameCheck(page, screen, ...args);
    if (last.ok || Date.now() >= deadline) break;
    // Only the last picture that failed is kept, to be looked at.
    if (last.dir) fs.rmSync(last.dir, { recursive: true, force: true });
    await new Promise((r) => setTimeout(r, 100));
  }
  return last.ok || !last.shot ? last : { ok: false, line: `${last.line} (picture kept at ${last.shot})` };
}

module.exports = { canvasPng, frameCheck, frameShown };
