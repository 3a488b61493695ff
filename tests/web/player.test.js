// Plays the browser build in a headless browser (KESTRIVAL_BROWSER) as a
// player would: mouse, clicks and keys on the page, the canvas read back to
// see the screens.
"use strict";

const h = require("../support/web/harness");
const { playToTheEnd } = require("../support/web/road");
const { frameShown } = require("./frame-check");

// While `key` is held, the player's x at every present, with the present's
// time: read on the top row of its outline only, so the reading costs the
// page next to nothing.
async function walk(page, key, ms) {
  await page.evaluate(() => {
    const k = window.__k;
    const me = k.player();
    k.track = [];
    if (!me) return;
    const row = me.y + 20;
    k.onPresent = () => {
      const d = k.read(0, row, 700, 1).data;
      let x = null;
      for (let i = 0; i < 700; i++) {
        const red = (j) => d[j * 4] === 255 && d[j * 4 + 1] === 0 && d[j * 4 + 2] === 0;
        if (red(i) && (i === 0 || !red(i - 1))) {
          let n = 0;
          while (i + n < 700 && red(i + n)) n++;
          if (n === 40) { x = i - 20; break; }
        }
      }
      k.track.push({ t: performance.now(), x });
    };
  });
  await page.keyboard.down(key);
  await h.sleep(ms);
  await page.keyboard.up(key);
  await h.sleep(100);
  return page.evaluate(() => {
    const k = window.__k;
    k.onPresent = null;
    // The animation frames the browser gave the game meanwhile.
    const from = k.track.length ? k.track[0].t : 0;
    const to = k.track.length ? k.track[k.track.length - 1].t : 0;
    const given = k.gameFrames.between(from, to);
    // The page's clock's origin, by which the frame path's waits, sampled
    // outside the browser, are placed beside the presents.
    return { track: k.track, frames: given.length, given, origin: performance.timeOrigin };
  });
}

// Steps and speed of a walk: every present moves the player by 10 px or not
// at all (at the edge), and the moving part is timed on the page's clock.
function walkFigures({ track, frames, given, origin }, direction) {
  // A present where an opponent's outline crossed the reading row has no
  // reading; the steps either side of it are left out.
  const xs = track;
  let wrongSteps = 0, moves = 0, first = null, last = null;
  for (let i = 1; i < xs.length; i++) {
    if (xs[i].x === null || xs[i - 1].x === null) continue;
    const dx = xs[i].x - xs[i - 1].x;
    if (dx === 10 * direction) {
      moves++;
      if (first === null) first = i - 1;
      last = i;
    } else if (dx !== 0) {
      wrongSteps++;
    }
  }
  // From the first present that moved to the last: presents, so steps,
  // over that time.
  const intervals = first === null ? 0 : last - first;
  const seconds = first === null ? 0 : (xs[last].t - xs[first].t) / 1000;
  const span = xs.length > 1 ? (xs[xs.length - 1].t - xs[0].t) / 1000 : 0;
  const moving = first === null ? [] : xs.slice(first, last + 1).map((p) => p.t);
  return { wrongSteps, moves, intervals, seconds, framesPerSecond: span > 0 ? frames / span : 0,
           window: { times: moving, given, origin } };
}

// Whether two sets of lit pixels ("x,y") are the same glyph, give or take
// 5% of the first's pixels (the edges' smoothing).
function sameGlyph(a, b) {
  let differ = 0;
  for (const p of a) if (!b.has(p)) differ++;
  for (const p of b) if (!a.has(p)) differ++;
  return a.size > 0 && differ <= a.size * 0.05;
}

// Whether the score line ends in the digits the field showed last, in the
// same font and size, so the same glyphs: right-aligned, 240 px lower. The
// last digit may have moved on by the time the final score was taken.
function endsInDigits(hudPixels, linePixels) {
  if (!hudPixels || !hudPixels.length || !linePixels.length) return false;
  const right = (pixels) => Math.max(...pixels.map((p) => p[0]));
  const align = (pixels) => pixels.map(([x, y]) => [x - right(pixels), y]);
  const hud = align(hudPixels);
  const hudLeft = Math.min(...hud.map((p) => p[0]));
  // The last digit's left edge: the empty column before it.
  const columns = new Set(hud.map((p) => p[0]));
  let lastDigit = 0;
  while (lastDigit > hudLeft && columns.has(lastDigit)) lastDigit--;
  // A last digit of another width moves the right edge: try a few shifts.
  for (let shift = -4; shift <= 4; shift++) {
    const line = align(linePixels).map(([x, y]) => [x + shift, y]);
    const part = (pixels, from, to) =>
      new Set(pixels.filter(([x]) => x >= from && x <= to).map((p) => p.join()));
    const same = (from, to) => sameGlyph(part(hud, from, to), part(line, from, to));
    if (same(hudLeft, 0)) return true;
    if (lastDigit > hudLeft && same(hudLeft, lastDigit) && !same(lastDigit, 0)) return true;
  }
  return false;
}

