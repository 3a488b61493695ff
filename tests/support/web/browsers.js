// Debian's Chromium or Firefox ESR started headless through puppeteer-core,
// each with a fresh profile in a scratch folder of its own, in one of two
// frame modes. Used by game-page.js (withBrowser), tests/web/offline.test.js
// and bench/measure-web.js.
//
// Environment: KESTRIVAL_BROWSER (chromium, the default, or firefox),
// KESTRIVAL_CHROMIUM (default /usr/bin/chromium), KESTRIVAL_FIREFOX (default
// /usr/bin/firefox-esr), KESTRIVAL_NODE_MODULES (where npm put
// puppeteer-core).
"use strict";

const fs = require("fs");
const os = require("os");
const path = require("path");
const { sleep, waitFor } = require("./wait");

const modules = process.env.KESTRIVAL_NODE_MODULES || path.join(__dirname, "..", "node_modules");
const puppeteer = require(path.join(modules, "puppeteer-core"));

const browserName = process.env.KESTRIVAL_BROWSER || "chromium";

// Firefox takes a proxy for everything but the loopback, one that answers
// nothing: its own background fetches (settings, push, captive portal
// checks) then end at once, on this machine, without a name lookup.
const firefoxOffline = {
  "network.proxy.type": 1,
  "network.proxy.http": "127.0.0.1",
  "network.proxy.http_port": 9,
  "network.proxy.ssl": "127.0.0.1",
  "network.proxy.ssl_port": 9,
  "network.proxy.no_proxies_on": "",
  "network.dns.disablePrefetch": true,
  "network.trr.mode": 5,
  "network.captive-portal-service.enabled": false,
  "network.connectivity-service.enabled": false,
  "dom.push.connection.enabled": false,
};

// The browsers, each in its two frame modes: the display's rate, and
// animation frames as fast as the page takes them.
const browsers = {
  chromium: {
    executable: process.env.KESTRIVAL_CHROMIUM || "/usr/bin/chromium",
    package: "chromium",
    modes: {
      default: [],
      unthrottled: ["--disable-frame-rate-limit", "--disable-gpu-vsync"],
    },
    options(mode, scratch) {
      const args = [
        "--disable-gpu", "--no-first-run", "--disable-background-networking",
        "--disable-component-update", "--disable-sync", "--disable-quic",
        ...this.modes[mode],
      ];
      // Chromium's sandbox refuses to run as root, and only there is it left off.
      if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
      return { userDataDir: scratch, args };
    },
  },
  firefox: {
    executable: process.env.KESTRIVAL_FIREFOX || "/usr/bin/firefox-esr",
    package: "firefox-esr",
    modes: {
      default: {},
      // Thousands of animation frames a second.
      unthrottled: { "layout.frame_rate": 0 },
    },
    options(mode, scratch) {
      // Firefox writes beside its profile in HOME (~/.mozilla, ~/.cache,
      // ~/Downloads): a home of its own keeps the user's untouched.
      const home = path.join(scratch, "home");
      const profile = path.join(scratch, "profile");
      fs.mkdirSync(home);
      fs.mkdirSync(profile);
      return {
        browser: "firefox",
        userDataDir: profile,
        args: ["--width=1000", "--height=800"],
        extraPrefsFirefox: { ...firefoxOffline, ...this.modes[mode] },
        env: {
          ...process.env, HOME: home, MOZ_HEADLESS: "1",
          XDG_CONFIG_HOME: path.join(home, ".config"), XDG_CACHE_HOME: path.join(home, ".cache"),
          XDG_DATA_HOME: path.join(home, ".local", "share"),
        },
      };
    },
  },
};

// Browsers still running when the process ends early (the watchdog) are
// ended and their scratch folders removed all the same.
const running = new Set();
function endProcessGroup(pid) {
  // puppeteer starts the browser as the leader of a process group of its
  // own; the group holds its helper processes.
  try { process.kill(-pid, "SIGKILL"); } catch (e) {
    try { process.kill(pid, "SIGKILL"); } catch (e2) { /* already gone */ }
  }
}
function processGroupAlive(pid) {
  try { process.kill(-pid, 0); return true; } catch (e) { return e.code === "EPERM"; }
}
process.on("exit", () => {
  for (const { pid, scratch } of running) {
    endProcessGroup(pid);
    fs.rmSync(scratch, { recursive: true, force: true });
  }
});

// Starts a browser by name (default: KESTRIVAL_BROWSER's) in a frame mode,
// with everything it writes in a scratch folder that close() removes.
async function launch(mode = "default", name = browserName) {
  const kind = browsers[name];
  if (!kind) throw new Error(`no browser named ${name} (${Object.keys(browsers).join(" or ")})`);
  if (!(mode in kind.modes)) throw new Error(`${name} has no frame mode ${mode}`);
  if (!fs.existsSync(kind.executable)) {
    throw new Error(`no ${name} at ${kind.executable} (apt-get install ${kind.package})`);
  }
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), `kestrival-${name}-`));
  let browser;
  try {
    browser = await puppeteer.launch({
      executablePath: kind.executable,
      headless: true, // Chromium: --headless=new
      protocolTimeout: 60000,
      ...kind.options(mode, scratch),
    });
  } catch (error) {
    fs.rmSync(scratch, { recursive: true, force: true });
    throw error;
  }
  const pid = browser.process().pid;
  const entry = { pid, scratch };
  running.add(entry);
  return {
    browser,
    pid,
    name,
    async close() {
      await Promise.race([browser.close().catch(() => {}), sleep(5000)]);
      endProcessGroup(pid);
      // The folder goes once no process of the group can write to it.
      await waitFor(`the ${name} processes to end`, () => !processGroupAlive(pid), 5000);
      running.delete(entry);
      fs.rmSync(scratch, { recursive: true, force: true });
    },
  };
}

module.exports = { browsers, browserName, launch };
