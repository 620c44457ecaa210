// The game's page in headless Chromium: it loads with WebGL 2 and draws the level,
// a held touch wins level 1, the profile survives a reload and a browser restart,
// and the service worker starts the game with the server gone.
//
//   node --test web/tests     (after the web preset is built; RINGFALL_SITE and
//                              CHROMIUM name another page folder or browser)
"use strict";
const {test, before, after} = require("node:test");
const assert = require("node:assert/strict");
const fs = require("fs");
const os = require("os");
const path = require("path");
const {PNG} = require("pngjs");
const {serve} = require("../serve.js");

const {SITE, VIEW, SEED, openProfile, withProfile, status, waitFor, touch, playPoint, ...helpers} =
  require("./helpers.js");

// A remote tuning document, as the game's remote configuration serves it.
const REMOTE = {type: "application/json", body: JSON.stringify({jump_low: 0.25, games_for_rating: 4})};

let server, origin;
before(async () => {
  assert.ok(fs.existsSync(path.join(SITE, "index.html")), `no page in ${SITE}: build the web preset first`);
  server = await serve(SITE, {port: 0, host: "127.0.0.1", routes: {"/remote.json": REMOTE}});
  origin = `http://127.0.0.1:${server.address().port}`;
});
after(() => server && server.close());

function startGame(page, cdp, url = `${origin}/?seed=${SEED}`, view = VIEW) {
  return helpers.startGame(page, cdp, url, view);
}

