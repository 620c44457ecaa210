// The page around the game in headless Chromium: its loader (a progress bar, a
// card with a retry button when something fails), the one download of a first
// visit, one copy of the game per browser, and the status hook before the game.
//
//   node --test web/tests     (after the web preset is built)
"use strict";
const {test, before, after} = require("node:test");
const assert = require("node:assert/strict");
const fs = require("fs");
const path = require("path");
const zlib = require("zlib");
const {serve} = require("../serve.js");
const {SITE, SEED, openProfile, withProfile, watch, startGame, waitForModule} = require("./helpers.js");

// Every answer of the server, with the body bytes it sent.
const sent = [];
let server, origin;
before(async () => {
  assert.ok(fs.existsSync(path.join(SITE, "index.html")), `no page in ${SITE}: build the web preset first`);
  server = await serve(SITE, {port: 0, host: "127.0.0.1", onSent: (s) => sent.push(s)});
  origin = `http://127.0.0.1:${server.address().port}`;
});
after(() => server && server.close());
const url = () => `${origin}/?seed=${SEED}`;
const bytesSent = (list) => list.reduce((n, s) => n + s.bytes, 0);

// The bytes of every file of the page as the server sends them (gzipped where it does).
function pageBytes() {
  let total = 0;
  const walk = (dir) => {
    for (const e of fs.readdirSync(dir, {withFileTypes: true})) {
      const f = path.join(dir, e.name);
      if (e.isDirectory()) walk(f);
      else total += /\.png$/.test(f) ? fs.statSync(f).size : zlib.gzipSync(fs.readFileSync(f), {level: 9}).length;
    }
  };
  walk(SITE);
  return total;
}

async function loaderState(page) {
  return page.evaluate(() => ({
    failed: document.getElementById("loader").classList.contains("failed"),
    gone: document.getElementById("loader").classList.contains("gone"),
    why: document.getElementById("why").textContent,
    progress: document.getElementById("progress").textContent,
    fill: parseFloat(document.getElementById("fill").style.width) || 0,
    backdrop: getComputedStyle(document.getElementById("loader")).backgroundColor,
    title: document.getElementById("title").textContent,
  }));
}

