#!/usr/bin/env node
// Measures the page's frame rate in headless Chromium: the bot plays for a while
// in a 540x960 view and the frames drawn per second are printed.
//
//   node web/tests/frame-rate.js [SECONDS]     (default 15; after the web preset is built)
"use strict";
const path = require("path");
const {execFileSync} = require("child_process");
const {chromium} = require("playwright-core");
const {serve} = require("../serve.js");

(async () => {
  const seconds = Number(process.argv[2] || 15);
  const site = process.env.RINGFALL_SITE || path.join(__dirname, "..", "..", "build", "web", "site");
  const exe = process.env.CHROMIUM || execFileSync("sh", ["-c", "command -v chromium"], {encoding: "utf8"}).trim();
  const server = await serve(site, {port: 0, host: "127.0.0.1"});
  const browser = await chromium.launch({
    executablePath: exe,
    args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync"],
  });
  try {
    const page = await browser.newPage({viewport: {width: 540, height: 960}});
    await page.goto(`http://127.0.0.1:${server.address().port}/?seed=7&autoplay=1`);
    await page.waitForFunction(() => typeof Module !== "undefined" && Module.calledRun && Module._ringfall_status);
    const status = async () => JSON.parse(await page.evaluate(() => Module.UTF8ToString(Module._ringfall_status())));
    await page.waitForTimeout(3000);  // past the start-up
    const first = await status();
    const t0 = Date.now();
    await page.waitForTimeout(seconds * 1000);
    const last = await status();
    const fps = ((last.frame - first.frame) * 1000) / (Date.now() - t0);
    const renderer = await page.evaluate(() => Module.UTF8ToString(Module._ringfall_renderer()));
    console.log(`frame rate: ${fps.toFixed(1)} frames a second over ${seconds} s at ${last.width}x${last.height}` +
                ` (${last.samples ? last.samples + "x anti-aliasing" : "no anti-aliasing"}, ${renderer})`);
  } finally {
    await browser.close();
    server.close();
  }
})().catch((e) => {
  console.error(`frame-rate: ${e.message}`);
  process.exit(1);
});