function distance(a, b) {
  return Math.hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

test("the page draws the level with WebGL 2: backdrop gradient, tower below the ball; a quiet console", async () => {
  await withProfile(async (dir) => {
    const {context, page, problems, warnings} = await openProfile(dir);
    try {
      const cdp = await context.newCDPSession(page);
      const s = await startGame(page, cdp);
      // The game's context is a WebGL 2 one: asking the canvas for it again gives it back.
      assert.equal(await page.evaluate(() => !!document.getElementById("canvas").getContext("webgl2")), true);
      assert.equal(s.width, VIEW.width);
      assert.equal(s.height, VIEW.height);
      assert.ok(s.ballX > 0 && s.ballY > 0, `the ball is on the picture: ${JSON.stringify(s)}`);

      // The frames stop while the picture is taken, so the ball stays where the game says.
      await page.evaluate(() => Module.pauseMainLoop());
      const ball = await status(page);
      const shot = PNG.sync.read(await page.screenshot());
      await page.evaluate(() => Module.resumeMainLoop());
      const at = (x, y) => {
        const i = (Math.round(y) * shot.width + Math.round(x)) * 4;
        return [shot.data[i], shot.data[i + 1], shot.data[i + 2]];
      };
      const top = at(10, 10), bottom = at(10, VIEW.height - 10);
      assert.ok(distance(top, bottom) > 20, `the backdrop is a gradient: top ${top}, bottom ${bottom}`);
      // The tower stands in the middle, below the ball, in colours of its own: most
      // of a row across its middle differs from the backdrop beside it.
      const towerY = Math.min(VIEW.height - 20, ball.ballY + 250);
      const beside = at(10, towerY);
      let towerPixels = 0;
      for (let x = VIEW.width / 2 - 60; x <= VIEW.width / 2 + 60; x += 4)
        if (distance(at(x, towerY), beside) > 40) ++towerPixels;
      assert.ok(towerPixels >= 15, `the tower stands out from the backdrop ${beside} (${towerPixels} of 31 pixels)`);
      const centre = at(ball.ballX, ball.ballY);
      assert.ok(distance(centre, at(10, ball.ballY)) > 40,
                `the ball is drawn where the game has it: ${centre} at ${ball.ballX},${ball.ballY}`);
      assert.deepEqual(problems, []);
      // Information is not a warning (no remote address is how the game normally
      // starts), and sounds wait quietly for the first gesture.
      assert.deepEqual(warnings, []);
    } finally {
      await context.close();
    }
  });
});

test("a held touch smashes through level 1 to a win, and the level reached is kept across a reload and a browser restart",
     async () => {
  await withProfile(async (dir) => {
    let session = await openProfile(dir);
    try {
      const cdp = await session.context.newCDPSession(session.page);
      const s = await startGame(session.page, cdp);
      assert.equal(s.level, 1, "a fresh profile starts at level 1");
      // The finger goes down when the way below is clear and stays down through
      // the smash; it is lifted only before a dark slice, as a careful player
      // (the game's bot, which sees what a player sees) judges it.
      const [x, y] = await playPoint(session.page);
      let down = false, presses = 0, longest = 0, since = 0;
      const start = Date.now();
      for (let st = await status(session.page); st.level < 2; st = await status(session.page)) {
        assert.notEqual(st.state, "lost", `the level was lost: ${JSON.stringify(st)}`);
        assert.ok(Date.now() - start < 60000, `level 1 not won in a minute: ${JSON.stringify(st)}`);
        if (st.botHolds && !down) {
          await touch(cdp, "touchStart", x, y);
          down = true;
          ++presses;
          since = Date.now();
        } else if (!st.botHolds && down && st.state === "playing") {
          await touch(cdp, "touchEnd");
          down = false;
          longest = Math.max(longest, Date.now() - since);
        }
        await session.page.waitForTimeout(16);
      }
      if (down) longest = Math.max(longest, Date.now() - since);
      assert.ok(longest > 1000, `one held touch smashed through most of the tower (${presses} presses, ${longest} ms)`);
      const won = await status(session.page);
      if (down) await touch(cdp, "touchEnd");
      assert.equal(won.level, 2);
      // The touch's end is a gesture: the game's sound is on.
      await session.page.waitForFunction(() => Module.audioContexts.some((c) => c.state === "running"), null,
                                         {timeout: 5000});
      // The tab hidden (as when the phone goes to another app) pauses the game and
      // its sound; shown again, the sound goes on.
      const setHidden = (hidden) => session.page.evaluate((h) => {
        Object.defineProperty(document, "hidden", {configurable: true, get: () => h});
        Object.defineProperty(document, "visibilityState", {configurable: true, get: () => (h ? "hidden" : "visible")});
        document.dispatchEvent(new Event("visibilitychange"));
      }, hidden);
      const sound = () => session.page.evaluate(() => Module.audioContexts.map((c) => c.state).join());
      await setHidden(true);
      await session.page.waitForFunction(() => Module.audioContexts.every((c) => c.state !== "running"), null,
                                         {timeout: 5000}).catch(() => {});
      assert.doesNotMatch(await sound(), /running/, "a hidden tab is silent");
      await setHidden(false);
      await session.page.waitForFunction(() => Module.audioContexts.some((c) => c.state === "running"), null,
                                         {timeout: 5000}).catch(() => {});
      assert.match(await sound(), /running/, "the shown tab sounds again");
      // The save is written out to the browser's storage after each save.
      await session.page.waitForFunction(() => Module.ringfallStorage.flushes > 0 && !Module.ringfallStorage.busy);
      await session.page.reload();
      const reloaded = await startGame(session.page, cdp);
      assert.equal(reloaded.level, 2, "the reloaded page goes on from level 2");
      assert.deepEqual(session.problems, []);
    } finally {
      await session.context.close();
    }
    session = await openProfile(dir);
    try {
      const cdp = await session.context.newCDPSession(session.page);
      const restarted = await startGame(session.page, cdp);
      assert.equal(restarted.level, 2, "a new browser on the same profile goes on from level 2");
    } finally {
      await session.context.close();
    }
  });
});

// The bot plays; when it wins past `level`, the page does `leave` (in the page) in
// the very frame the game shows the win, or sets window.won for the test to act on.
async function leaveAtWin(page, level, leave = null) {
  await page.evaluate(([past, code]) => {
    const check = () => {
      if (JSON.parse(Module.UTF8ToString(Module._ringfall_status())).level > past) {
        window.won = true;
        if (code) new Function(code)();
      } else {
        requestAnimationFrame(check);
      }
    };
    requestAnimationFrame(check);
  }, [level, leave]);
}

// The level the game's profile is at, once the game runs.
async function levelAt(page) {
  await helpers.waitForModule(page);
  return (await waitFor(page, "the game's profile", (st) => st.level > 0)).level;
}

const keptCopies = (page) => page.evaluate(() =>
  Object.keys(localStorage).filter((k) => k.startsWith(Module.ringfallStorage.kept)));

test("a won level is kept however soon the page goes: reloaded in the frame of the win, its tab closed at once, " +
     "its browser killed 100 ms later", async () => {
  await withProfile(async (dir) => {
    const url = `${origin}/?seed=${SEED}&autoplay=1`;
    let session = await openProfile(dir);
    try {
      let page = session.page;
      await page.goto(url);
      assert.equal(await levelAt(page), 1);
      const reloaded = page.waitForEvent("framenavigated", {timeout: 120000});
      await leaveAtWin(page, 1, "location.reload()");
      await reloaded;
      assert.equal(await levelAt(page), 2, "the reload in the frame of the win kept level 2");
      // The copy that bridged the reload went into IndexedDB and was dropped.
      await page.waitForFunction(() => Module.ringfallStorage.unstored === 0);
      assert.deepEqual(await keptCopies(page), []);

      await leaveAtWin(page, 2);
      await page.waitForFunction(() => window.won, null, {timeout: 120000, polling: "raf"});
      await page.close();
      page = await session.context.newPage();
      await page.goto(url);
      assert.equal(await levelAt(page), 3, "the tab closed at the win kept level 3");
      assert.deepEqual(session.problems, []);
    } finally {
      await session.context.close();
    }

    const killable = await helpers.openKillable(dir);
    try {
      await killable.page.goto(url);
      assert.equal(await levelAt(killable.page), 3);
      await leaveAtWin(killable.page, 3);
      await killable.page.waitForFunction(() => window.won, null, {timeout: 120000, polling: "raf"});
      await new Promise((resolve) => setTimeout(resolve, 100));
    } finally {
      await killable.kill();
    }
    session = await openProfile(dir);
    try {
      await session.page.goto(`${origin}/?seed=${SEED}`);
      assert.equal(await levelAt(session.page), 4, "the browser killed after the win kept level 4");
      assert.deepEqual(session.problems, []);
    } finally {
      await session.context.close();
    }
  });
});

test("the browser's fetch brings the remote tuning values, which the game keeps with its save", async () => {
  await withProfile(async (dir) => {
    const {context, page, problems} = await openProfile(dir);
    try {
      const cdp = await context.newCDPSession(page);
      const address = `${origin}/remote.json`;
      await startGame(page, cdp, `${origin}/?seed=${SEED}&remote-config=${encodeURIComponent(address)}`);
      const kept = await page.waitForFunction(() => {
        try {
          return JSON.parse(new TextDecoder().decode(Module.FS.readFile("/ringfall/remote-config.json")));
        } catch {
          return null;
        }
      }, null, {timeout: 20000}).then((h) => h.jsonValue());
      assert.equal(kept.source, address);
      assert.equal(Number(kept.values.jump_low), 0.25);
      assert.equal(Number(kept.values.games_for_rating), 4);
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });
});

// Serves `folder` on a server of the test's own, plays one visit on a fresh
// profile until the service worker holds the page, then calls fn with them.
async function afterOneVisit(folder, fn) {
  const own = await serve(folder, {port: 0, host: "127.0.0.1"});
  const url = `http://127.0.0.1:${own.address().port}/?seed=${SEED}`;
  try {
    await withProfile(async (dir) => {
      const {context, page, problems} = await openProfile(dir);
      try {
        const cdp = await context.newCDPSession(page);
        await startGame(page, cdp, url);
        // Installed: every file of the page is in its cache.
        await page.evaluate(() => navigator.serviceWorker.ready);
        await page.waitForFunction(async () => {
          const names = await caches.keys();
          const cache = names.length && (await caches.open(names[0]));
          return !!(cache && (await cache.match("ringfall.wasm")) && (await cache.match("ringfall.data")));
        });
        await fn({page, cdp, own, url});
        assert.deepEqual(problems, []);
      } finally {
        await context.close();
      }
    });
  } finally {
    own.close();
  }
}

test("after one visit the service worker starts the game with the server stopped", async () => {
  await afterOneVisit(SITE, async ({page, cdp, own, url}) => {
    await new Promise((resolve) => own.close(resolve));
    own.closeAllConnections?.();
    const offline = await fetch(url).then(() => "reached", () => "refused");
    assert.equal(offline, "refused", "the server is gone");
    await page.reload();
    const s = await startGame(page, cdp, url);
    assert.ok(s.frame > 30);
  });
});

test("a returning visit asks for a new build at its start, plays on with its own, and the new one takes over at the " +
     "next start", async () => {
  const site = fs.mkdtempSync(path.join(os.tmpdir(), "ringfall-site-"));
  fs.cpSync(SITE, site, {recursive: true});
  const build = (page) => page.evaluate(() => (document.documentElement.innerHTML.match(/new build (\d+)/) || [])[1]);
  try {
    await afterOneVisit(site, async ({page, cdp}) => {
      // A new build on the server: its page and its worker carry a name of their own.
      const sw = fs.readFileSync(path.join(site, "sw.js"), "utf8");
      const name = /const CACHE = "ringfall-([^"]*)"/.exec(sw)[1], next = `${name}2`;
      fs.writeFileSync(path.join(site, "sw.js"), sw.replace(`ringfall-${name}`, `ringfall-${next}`));
      const html = fs.readFileSync(path.join(site, "index.html"), "utf8");
      assert.ok(html.includes(`var BUILD = "${name}";`));
      fs.writeFileSync(path.join(site, "index.html"),
                       html.replace(`var BUILD = "${name}";`, `var BUILD = "${next}";`)
                         .replace("</body>", "<!-- new build 2 --></body>"));

      const start = Date.now();
      await page.reload();
      // Fetched and waiting within seconds (the browser's own check comes after a
      // minute), while this visit plays the build it started with.
      await page.waitForFunction(async () => !!(await navigator.serviceWorker.getRegistration()).waiting, null,
                                 {timeout: 15000});
      await startGame(page, cdp, null);
      assert.equal(await build(page), undefined, "the visit goes on with its own build");

      // The next start: the new build takes over before the game loads, and the old copy goes.
      await page.reload();
      while ((await build(page).catch(() => null)) !== "2") {
        assert.ok(Date.now() - start < 60000, "the new build never took over");
        await page.waitForTimeout(100);
      }
      const s = await startGame(page, cdp, null);
      assert.ok(s.frame > 30);
      assert.deepEqual(await page.evaluate(() => caches.keys()), [`ringfall-${next}`]);
    });
  } finally {
    fs.rmSync(site, {recursive: true, force: true});
  }
});