// The glyphs of a row of text, left to right: runs of lit columns, each as
// its pixels from its own left edge.
function glyphs(pixels) {
  const columns = [...new Set(pixels.map((p) => p[0]))].sort((a, b) => a - b);
  const runs = [];
  for (const x of columns) {
    if (runs.length && x === runs[runs.length - 1].to + 1) runs[runs.length - 1].to = x;
    else runs.push({ from: x, to: x });
  }
  return runs.map(({ from, to }) =>
    new Set(pixels.filter(([x]) => x >= from && x <= to).map(([x, y]) => `${x - from},${y}`)));
}

// Or whether the score moved on from a 9 to the next ten in between: the
// field's score ended in the glyph its scores showed before a ten went up
// (9), the line ends in the one after (0), and every digit before the last
// two is the field's. `seen` are the field's scores in turn.
function carriedOn(hudPixels, linePixels, seen) {
  if (!hudPixels || !hudPixels.length || !linePixels.length) return false;
  const hud = glyphs(hudPixels);
  const line = glyphs(linePixels).slice(-hud.length);
  if (hud.length < 2 || line.length !== hud.length) return false;
  let nine = null, zero = null;
  const scores = seen.map(glyphs);
  for (let i = 1; i < scores.length; i++) {
    const a = scores[i - 1], b = scores[i];
    if (a.length !== b.length || a.length < 2) continue;
    const n = a.length;
    if (!sameGlyph(a[n - 2], b[n - 2]) && !sameGlyph(a[n - 1], b[n - 1])) {
      nine = a[n - 1];
      zero = b[n - 1];
    }
  }
  const n = hud.length;
  return nine !== null && sameGlyph(hud[n - 1], nine) && sameGlyph(line[n - 1], zero) &&
    hud.slice(0, n - 2).every((g, i) => sameGlyph(g, line[i]));
}

