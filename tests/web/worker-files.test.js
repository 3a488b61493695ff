// The built service worker against the page's folder as the build wrote
// it: the files it keeps are every file there but itself, and its release
// is the hash of those files as they are now (and of the worker's code), so a page changed after its
// worker was written (a worker left stale) fails here.
//
//   node worker-files.test.js PAGE_FOLDER
"use strict";

const crypto = require("crypto");
const fs = require("fs");
const path = require("path");
const { check, main } = require("../support/web/runner");

const dir = process.argv[2] || process.env.KESTRIVAL_WEB_DIR;

main(async () => {
  const worker = fs.readFileSync(path.join(dir, "sw.js"), "utf8");
  const release = /const release = "([0-9a-f]+)";/.exec(worker);
  const listed = /const files = \[([^\]]*)\];/.exec(worker);
  if (!check("the worker names its release and its files", !!release && !!listed)) return;
  const files = JSON.parse(`[${listed[1]}]`).sort();
  const present = fs.readdirSync(dir).filter((name) => name !== "sw.js").sort();
  check("the worker keeps every file of the folder, and only those",
        files.join() === present.join(), `kept: ${files.join(" ")}; in the folder: ${present.join(" ")}`);
  const sums = present.map((name) =>
    `${name} ${crypto.createHash("sha256").update(fs.readFileSync(path.join(dir, name))).digest("hex")}\n`);
  const template = path.join(__dirname, "..", "..", "packaging", "web", "sw.js");
  sums.push(`sw.js ${crypto.createHash("sha256").update(fs.readFileSync(template)).digest("hex")}\n`);
  const now = crypto.createHash("sha256").update(sums.join("")).digest("hex").slice(0, 20);
  check("its release is the hash of the files as they are", release[1] === now,
        `${release[1]} named, ${now} now`);
});
