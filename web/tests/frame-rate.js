#!/usr/bin/env node
// Measures the page's frame rate in headless Chromium: the bot plays for a while
// and the frames drawn per second are printed, with the scale the 3D scene was
// drawn at (it adapts to the frame time unless --render-scale fixes it).
//
//   node web/tests/frame-rate.js [--seconds 15] [--view 540x960] [--dpr 1] [--render-scale auto|X]
//   (after the web preset is built)
"use strict";
const path = require("path");
const {execFileSync} = require("child_process");
const {chromium} = require("playwright-core");
const {serve} = require("../serve.js");

function options(argv) {
  const o = {seconds: 15, width: 540, height: 960, dpr: 1, scale: "auto"};
  for (let i = 0; i < argv.length; ++i) {
    const v = argv[i + 1];
    if (argv[i] === "--seconds") o.seconds = Number(v), ++i;
    else if (argv[i] === "--view") [o.width, o.height] = v.split("x").map(Number), ++i;
    else if (argv[i] === "--dpr") o.dpr = Number(v), ++i;
    else if (argv[i] === "--render-scale") o.scale = v, ++i;
    else if (/^\d+$/.test(argv[i])) o.seconds = Number(argv[i]);
    else throw new Error(`unknown option ${argv[i]}`);
  }
  return o;
}

(async () => {
  const o = options(process.argv.slice(2));
  const site = process.env.RINGFALL_SITE || path.join(__dirname, "..", "..", "build", "web", "site");
  const exe = process.env.CHROMIUM || execFileSync("sh", ["-c", "command -v chromium"], {encoding: "utf8"}).trim();
  const server = await serve(site, {port: 0, host: "127.0.0.1"});
  const browser = await chromium.launch({
    executablePath: exe,
    args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync"],
  });
  try {
    const page = await browser.newPage({viewport: {width: o.width, height: o.height}, deviceScaleFactor: o.dpr});
    const scale = o.scale === "auto" ? "" : `&render-scale=${o.scale}`;
    await page.goto(`http://127.0.0.1:${server.address().port}/?seed=7&autoplay=1${scale}`);
    await page.waitForFunction(() => typeof Module !== "undefined" && Module.calledRun && Module._ringfall_status,
                               null, {timeout: 60000});
    const status = async () => JSON.parse(await page.evaluate(() => Module.UTF8ToString(Module._ringfall_status())));
    await page.waitForTimeout(3000);  // past the start-up
    const first = await status();
    const t0 = Date.now();
    const scales = new Map();
    while (Date.now() - t0 < o.seconds * 1000) {
      await page.waitForTimeout(250);
      const s = await status();
      scales.set(s.scale.toFixed(3), (scales.get(s.scale.toFixed(3)) || 0) + 1);
    }
    const last = await status();
    const fps = ((last.frame - first.frame) * 1000) / (Date.now() - t0);
    const renderer = await page.evaluate(() => Module.UTF8ToString(Module._ringfall_renderer()));
    const seen = [...scales.entries()].sort((a, b) => b[1] - a[1]).map(([k, n]) => `${k} (${n})`).join(", ");
    console.log(`frame rate: ${fps.toFixed(1)} frames a second over ${o.seconds} s, ${o.width}x${o.height} at ` +
                `${o.dpr} pixels a point: picture ${last.width}x${last.height}, scene at ${last.scale.toFixed(3)} ` +
                `(${last.sceneWidth}x${last.sceneHeight}); scales seen: ${seen} ` +
                `(${last.samples ? last.samples + "x anti-aliasing" : "no anti-aliasing"}, ${renderer})`);
  } finally {
    await browser.close();
    server.close();
  }
})().catch((e) => {
  console.error(`frame-rate: ${e.message}`);
  process.exit(1);
});