h.main(async () => {
  await h.withBrowser({}, async ({ browser, url, pid }) => {
    const { page, log } = await h.openGame(browser, url);

    h.check("the page is titled Kestrival", (await page.title()) === "Kestrival");
    const layout = await page.evaluate(() => {
      const c = document.getElementById("canvas").getBoundingClientRect();
      const controls = document.getElementById("controls").getBoundingClientRect();
      return { c: [c.left, c.top, c.width, c.height], controlsTop: controls.top,
               controlsHeight: controls.height, viewport: [innerWidth, innerHeight],
               background: getComputedStyle(document.body).backgroundColor };
    });
    h.check("the game is 700 x 500, centred", layout.c[2] === 700 && layout.c[3] === 500 &&
            Math.abs(layout.c[0] * 2 + 700 - layout.viewport[0]) <= 1, JSON.stringify(layout.c));
    h.check("the controls are one line below the game",
            layout.controlsTop >= layout.c[1] + 500 && layout.controlsHeight < 30);
    const favicon = await page.evaluate(async () => {
      const link = document.querySelector("link[rel=icon]");
      const response = await fetch(link.href);
      const blob = await response.blob();
      const bitmap = await createImageBitmap(blob);
      return { status: response.status, width: bitmap.width };
    });
    h.check("the icon is the favicon", favicon.status === 200 && favicon.width > 0,
            JSON.stringify(favicon));

    // The title screen, pixel for pixel (frame-check.js).
    const title = await frameShown(page, 2000, "title");
    h.check("the title shows the logo and the prompt as the game draws them", title.ok, title.line);
    const ringAt = (x, y) => page.evaluate((x, y) => {
      const k = window.__k, img = k.image();
      const white = (dx, dy) => k.count(img, "white", x + dx, y + dy, 1, 1) === 1;
      return white(9, 0) && white(-9, 0) && white(0, 9) && white(0, -9) && !white(0, 0);
    }, x, y);
    for (const [x, y] of [[300, 420], [560, 80]]) {
      const p = await h.gamePoint(page, x, y);
      await page.mouse.move(p.x, p.y, { steps: 4 });
      const followed = await h.waitFor("the circle", () => ringAt(x, y), 2000).catch(() => false);
      h.check(`the circle follows the mouse to ${x},${y}`, followed);
    }
    h.check("the circle leaves its old place", !(await ringAt(300, 420)));

    // Keys reach the game only once it has the focus: Escape here would end it.
    await page.keyboard.press("Escape");
    await h.sleep(300);
    h.check("before a click the game does not take the keyboard",
            (await h.screen(page)) === "title");

    await h.clickGame(page, 350, 420);
    const started = await h.waitForScreen(page, "field", 3000).catch(() => false);
    h.check("a click starts the field", started);
    const field = await frameShown(page, 3000, "field", 40, 40);
    h.check("the field is drawn as the game draws it, the player at its start", field.ok,
            field.line);
    h.check("the click gave the game the keyboard",
            await page.evaluate(() => document.activeElement === window.__k.canvas()));
    h.check("the field starts with three hearts",
            (await page.evaluate(() => window.__k.hearts())) === 3);

    // H shows the outlines; the player's shows where it stands.
    await page.keyboard.press("h");
    await h.sleep(150);
    const start = await page.evaluate(() => window.__k.player());
    h.check("H shows the outlines, the player's at its start",
            start !== null && start.x === 40 && start.y === 40, JSON.stringify(start));

    // A held key walks the player across the field and back: 120 steps,
    // timed together on the page's clock. (Longer walks meet more
    // opponents: three hits end the game.) The steps are what the gate let
    // through, checked frame by frame; the rate is the build's within 2%,
    // with the verdict of the speed tests (h.rateVerdict). Each walk times
    // about one second from its first step's frame to its last, and a frame
    // may come a third of a period early or a pass be made up after a late
    // one, so one frame at either end is 1.7% of a walk: the speed tests
    // hold 1% over longer windows.
    const legs = [];
    const cpu = h.cpuWindow(pid);
    for (const [key, direction] of [["d", 1], ["a", -1]]) {
      legs.push(walkFigures(await walk(page, key, 1300), direction));
    }
    const waits = cpu.end();
    const moves = legs.reduce((n, w) => n + w.moves, 0);
    const wrong = legs.reduce((n, w) => n + w.wrongSteps, 0);
    h.check("a held key moves the player 10 px per step", moves >= 100 && wrong === 0,
            `${moves} steps of 10 px, ${wrong} of another size`);
    const gate = h.gateMismatches(await h.gameFrames(page));
    h.check("the gate's decisions match the frame times the page recorded",
            gate.mismatches === 0, gate.first);
    h.rateVerdict(`a held key moves it (legs at ${legs.map((w) => w.framesPerSecond.toFixed(1)).join(", ")} ` +
                  `animation frames/s)`, legs.map((w) => w.window), waits, { tolerance: 0.02 });

    await page.keyboard.press("h");
    await h.sleep(150);
    h.check("H again hides the outlines",
            (await page.evaluate(() => window.__k.outlines(window.__k.image()).length)) === 0);
    await page.keyboard.press("h");

    // Off the start, then to the title and back into the same game.
    await walk(page, "s", 400);
    const before = await page.evaluate(() => window.__k.player());
    await page.keyboard.press("Escape");
    h.check("Escape on the field shows the title", await h.waitForScreen(page, "title", 2000)
      .catch(() => false));
    await h.sleep(500);
    await h.clickGame(page, 350, 420);
    await h.waitForScreen(page, "field", 2000).catch(() => {});
    await h.sleep(150);
    const after = await page.evaluate(() => window.__k.player());
    h.check("a click resumes the same game (the player where it was)",
            before !== null && after !== null && after.x === before.x && after.y === before.y &&
            (before.x !== 40 || before.y !== 40),
            `${JSON.stringify(before)} then ${JSON.stringify(after)}`);

    // Into the opponents until the third hit, standing 1.2 s first: the
    // scores seen then hold a ten going up, whose last digits tell a 9 and a
    // 0 apart.
    const scores = await playToTheEnd(page, 150000, { standMs: 1200 });
    await h.sleep(200);
    const over = await page.evaluate(() => {
      const k = window.__k, img = k.image();
      return { screen: k.screen(img), red: k.count(img, "red", 240, 190, 220, 50),
               line: k.whitePixels(img, 200, 240, 300, 50) };
    });
    h.check("three hits end in GAME OVER", over.screen === "gameover" && over.red > 200);
    const ending = await frameShown(page, 2000, "ending");
    h.check("game over is drawn as the game draws it, but for the score's digits", ending.ok,
            ending.line);
    h.check("game over shows the score the field showed last",
            endsInDigits(scores.last, over.line) || carriedOn(scores.last, over.line, scores.seen),
            `the field's last score ${glyphs(scores.last || []).length} glyphs, the line ` +
            `${glyphs(over.line).length}, ${scores.seen.length} scores seen before`);

    // Escape ends the program; the page says so and can start a new game.
    await page.keyboard.press("Escape");
    const ended = await h.waitFor("the ended message", () => page.evaluate(() => {
      const notice = document.getElementById("notice");
      return !notice.hidden && /Kestrival has ended/.test(notice.textContent) &&
             window.__k.canvas().hidden && !!notice.querySelector("button");
    }), 3000).catch(() => false);
    h.check("Escape on game over shows that Kestrival has ended, with a button", ended);
    await page.click("#notice button");
    h.check("the button starts Kestrival again", await h.waitForScreen(page, "title", 10000)
      .catch(() => false));
    await h.clickGame(page, 350, 420);
    await h.waitForScreen(page, "field", 3000).catch(() => {});
    await page.keyboard.press("h");
    await h.sleep(150);
    const fresh = await page.evaluate(() => ({ hearts: window.__k.hearts(), me: window.__k.player() }));
    h.check("and it is a new game: three hearts, the player at its start",
            fresh.hearts === 3 && fresh.me && fresh.me.x === 40 && fresh.me.y === 40,
            JSON.stringify(fresh));

    h.check("no console errors or warnings, no page errors, no failed requests",
            log.problems.length === 0, log.problems.join(" | "));
  });
});
