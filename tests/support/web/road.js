// The road to the game-over screen as a player takes it: with the outlines
// on (H), steer the player into the nearest opponent until the third hit.
// Reads the page through the screen reading (screens.js). Used by
// tests/web/player.test.js, offline.test.js and bench/measure-web.js.
"use strict";

const { sleep } = require("./wait");

// Holds the keys in `want` down and lets the others go.
async function holdKeys(page, held, want) {
  for (const key of [...held]) {
    if (!want.has(key)) { await page.keyboard.up(key); held.delete(key); }
  }
  for (const key of want) {
    if (!held.has(key)) { await page.keyboard.down(key); held.add(key); }
  }
}

// Steers the player into the nearest opponent until the game is over; gives
// the score's pixels as the last frame of the field showed it (`last`), and
// the last few scores it showed before, in turn (`seen`). With `standMs` the
// player first stands that long on the field.
async function playToTheEnd(page, timeoutMs, { standMs = 0 } = {}) {
  const held = new Set();
  const end = Date.now() + timeoutMs;
  let steerFrom = null;
  await page.evaluate(() => {
    const k = window.__k;
    k.scoresSeen = [];
    k.onPresent = () => {
      const bottom = k.read(0, 480, 700, 1);
      if (k.count(bottom, "lit", 0, 0, 700, 1) > 600) {
        k.lastScore = k.whitePixels(k.read(560, 0, 140, 40), 0, 0, 140, 40);
        const key = k.lastScore.join(";");
        const seen = k.scoresSeen;
        if (!seen.length || seen[seen.length - 1].key !== key) seen.push({ key, pixels: k.lastScore });
        if (seen.length > 40) seen.shift();
      }
    };
  });
  try {
    while (Date.now() < end) {
      const seen = await page.evaluate(() => {
        const k = window.__k;
        const img = k.image();
        const screen = k.screen(img);
        if (screen !== "field") return { screen };
        const boxes = k.outlines(img);
        const me = boxes.find((b) => b.w === 40 && b.h === 56);
        return {
          screen,
          me,
          // Opponents; a 24 x 24 box is a heart, which would only heal.
          others: boxes.filter((b) => b !== me && !(b.w === 24 && b.h === 24)),
        };
      });
      if (seen.screen === "gameover") {
        return page.evaluate(() => {
          const k = window.__k;
          k.onPresent = null;
          return { last: k.lastScore, seen: k.scoresSeen.map((s) => s.pixels) };
        });
      }
      if (seen.screen !== "field") { await sleep(20); continue; }
      if (steerFrom === null) steerFrom = Date.now() + standMs;
      const want = new Set();
      if (seen.me && seen.others.length && Date.now() >= steerFrom) {
        const cx = seen.me.x + 20, cy = seen.me.y + 28;
        const centre = (b) => ({ x: b.x + b.w / 2, y: b.y + b.h / 2 });
        const target = seen.others.map(centre).sort((a, b) =>
          Math.hypot(a.x - cx, a.y - cy) - Math.hypot(b.x - cx, b.y - cy))[0];
        if (target.x > cx + 10) want.add("d");
        if (target.x < cx - 10) want.add("a");
        if (target.y > cy + 10) want.add("s");
        if (target.y < cy - 10) want.add("w");
      }
      await holdKeys(page, held, want);
      await sleep(15);
    }
    throw new Error(`no game over within ${timeoutMs / 1000} s`);
  } finally {
    await holdKeys(page, held, new Set());
  }
}

module.exports = { holdKeys, playToTheEnd };
