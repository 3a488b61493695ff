// Reading the game's screens as a player sees them: a script put in the page
// after the probe (probe.js), which reads the canvas through a copy and
// tells the screens, the hearts, the red outlines (H) and white pixels
// apart; and, from node, which screen shows, waiting for one, and clicks at
// a point of the game. game-page.js installs it in every page it opens; the
// browser tests, road.js and bench/measure-web.js read the screens.
"use strict";

const { waitFor } = require("./wait");

// Installed in the page after the probe, whose window.__k it fills in.
function pageScreens() {
  const k = window.__k;
  const isRed = (d, i) => d[i] === 255 && d[i + 1] === 0 && d[i + 2] === 0;
  const isBlack = (d, i) => d[i] < 8 && d[i + 1] < 8 && d[i + 2] < 8;
  const isWhite = (d, i) => d[i] === 255 && d[i + 1] === 255 && d[i + 2] === 255;
  k.canvas = () => document.getElementById("canvas");
  // Read through a copy, so the game's own canvas is never read back (which
  // Chromium would warn about).
  const copy = document.createElement("canvas");
  const copyContext = copy.getContext("2d", { willReadFrequently: true });
  k.read = (x, y, w, h) => {
    const c = k.canvas();
    if (!c || c.hidden || !c.width || !c.height) return null;
    if (copy.width !== c.width || copy.height !== c.height) {
      copy.width = c.width;
      copy.height = c.height;
    }
    copyContext.drawImage(c, 0, 0);
    return copyContext.getImageData(x, y, w, h);
  };
  k.image = () => k.read(0, 0, 700, 500);
  // Pixels of a kind in a rectangle.
  k.count = (img, kind, x0, y0, w, h) => {
    const test = { red: isRed, white: isWhite, black: isBlack,
                   lit: (d, i) => !isBlack(d, i) }[kind];
    let n = 0;
    for (let y = y0; y < y0 + h; y++) {
      for (let x = x0; x < x0 + w; x++) {
        if (test(img.data, (y * img.width + x) * 4)) n++;
      }
    }
    return n;
  };
  // Which screen shows, read as a player would: the title is black with the
  // logo; the field is the meadow with the black health box; game over is
  // black with red text.
  k.screen = (img = k.image()) => {
    if (!img) return "none";
    const bottomLit = k.count(img, "lit", 0, 440, 700, 60);
    if (bottomLit > 30000) return k.count(img, "black", 0, 0, 105, 40) > 2000 ? "field" : "other";
    if (k.count(img, "lit", 235, 100, 230, 125) > 3000) return "title";
    if (k.count(img, "red", 240, 190, 220, 50) > 200) return "gameover";
    return "other";
  };
  k.hearts = (img = k.image()) => {
    let n = 0;
    for (let i = 0; i < 3; i++) if (k.count(img, "lit", 30 * i + 10, 10, 24, 24) > 100) n++;
    return n;
  };
  // The red outlines (H): groups of touching red pixels, as boxes.
  k.outlines = (img = k.image()) => {
    const { width: w, height: h, data: d } = img;
    const seen = new Uint8Array(w * h);
    const boxes = [];
    for (let p = 0; p < w * h; p++) {
      if (seen[p] || !isRed(d, p * 4)) continue;
      const stack = [p];
      seen[p] = 1;
      let x0 = w, y0 = h, x1 = -1, y1 = -1;
      while (stack.length) {
        const q = stack.pop();
        const x = q % w, y = (q - x) / w;
        x0 = Math.min(x0, x); x1 = Math.max(x1, x); y0 = Math.min(y0, y); y1 = Math.max(y1, y);
        for (const [nx, ny] of [[x + 1, y], [x - 1, y], [x, y + 1], [x, y - 1]]) {
          if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
          const r = ny * w + nx;
          if (!seen[r] && isRed(d, r * 4)) { seen[r] = 1; stack.push(r); }
        }
      }
      boxes.push({ x: x0, y: y0, w: x1 - x0 + 1, h: y1 - y0 + 1 });
    }
    return boxes;
  };
  // The player's outline is the only 40 x 56 box (the middle of its sprite).
  k.player = (img = k.image()) => {
    const box = k.outlines(img).find((b) => b.w === 40 && b.h === 56);
    return box ? { x: box.x - 20, y: box.y - 20 } : null;
  };
  // White pixels of a band, as "x,y" keys relative to the band's top.
  k.whitePixels = (img, x0, y0, w, h) => {
    const out = [];
    for (let y = y0; y < y0 + h; y++) {
      for (let x = x0; x < x0 + w; x++) {
        if (isWhite(img.data, (y * img.width + x) * 4)) out.push([x, y - y0]);
      }
    }
    return out;
  };
}

async function screen(page) {
  return page.evaluate(() => window.__k.screen());
}

async function waitForScreen(page, name, timeoutMs = 5000) {
  return waitFor(`the ${name} screen`, async () => (await screen(page)) === name, timeoutMs);
}

// Page coordinates of a point of the game.
async function gamePoint(page, x, y) {
  const r = await page.evaluate(() => {
    const b = window.__k.canvas().getBoundingClientRect();
    return { left: b.left, top: b.top };
  });
  // Mouse events come in whole pixels; the game rounds down what lies
  // between, and a centred canvas may start at half a pixel. (Whole pixels
  // sent keep the browsers alike too: over BiDi puppeteer rounds a pointer
  // at half a pixel to the nearest, Chromium's protocol passes it on and
  // Chromium rounds down.)
  return { x: Math.ceil(r.left) + x, y: Math.ceil(r.top) + y };
}

async function clickGame(page, x = 350, y = 400) {
  const p = await gamePoint(page, x, y);
  await page.mouse.click(p.x, p.y);
}

module.exports = { pageScreens, screen, waitForScreen, gamePoint, clickGame };