test("a phone at 3 device pixels a point: the interface at every pixel, the scene at a scale the renderer can hold",
     async () => {
  const phone = {width: 390, height: 844};
  await withProfile(async (dir) => {
    const {context, page, problems} = await openProfile(dir, {viewport: phone, deviceScaleFactor: 3});
    try {
      await page.goto(`${origin}/?seed=${SEED}&autoplay=1`);
      await helpers.waitForModule(page);
      const first = await waitFor(page, "the first frames", (s) => s.frame > 5);
      // The canvas has the screen's own pixels, which is where the interface is drawn.
      const canvas = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
      assert.deepEqual(canvas, [phone.width * 3, phone.height * 3]);
      assert.equal(first.pixelRatio, 3);
      // The scene starts at the cap: two pixels a point.
      assert.ok(first.scale <= 2 / 3 + 1e-3 && first.scale >= 1 / 3 - 1e-3, JSON.stringify(first));
      // Software WebGL cannot fill 2 pixels a point at 60 frames a second: the scale
      // comes down, never under the floor (one pixel a point), and the scene's
      // picture is that much smaller than the interface's.
      const s = await waitFor(page, "the scale to come down", (st) => st.scale < first.scale - 1e-3, 30000);
      assert.ok(s.scale >= 1 / 3 - 1e-3, JSON.stringify(s));
      assert.ok(Math.abs(s.sceneWidth - s.width * s.scale) <= 1, JSON.stringify(s));
      assert.ok(s.sceneWidth < s.width);
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });
});

// Plays a run badly until the revive screen shows: a finger that presses just
// when a careful player would let go (a dark slice below) and lets go when the
// way is clear. `onLost` runs once, as the run is lost. Answers the game's state
// in the first frame seen with the revive screen.
async function loseToRevive(page, cdp, view = VIEW, onLost = async () => {}) {
  const [x, y] = await playPoint(page, view);
  let down = false, told = false, lost;
  const start = Date.now();
  for (;;) {
    lost = await status(page);
    if (lost.state === "lost" && !told) {
      told = true;
      await onLost();
    }
    if (/Revive/.test(lost.screens)) break;
    assert.ok(Date.now() - start < 90000, `the run was never lost: ${JSON.stringify(lost)}`);
    if (lost.state === "playing" && !lost.botHolds && !down) {
      await touch(cdp, "touchStart", x, y);
      down = true;
    } else if (down && (lost.botHolds || lost.state !== "playing")) {
      await touch(cdp, "touchEnd");
      down = false;
    }
    await page.waitForTimeout(10);
  }
  if (down) await touch(cdp, "touchEnd");
  return lost;
}

test("at 6 frames a second the game keeps the wall clock's pace: the revive countdown takes its 5 s", async (t) => {
  await withProfile(async (dir) => {
    const {context, page, problems} = await openProfile(dir);
    try {
      const cdp = await context.newCDPSession(page);
      await startGame(page, cdp);
      // From the run's loss on every frame of the page takes 120 ms more: a phone that cannot keep up.
      const lost = await loseToRevive(page, cdp, VIEW, () => page.evaluate(() => {
        const slow = () => {
          const until = performance.now() + 120;
          while (performance.now() < until) {
            // busy, as a slow phone is
          }
          requestAnimationFrame(slow);
        };
        requestAnimationFrame(slow);
      }));
      const wallStart = Date.now();
      const closed = await waitFor(page, "the countdown's end", (s) => !/Revive/.test(s.screens), 20000);
      const wall = (Date.now() - wallStart) / 1000;
      const game = closed.time - lost.time;
      t.diagnostic(`countdown: ${wall.toFixed(2)} s of wall time, ${game.toFixed(2)} s of game time at ${closed.fps} fps`);
      assert.ok(closed.fps < 10, `the page was slow: ${JSON.stringify(closed)}`);
      // Game time kept up with the wall clock, and the countdown ran its 5 s of it
      // (give or take a frame and the status calls' own pace).
      assert.ok(game / wall > 0.9, `game time ${game.toFixed(2)} s in ${wall.toFixed(2)} s of wall time`);
      assert.ok(wall > 4 && wall < 6.5, `the 5 s countdown took ${wall.toFixed(2)} s`);
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });
});

// A common phone: 390 x 844 CSS pixels at three device pixels each.
const PHONE = {viewport: {width: 390, height: 844}, deviceScaleFactor: 3, isMobile: true};

test("a 390x844 phone at density 3: the game covers the screen edge to edge, and a tap at its corner plays",
     async () => {
  await withProfile(async (dir) => {
    const {context, page, problems} = await openProfile(dir, PHONE);
    try {
      const cdp = await context.newCDPSession(page);
      await page.goto(`${origin}/?seed=${SEED}`);
      await helpers.waitForModule(page);
      const s = await waitFor(page, "the home screen over the level",
                              (st) => st.state === "playing" && /Home/.test(st.screens) && !st.busy && st.frame > 30);
      const box = await page.evaluate(() => {
        const c = document.getElementById("canvas"), r = c.getBoundingClientRect();
        return {x: r.left, y: r.top, w: r.width, h: r.height, pw: c.width, ph: c.height, vw: innerWidth, vh: innerHeight};
      });
      assert.deepEqual([box.x, box.y, box.w, box.h], [0, 0, box.vw, box.vh], `the canvas covers the viewport: ${JSON.stringify(box)}`);
      assert.deepEqual([box.vw, box.vh], [390, 844]);
      assert.deepEqual([box.pw, box.ph], [1170, 2532], "the canvas is drawn at the screen's own density");
      assert.deepEqual([s.width, s.height], [1170, 2532], "the game's picture is the whole canvas");
      assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById("upright")).display), "none",
                   "upright, the game shows no card");

      // No bars: not one pixel of the picture's edges is the black of a bar.
      await page.evaluate(() => Module.pauseMainLoop());
      const shot = PNG.sync.read(await page.screenshot());
      await page.evaluate(() => Module.resumeMainLoop());
      assert.deepEqual([shot.width, shot.height], [1170, 2532]);
      let black = 0;
      const isBar = (x, y) => {
        const i = (y * shot.width + x) * 4;
        return shot.data[i] === 0 && shot.data[i + 1] === 0 && shot.data[i + 2] === 0;
      };
      for (let y = 0; y < shot.height; ++y) black += isBar(0, y) + isBar(shot.width - 1, y);
      for (let x = 0; x < shot.width; ++x) black += isBar(x, 0) + isBar(x, shot.height - 1);
      assert.equal(black, 0, "black pixels on the picture's edges");

      // A tap at the bottom corner, where a 9:16 picture left a bar, reaches the game: home closes.
      await touch(cdp, "touchStart", 3, 841);
      await touch(cdp, "touchEnd");
      await waitFor(page, "home closed by the corner tap", (st) => !/Home/.test(st.screens) && !st.busy, 10000);
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });
});

