#!/usr/bin/env node
// Measures a first and a second visit in headless Chromium, as a 390x844 phone on
// a throttled link: the bytes the server sent for each, and the time from the
// address to the first frame and to the home screen.
//
//   node web/tests/first-visit.js [--kbit 1300] [--latency 560]   (after the web preset is built)
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const {chromium} = require("playwright-core");
const {serve} = require("../serve.js");
const {SITE, CHROMIUM, ARGS} = require("./helpers.js");

(async () => {
  const argv = process.argv.slice(2);
  const arg = (name, fallback) => (argv.includes(name) ? Number(argv[argv.indexOf(name) + 1]) : fallback);
  const kbit = arg("--kbit", 1300), latency = arg("--latency", 560);
  const sent = [];
  const server = await serve(SITE, {port: 0, host: "127.0.0.1", onSent: (s) => sent.push(s)});
  const url = `http://127.0.0.1:${server.address().port}/?seed=7`;
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "ringfall-visit-"));
  const context = await chromium.launchPersistentContext(dir, {
    executablePath: CHROMIUM, args: ARGS, viewport: {width: 390, height: 844}, deviceScaleFactor: 3,
    hasTouch: true, headless: true,
  });
  try {
    const page = context.pages()[0] || (await context.newPage());
    const cdp = await context.newCDPSession(page);
    await cdp.send("Network.enable");
    await cdp.send("Network.emulateNetworkConditions", {
      offline: false, latency, downloadThroughput: (kbit * 1000) / 8, uploadThroughput: (kbit * 1000) / 8,
    });
    const status = () => page.evaluate(() => {
      if (typeof Module === "undefined" || !Module._ringfall_status) return null;
      return JSON.parse(Module.UTF8ToString(Module._ringfall_status()));
    });
    const visit = async (what, go) => {
      sent.length = 0;
      const t0 = Date.now();
      await go();
      let firstFrame = 0, home = 0;
      while (!home && Date.now() - t0 < 120000) {
        const s = await status().catch(() => null);
        if (s && s.frame > 0 && !firstFrame) firstFrame = Date.now() - t0;
        if (s && /Home/.test(s.screens) && !s.busy) home = Date.now() - t0;
        await page.waitForTimeout(50);
      }
      if (what === "first") {
        // The offline copy is made after the first frame; its bytes belong to this visit.
        await page.evaluate(() => navigator.serviceWorker.ready);
        await page.waitForTimeout(Math.max(2000, latency * 4));
      } else {
        await page.waitForTimeout(1000);
      }
      const bytes = sent.reduce((n, s) => n + s.bytes, 0);
      console.log(`${what} visit: ${bytes} bytes in ${sent.length} answers; first frame at ` +
                  `${(firstFrame / 1000).toFixed(1)} s, home at ${(home / 1000).toFixed(1)} s`);
    };
    console.log(`a 390x844 phone at 3 pixels a point on ${kbit} kbit/s with ${latency} ms of latency:`);
    await visit("first", () => page.goto(url, {waitUntil: "commit"}));
    await visit("second", () => page.reload({waitUntil: "commit"}));
  } finally {
    await context.close();
    server.close();
    fs.rmSync(dir, {recursive: true, force: true});
  }
})().catch((e) => {
  console.error(`first-visit: ${e.message}`);
  process.exit(1);
});
