// The page around the game: what it says when it cannot start, and that the
// game's keys leave the page where it is.
"use strict";

const h = require("../support/web/harness");

async function noticeText(page) {
  return page.evaluate(() => {
    const notice = document.getElementById("notice");
    return notice.hidden ? "" : notice.textContent.replace(/\s+/g, " ").trim();
  });
}

async function waitForNotice(page, pattern) {
  return h.waitFor(`a notice matching ${pattern}`, async () => pattern.test(await noticeText(page)),
                   10000).catch(() => false);
}

// Runs body(context) in a browser context of its own (its own cache and
// storage, like a fresh browser), closed afterwards.
async function inFreshContext(browser, body) {
  const context = await browser.createBrowserContext();
  try {
    await body(context);
  } finally {
    await context.close();
  }
}

h.main(async () => {
  // One browser for every case: starting one is most of a case's time.
  await h.withBrowser({}, async ({ browser, url, server }) => {
    // Each file the page needs, missing in turn.
    for (const file of ["kestrival.wasm", "kestrival.data", "kestrival.js"]) {
      server.missing = [file];
      await inFreshContext(browser, async (context) => {
        const { page, log } = await h.openGame(context, url, { waitForStart: false });
        const said = await waitForNotice(page, new RegExp(`cannot start.*${file.replace(".", "\\.")}`));
        h.check(`without ${file} the page says which file is missing`, said, await noticeText(page));
        h.check(`without ${file} no game is shown`,
                await page.evaluate(() => document.getElementById("canvas").hidden));
        // The browser reports the 404 itself; nothing else may complain.
        const others = log.problems.filter((p) => !p.includes(file) &&
                                           !/Failed to load resource.*404/.test(p));
        h.check(`without ${file} nothing else goes wrong`, others.length === 0, others.join(" | "));
      });
    }
    server.missing = [];

    await inFreshContext(browser, async (context) => {
      const page = await context.newPage();
      const problems = [];
      page.on("pageerror", (e) => problems.push(e.message));
      await page.evaluateOnNewDocument(() => { delete window.WebAssembly; });
      await page.goto(url, { waitUntil: "load" });
      const said = await waitForNotice(page, /cannot start.*WebAssembly/);
      h.check("without WebAssembly the page says so", said, await noticeText(page));
      h.check("without WebAssembly nothing is downloaded or thrown", problems.length === 0 &&
              (await page.evaluate(() => performance.getEntriesByType("resource")
                .filter((e) => /kestrival\.(wasm|data|js)$/.test(e.name)).length)) === 0);
    });

    // In a window too small for the page, so that it could scroll.
    await inFreshContext(browser, async (context) => {
      const { page, log } = await h.openGame(context, url);
      await page.setViewport({ width: 760, height: 420 });
      // What must happen is waited for, far past a busy machine's delay; what
      // must not is looked for after a short while (a slower page only hides
      // a fault longer, never makes one).
      const patience = 30000;
      const scrollable = await h.waitFor("a page taller than the window",
        () => page.evaluate(() => document.documentElement.scrollHeight > innerHeight), patience)
        .catch(() => false);
      h.check("the small window can scroll", scrollable);

      await h.clickGame(page, 350, 300);
      await h.waitForScreen(page, "field", 3000).catch(() => {});
      await page.evaluate(() => window.scrollTo(0, 0));
      // " " is the space bar's name in both protocols ("Space" only in Chromium's).
      for (const key of ["s", "d", "w", "a", "h", "h", " ", "ArrowDown", "PageDown", "End"]) {
        await page.keyboard.press(key);
      }
      await h.sleep(200);
      h.check("keys pressed in the game leave the page where it was",
              (await page.evaluate(() => window.scrollY)) === 0);
      h.check("and the game got them", (await h.screen(page)) === "field");

      // The same keys with the focus elsewhere scroll as usual, so the check
      // above can see a scroll.
      await page.evaluate(() => document.activeElement.blur());
      await page.keyboard.press("PageDown");
      const scrolled = await h.waitFor("the page to scroll",
        async () => (await page.evaluate(() => window.scrollY)) > 0, patience).catch(() => false);
      h.check("outside the game the keys scroll the page", scrolled);
      h.check("no console errors or warnings", log.problems.length === 0, log.problems.join(" | "));
    });
  });
});