test("a phone held sideways shows the card asking to turn it upright", async () => {
  await withProfile(async (dir) => {
    const {context, page} = await openProfile(dir, {...PHONE, viewport: {width: 844, height: 390}});
    try {
      await page.goto(`${origin}/?seed=${SEED}`);
      await helpers.waitForModule(page);
      const card = await page.evaluate(() => {
        const el = document.getElementById("upright"), r = el.getBoundingClientRect();
        return {display: getComputedStyle(el).display, w: r.width, h: r.height, text: el.textContent};
      });
      assert.equal(card.display, "flex");
      assert.deepEqual([card.w, card.h], [844, 390], "the card covers the screen");
      assert.match(card.text, /Turn your phone upright/);
      // Every stroke of its picture, with its round caps, lies inside the picture's box: none is clipped.
      const outside = await page.evaluate(() => {
        const svg = document.querySelector("#upright svg"), box = svg.viewBox.baseVal, out = [];
        for (const shape of svg.querySelectorAll("rect, path")) {
          const b = shape.getBBox(), half = parseFloat(getComputedStyle(shape).strokeWidth) / 2;
          if (b.x - half < box.x || b.y - half < box.y || b.x + b.width + half > box.x + box.width ||
              b.y + b.height + half > box.y + box.height)
            out.push(shape.outerHTML);
        }
        return out;
      });
      assert.deepEqual(outside, [], "strokes clipped at the edge of the card's picture");
      // Turned upright, the card goes and the game is there.
      await page.setViewportSize({width: 390, height: 844});
      assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById("upright")).display), "none");
    } finally {
      await context.close();
    }
  });
});

