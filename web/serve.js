#!/usr/bin/env node
// Serves the game's page (a folder of files) over HTTP, compressed for browsers
// that take gzip, with the types browsers need for WebAssembly and web app
// manifests, and validators (ETag) so a browser's copy is revalidated, not sent again.
//
//   node web/serve.js [FOLDER] [--port 8080] [--host 0.0.0.0]
//   (the port also from RINGFALL_WEB_PORT)
//
// Also used by the browser tests, which start and stop it themselves.
"use strict";
const http = require("http");
const fs = require("fs");
const os = require("os");
const path = require("path");
const zlib = require("zlib");

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".webmanifest": "application/manifest+json",
  ".json": "application/json",
  ".png": "image/png",
};
// Files worth compressing; PNGs are compressed already.
const COMPRESS = new Set([".html", ".js", ".wasm", ".data", ".webmanifest", ".json"]);

// Starts serving `folder`; resolves to the server once it listens. `routes` adds
// answers of its own: {"/path": {type, body}} (the tests' remote documents).
// `onSent({path, status, bytes})` hears of every answer and the body bytes it sent.
function serve(folder, {port = 8080, host = "0.0.0.0", routes = {}, onSent = null} = {}) {
  const root = path.resolve(folder);
  const gzipped = new Map();  // path -> {mtime, body}
  const server = http.createServer((req, res) => {
    if (onSent) {
      let bytes = 0;
      const write = res.write, end = res.end;
      res.write = function (chunk, ...rest) {
        if (chunk && typeof chunk !== "function") bytes += Buffer.byteLength(chunk);
        return write.call(this, chunk, ...rest);
      };
      res.end = function (chunk, ...rest) {
        if (chunk && typeof chunk !== "function") bytes += Buffer.byteLength(chunk);
        return end.call(this, chunk, ...rest);
      };
      res.on("finish", () => onSent({path: req.url, status: res.statusCode, bytes}));
    }
    let rel;
    try {
      rel = decodeURIComponent(new URL(req.url, "http://x").pathname);
    } catch {
      res.writeHead(400).end();
      return;
    }
    const route = routes[rel];
    if (route) {
      res.writeHead(200, {"Content-Type": route.type, "Cache-Control": "no-cache"}).end(route.body);
      return;
    }
    if (rel.endsWith("/")) rel += "index.html";
    const file = path.join(root, path.normalize(rel));
    if (!file.startsWith(root + path.sep) || (req.method !== "GET" && req.method !== "HEAD")) {
      res.writeHead(404).end();
      return;
    }
    fs.stat(file, (err, st) => {
      if (err || !st.isFile()) {
        res.writeHead(404, {"Content-Type": "text/plain"}).end("not found\n");
        return;
      }
      const ext = path.extname(file);
      const wantsGzip = COMPRESS.has(ext) && /\bgzip\b/.test(req.headers["accept-encoding"] || "");
      const etag = `"${st.size.toString(16)}-${Math.floor(st.mtimeMs).toString(16)}${wantsGzip ? "-gz" : ""}"`;
      const headers = {
        "Content-Type": TYPES[ext] || "application/octet-stream",
        // The service worker keeps the copies; the browser asks again each time,
        // and a copy it has already is answered with 304 Not Modified.
        "Cache-Control": "no-cache",
        "ETag": etag,
      };
      if (COMPRESS.has(ext)) headers["Vary"] = "Accept-Encoding";
      const known = (req.headers["if-none-match"] || "").split(",").map((t) => t.trim().replace(/^W\//, ""));
      if (known.includes(etag)) {
        res.writeHead(304, headers).end();
        return;
      }
      if (!wantsGzip) {
        headers["Content-Length"] = st.size;
        res.writeHead(200, headers);
        if (req.method === "HEAD") res.end();
        else fs.createReadStream(file).pipe(res);
        return;
      }
      const cached = gzipped.get(file);
      const send = (body) => {
        headers["Content-Encoding"] = "gzip";
        headers["Content-Length"] = body.length;
        res.writeHead(200, headers);
        res.end(req.method === "HEAD" ? undefined : body);
      };
      if (cached && cached.mtime === st.mtimeMs) {
        send(cached.body);
        return;
      }
      fs.readFile(file, (readErr, data) => {
        if (readErr) {
          res.writeHead(500).end();
          return;
        }
        const body = zlib.gzipSync(data, {level: 9});
        gzipped.set(file, {mtime: st.mtimeMs, body});
        send(body);
      });
    });
  });
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, host, () => resolve(server));
  });
}

// The addresses a phone on the same network can open.
function addresses(port) {
  const out = [`http://127.0.0.1:${port}/`];
  for (const list of Object.values(os.networkInterfaces()))
    for (const a of list || [])
      if (a.family === "IPv4" && !a.internal) out.push(`http://${a.address}:${port}/`);
  return out;
}

module.exports = {serve, addresses};

if (require.main === module) {
  const args = process.argv.slice(2);
  let folder = path.join(__dirname, "..", "build", "web", "site");
  let port = Number(process.env.RINGFALL_WEB_PORT || 8080);
  let host = "0.0.0.0";
  for (let i = 0; i < args.length; ++i) {
    if (args[i] === "--port") port = Number(args[++i]);
    else if (args[i] === "--host") host = args[++i];
    else folder = args[i];
  }
  if (!Number.isInteger(port) || port < 0 || port > 65535) {
    console.error("serve: --port takes a port number (0 to 65535)");
    process.exit(2);
  }
  if (!fs.existsSync(path.join(folder, "index.html"))) {
    console.error(`serve: no index.html in ${folder} (build the web preset first)`);
    process.exit(1);
  }
  serve(folder, {port, host}).then(
    () => {
      console.log(`Ringfall is served from ${path.resolve(folder)}; open it in a browser:`);
      for (const a of host === "0.0.0.0" ? addresses(port) : [`http://${host}:${port}/`]) console.log(`  ${a}`);
      console.log("(a phone on the same network opens the second address; Ctrl-C stops)");
    },
    (err) => {
      console.error(`serve: cannot listen on ${host}:${port}: ${err.message}` +
                    " (another port: --port N, or RINGFALL_WEB_PORT=N)");
      process.exit(1);
    });
}
