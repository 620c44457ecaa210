// What the browser tests share: the page folder, a Chromium of the machine's own,
// browser profiles in fresh folders, the game's status hook, touches, and the
// start of play.
"use strict";
const assert = require("node:assert/strict");
const fs = require("fs");
const os = require("os");
const path = require("path");
const {execFileSync, spawn} = require("child_process");
const {chromium} = require("playwright-core");

const SITE = process.env.RINGFALL_SITE || path.join(__dirname, "..", "..", "build", "web", "site");
const VIEW = {width: 540, height: 960};
const SEED = 7;

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`], {encoding: "utf8"}).trim();
    } catch {
      // not this one
    }
  }
  throw new Error("no Chromium on PATH (Debian package chromium), or set CHROMIUM");
}
const CHROMIUM = findChromium();
// Without these, Chromium reaches for Google's servers, which a closed network refuses.
// Sound waits for a gesture, as on phones.
const ARGS = ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
              "--disable-component-update", "--disable-sync", "--autoplay-policy=user-gesture-required"];

// The page's problems: errors thrown, console errors, and the game's own complaints
// (a dropped sound, an unknown OpenAL name).
function watch(page, problems = []) {
  page.on("pageerror", (e) => problems.push(e.message));
  page.on("console", (m) => {
    if (m.type() === "error" || /dropped|bad name/.test(m.text())) problems.push(m.text());
  });
  return problems;
}

// A browser profile of its own in `dir`, kept until the test removes it.
// `options` are Playwright's context options (viewport, deviceScaleFactor).
async function openProfile(dir, options = {}) {
  const context = await chromium.launchPersistentContext(dir, {
    executablePath: CHROMIUM, args: ARGS, viewport: VIEW, hasTouch: true, headless: true, ...options,
  });
  const page = context.pages()[0] || (await context.newPage());
  // Warnings on the console, but the software renderer's own notes on reading its
  // pictures back (the browser's, in a headless run without a GPU).
  const warnings = [];
  page.on("console", (m) => {
    if (m.type() === "warning" && !/GL Driver Message/.test(m.text())) warnings.push(m.text());
  });
  return {context, page, problems: watch(page), warnings};
}

// A Chromium of its own on the profile in `dir`, started as a process the test
// can kill, as a crash or a phone short of memory kills a browser: {page, kill}.
async function openKillable(dir) {
  const child = spawn(CHROMIUM, [...ARGS, "--headless", "--no-sandbox", "--remote-debugging-port=0",
                                 `--user-data-dir=${dir}`, `--window-size=${VIEW.width},${VIEW.height}`, "about:blank"],
                      {stdio: ["ignore", "ignore", "pipe"], detached: true});
  const exited = new Promise((resolve) => child.once("exit", resolve));
  const endpoint = await new Promise((resolve, reject) => {
    let text = "";
    child.stderr.on("data", (d) => {
      text += d;
      const found = /DevTools listening on (ws:\S+)/.exec(text);
      if (found) resolve(found[1]);
    });
    exited.then(() => reject(new Error(`Chromium stopped at its start: ${text}`)));
  });
  const browser = await chromium.connectOverCDP(endpoint);
  const page = browser.contexts()[0].pages()[0];
  // The browser and every process it started, at once.
  const kill = () => {
    process.kill(-child.pid, "SIGKILL");
    return exited;
  };
  return {page, problems: watch(page), kill};
}

async function withProfile(fn) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "ringfall-browser-"));
  try {
    await fn(dir);
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
}

async function status(page) {
  return JSON.parse(await page.evaluate(() => Module.UTF8ToString(Module._ringfall_status())));
}

async function waitFor(page, what, check, timeoutMs = 30000) {
  const start = Date.now();
  let last;
  while (Date.now() - start < timeoutMs) {
    last = await status(page);
    if (check(last)) return last;
    await page.waitForTimeout(100);
  }
  assert.fail(`timed out waiting for ${what}; the game's state: ${JSON.stringify(last)}`);
}

// Each touch is a new finger to the browser, as on a phone.
let touchId = 0;
async function touch(cdp, type, x, y) {
  if (type === "touchStart") ++touchId;
  await cdp.send("Input.dispatchTouchEvent",
                 {type, touchPoints: type === "touchEnd" ? [] : [{x, y, id: touchId, radiusX: 4, radiusY: 4}]});
}

async function waitForModule(page, timeout = 60000) {
  await page.waitForFunction(() => typeof Module !== "undefined" && Module.calledRun && Module._ringfall_status,
                             null, {timeout});
}

// Opens `url` (unless null: the page is open already) and goes on into play: a
// screen shown over the level (the home screen) is closed by a tap on the tower,
// away from its buttons.
async function startGame(page, cdp, url, view = VIEW) {
  if (url) await page.goto(url);
  await waitForModule(page);
  const start = Date.now();
  let tapped = 0;
  for (;;) {
    const s = await status(page);
    if (s.state === "playing" && s.screens === "Gameplay" && !s.busy && s.frame > 30) return s;
    // The tap that closes the home screen also starts a smash: it is made when a
    // player would press (no dark slice coming), as the game's bot judges it.
    if (s.state === "playing" && s.screens !== "Gameplay" && !s.busy && s.botHolds && s.frame > 30 &&
        Date.now() - tapped > 1000) {
      await touch(cdp, "touchStart", view.width / 2, view.height / 2);
      await touch(cdp, "touchEnd");
      tapped = Date.now();
    }
    assert.ok(Date.now() - start < 60000, `the level never started: ${JSON.stringify(s)}`);
    await page.waitForTimeout(100);
  }
}

// A point of the picture where a touch reaches the game, not the interface (its
// labels and buttons take touches too).
async function playPoint(page, view = VIEW) {
  for (const [fx, fy] of [[0.5, 0.7], [0.5, 0.5], [0.5, 0.85], [0.3, 0.6], [0.7, 0.6], [0.5, 0.3]]) {
    const x = view.width * fx, y = view.height * fy;
    if (!(await page.evaluate(([px, py]) => Module._ringfall_ui_at(px, py), [x, y]))) return [x, y];
  }
  assert.fail("the interface covers every point tried");
}

module.exports = {SITE, VIEW, SEED, CHROMIUM, ARGS, watch, openProfile, openKillable, withProfile, status, waitFor, touch,
                  waitForModule, startGame, playPoint};