test("the card for a phone held sideways pauses the game: the revive countdown waits behind it and goes on upright",
     async () => {
  await withProfile(async (dir) => {
    const upright = {width: 390, height: 844};
    const {context, page, problems} = await openProfile(dir, {...PHONE, deviceScaleFactor: 1});
    try {
      const cdp = await context.newCDPSession(page);
      await startGame(page, cdp, `${origin}/?seed=${SEED}`, upright);
      const revive = await loseToRevive(page, cdp, upright);
      // Sideways for longer than the whole countdown.
      await page.setViewportSize({width: 844, height: 390});
      const turned = await status(page);
      await page.waitForTimeout(7000);
      const behind = await status(page);
      assert.match(behind.screens, /Revive/, "the revive screen is still there behind the card");
      assert.ok(behind.time - turned.time < 0.05, `the game ran behind the card: ${JSON.stringify([turned, behind])}`);
      assert.ok(behind.frame - turned.frame <= 1, "no frames behind the card");
      // Upright again, the countdown goes on from where it was and runs out in the rest of its 5 s.
      await page.setViewportSize(upright);
      const back = await waitFor(page, "frames again", (st) => st.frame > behind.frame + 5, 5000);
      assert.match(back.screens, /Revive/, "the revive screen is there upright");
      const closed = await waitFor(page, "the countdown's end", (st) => !/Revive/.test(st.screens), 20000);
      const counted = closed.time - revive.time;
      assert.ok(counted > 4 && counted < 6.5, `the countdown took ${counted.toFixed(2)} s of the game's time`);
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });
});
