// The page's title check catches a logo with a fault planted: a copy of the
// built page whose packed res/logo.png has one colour a unit off, or its
// right half missing, planted and judged by the window tests' own rules
// (tests/support/planted-logo.sh): the title must fail the check on the
// logo's pixels alone.
//
//   planted-logo.test.js colour|half
"use strict";
const { execFileSync } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");

const fault = process.argv[2];
const support = path.join(__dirname, "..", "support");
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "kestrival-planted-logo-"));

// The page's files with the logo in its packed data replaced; the packed
// files' places, which the program's loader reads from kestrival.js, moved
// to match.
function plantedPage(webDir) {
  const dir = path.join(scratch, "web");
  fs.cpSync(webDir, dir, { recursive: true });
  const logo = path.join(scratch, "logo.png");
  execFileSync("bash", ["-c", `source "$1/planted-logo.sh" && plant_logo "$2" "$3" "$4"`, "plant",
                        support, fault, path.join(process.env.KESTRIVAL_FRAME_REFERENCE, "res"), logo]);
  const js = fs.readFileSync(path.join(dir, "kestrival.js"), "utf8");
  const found = /loadPackage\((\{"files":.*?\})\)/.exec(js);
  if (!found) throw new Error("kestrival.js lists no packed files");
  const meta = JSON.parse(found[1]);
  const data = fs.readFileSync(path.join(dir, "kestrival.data"));
  const parts = [];
  let at = 0;
  for (const file of meta.files) {
    const bytes = file.filename === "/res/logo.png" ? fs.readFileSync(logo)
                                                   : data.subarray(file.start, file.end);
    file.start = at;
    file.end = at + bytes.length;
    at = file.end;
    parts.push(bytes);
  }
  meta.remote_package_size = at;
  fs.writeFileSync(path.join(dir, "kestrival.data"), Buffer.concat(parts));
  fs.writeFileSync(path.join(dir, "kestrival.js"),
                   js.replace(found[0], `loadPackage(${JSON.stringify(meta)})`));
  return dir;
}

process.env.KESTRIVAL_WEB_DIR = plantedPage(process.env.KESTRIVAL_WEB_DIR);
const h = require("../support/web/harness");
const { canvasPng } = require("./frame-check");

h.main(async () => {
  await h.withBrowser({}, async ({ browser, url }) => {
    const { page } = await h.openGame(browser, url);
    await h.sleep(300);
    const shot = path.join(scratch, "title.png");
    fs.writeFileSync(shot, await canvasPng(page));
    let verdict, caught = true;
    try {
      verdict = execFileSync("bash", ["-c",
        `source "$1/title-check.sh" && source "$1/planted-logo.sh" && logo_fault_caught "$2"`,
        "caught", support, shot], { encoding: "utf8" });
    } catch (e) {
      caught = false;
      verdict = e.stdout || e.message;
    }
    h.check(`the planted logo (${fault}) is caught on the logo's pixels alone`, caught,
            verdict.trim());
  });
  fs.rmSync(scratch, { recursive: true, force: true });
});