test("the status hook is safe before the game's first frame: no game yet, nothing made, and the game starts",
     async () => {
  await withProfile(async (dir) => {
    const {context, page, problems} = await openProfile(dir);
    try {
      // The hook is called as soon as the module's runtime is up (before the game's
      // main runs) and again after main, before the browser's first frame.
      await page.addInitScript(() => {
        let module;
        const call = () => module.UTF8ToString(module._ringfall_status());
        Object.defineProperty(window, "Module", {
          configurable: true,
          get: () => module,
          set: (m) => {
            module = m;
            m.onRuntimeInitialized = () => { window.beforeMain = call(); };
            m.postRun = [() => { window.beforeFirstFrame = call(); }];
          },
        });
      });
      const cdp = await context.newCDPSession(page);
      const s = await startGame(page, cdp, url());
      const beforeMain = JSON.parse(await page.evaluate(() => window.beforeMain));
      assert.equal(beforeMain.frame, 0);
      assert.equal(beforeMain.state, "none");
      assert.equal(beforeMain.level, 0, "no profile was made for the answer");
      assert.equal(beforeMain.screens, "");
      const beforeFirstFrame = JSON.parse(await page.evaluate(() => window.beforeFirstFrame));
      assert.equal(beforeFirstFrame.frame, 0);
      assert.equal(s.level, 1, "the game made its own profile and plays level 1");
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });
});

test("a first visit downloads the page once, behind a loading bar; a second visit downloads nothing but a check " +
     "for a new build", async () => {
  await withProfile(async (dir) => {
    const {context, page, problems} = await openProfile(dir);
    try {
      const cdp = await context.newCDPSession(page);
      // A slow link (2 Mbit/s), so the loader is seen at work.
      await cdp.send("Network.enable");
      await cdp.send("Network.emulateNetworkConditions",
                     {offline: false, latency: 50, downloadThroughput: 250000, uploadThroughput: 250000});
      sent.length = 0;
      await page.goto(url());
      const seen = [];
      for (let i = 0; i < 200; ++i) {
        const l = await loaderState(page);
        if (l.gone) break;
        seen.push(l);
        await page.waitForTimeout(50);
      }
      const halfway = seen.find((l) => /^[\d.]+ of [\d.]+ MB$/.test(l.progress) && l.fill > 0 && l.fill < 100);
      assert.ok(halfway, `the bar showed the bytes received: ${JSON.stringify(seen.slice(-3))}`);
      // Its figures are the bytes that cross the network (compressed), not the files' own.
      const game = sent.filter((s) => /^\/ringfall\.(js|wasm|data)$/.test(s.path) && s.status === 200);
      const total = (bytesSent(game) / 1048576).toFixed(1);
      const totals = new Set(seen.filter((l) => / of /.test(l.progress)).map((l) => l.progress.split(" of ")[1]));
      assert.deepEqual([...totals], [`${total} MB`], `the bar's total against ${bytesSent(game)} bytes sent`);
      assert.equal(halfway.title, "RINGFALL");
      assert.equal(halfway.backdrop, "rgb(18, 20, 36)", "the splash's colour");
      await cdp.send("Network.emulateNetworkConditions",
                     {offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1});
      await startGame(page, cdp, null);
      assert.ok((await loaderState(page)).gone, "the loader is gone once the game is on the screen");
      // The installed app has an id of its own, kept should its start address change.
      assert.equal((await cdp.send("Page.getAppId")).appId, `${origin}/ringfall`);
      // The offline copy is made after the first frame, from what this visit fetched.
      await page.evaluate(() => navigator.serviceWorker.ready);
      await page.waitForFunction(async () => {
        const names = await caches.keys();
        const cache = names.length && (await caches.open(names[0]));
        return !!(cache && (await cache.match("ringfall.wasm")) && (await cache.match("ringfall.data")));
      });
      await page.waitForTimeout(500);
      const first = bytesSent(sent);
      const expected = pageBytes();
      for (const name of ["/ringfall.wasm", "/ringfall.data", "/ringfall.js"]) {
        const full = sent.filter((s) => s.path === name && s.bytes > 0);
        assert.equal(full.length, 1, `${name} was sent once: ${JSON.stringify(sent.filter((s) => s.path === name))}`);
      }
      assert.ok(first <= expected * 1.1, `the first visit took ${first} bytes for a page of ${expected}`);

      sent.length = 0;
      await page.reload();
      await startGame(page, cdp, null);
      await page.waitForTimeout(500);
      // But for the service worker's own file: a returning visit asks whether there is a new build.
      const asked = sent.filter((s) => s.path !== "/sw.js");
      assert.equal(bytesSent(asked), 0, `the second visit downloaded: ${JSON.stringify(sent)}`);
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });
});

test("a failed download shows what went wrong and a retry button that starts the game (still offline, it says so); " +
     "no WebGL 2 is said plainly",
     async () => {
  await withProfile(async (dir) => {
    const {context, page} = await openProfile(dir);
    try {
      let refuse = true;
      await page.route("**/ringfall.data", (route) => (refuse ? route.abort("connectionreset") : route.continue()));
      await page.goto(url());
      await page.waitForFunction(() => document.getElementById("loader").classList.contains("failed"));
      const l = await loaderState(page);
      assert.match(l.why, /could not be downloaded/);
      assert.ok(await page.isVisible("#retry"));
      assert.equal(await page.evaluate(() => typeof Module._ringfall_status), "undefined", "the game did not start");
      // Still offline, a retry stays on the card and says so (a reload would show
      // the browser's own error page: there is no offline copy yet).
      await context.setOffline(true);
      await page.click("#retry");
      await page.waitForFunction(() => /Still offline/.test(document.getElementById("why").textContent));
      assert.equal(new URL(page.url()).origin, origin);
      assert.ok(await page.isVisible("#retry"));
      await context.setOffline(false);
      refuse = false;
      await page.click("#retry");
      const cdp = await context.newCDPSession(page);
      await startGame(page, cdp, null);

      // A browser without WebGL 2 hears so at once, and downloads nothing.
      const bare = await context.newPage();
      const problems = watch(bare);
      await bare.addInitScript(() => {
        const getContext = HTMLCanvasElement.prototype.getContext;
        HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
          return kind === "webgl2" ? null : getContext.call(this, kind, ...rest);
        };
      });
      const asked = [];
      bare.on("request", (r) => asked.push(new URL(r.url()).pathname));
      await bare.goto(url());
      await bare.waitForFunction(() => document.getElementById("loader").classList.contains("failed"));
      assert.match((await loaderState(bare)).why, /no WebGL 2/);
      assert.ok(!asked.some((p) => /ringfall\.(wasm|data|js)$/.test(p)), `nothing downloaded: ${asked}`);
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });
});

test("a second tab says the game is open in another, writes nothing, and takes over on a retry once the first is closed",
     async () => {
  await withProfile(async (dir) => {
    const {context, page, problems} = await openProfile(dir);
    try {
      const cdp = await context.newCDPSession(page);
      await startGame(page, cdp, url());
      const second = await context.newPage();
      const secondProblems = watch(second);
      await second.goto(url());
      await second.waitForFunction(() => document.getElementById("loader").classList.contains("failed"));
      assert.match((await loaderState(second)).why, /Ringfall is open in another tab/);
      // The second tab's game never started: it has no file system to write from.
      assert.equal(await second.evaluate(() => typeof Module._ringfall_status), "undefined");
      assert.deepEqual(problems, []);
      await page.close();
      await second.click("#retry");
      const cdp2 = await context.newCDPSession(second);
      const s = await startGame(second, cdp2, null);
      assert.equal(s.state, "playing");
      assert.deepEqual(secondProblems, []);
    } finally {
      await context.close();
    }
  });
});
