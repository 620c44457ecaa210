// Runs inside the game's module before it starts (linked with --pre-js).

// The page's address settings become the game's command line:
// ?seed=7&autoplay=1&remote-config=URL&render-scale=0.5 -> --seed 7 --autoplay --remote-config URL
// --render-scale 0.5.
(function () {
  if (typeof location === "undefined") return;
  var query = new URLSearchParams(location.search);
  var args = [];
  ["seed", "remote-config", "analytics-url", "render-scale"].forEach(function (name) {
    if (query.has(name)) args.push("--" + name, query.get(name));
  });
  if (query.get("autoplay") === "1") args.push("--autoplay");
  Module["arguments"] = (Module["arguments"] || []).concat(args);
})();

// The data folder lives in the browser's IndexedDB. It is read in before the game
// starts, and written out after every save: the game saves a file by writing a
// temporary one and renaming it over the old, so a rename into the folder is the
// moment a save is complete. Writes that overlap are joined into one more.
var RingfallStorage = {
  folder: "/ringfall",
  busy: false,
  again: false,
  flushes: 0,
  flush: function () {
    if (RingfallStorage.busy) {
      RingfallStorage.again = true;
      return;
    }
    RingfallStorage.busy = true;
    FS.syncfs(false, function (e) {
      RingfallStorage.busy = false;
      if (e) err("ringfall: the save could not be stored in the browser: " + e);
      else RingfallStorage.flushes++;
      if (RingfallStorage.again) {
        RingfallStorage.again = false;
        RingfallStorage.flush();
      }
    });
  },
  inside: function (path) {
    return typeof path === "string" && path.indexOf(RingfallStorage.folder + "/") === 0;
  },
};
Module["ringfallStorage"] = RingfallStorage;

Module["preRun"] = [].concat(Module["preRun"] || [], function () {
  FS.mkdir(RingfallStorage.folder);
  FS.mount(IDBFS, {}, RingfallStorage.folder);
  addRunDependency("ringfall-storage");
  FS.syncfs(true, function (e) {
    if (e) err("ringfall: the browser's storage could not be read; progress starts afresh (" + e + ")");
    removeRunDependency("ringfall-storage");
  });
  var rename = FS.rename, unlink = FS.unlink;
  FS.rename = function (from, to) {
    rename(from, to);
    if (RingfallStorage.inside(to)) RingfallStorage.flush();
  };
  FS.unlink = function (path) {
    unlink(path);
    if (RingfallStorage.inside(path)) RingfallStorage.flush();
  };
  // A tab going away may never come back: whatever is not stored yet goes now.
  document.addEventListener("visibilitychange", function () {
    if (document.visibilityState === "hidden") RingfallStorage.flush();
  });
});

// Browsers start sound only from a real gesture: a touch's end, a click or a key,
// never a touch's start. Every audio context the game opens is resumed on the
// first of them (and again after the browser suspends it, on the next one).
(function () {
  if (typeof window === "undefined") return;
  var contexts = [];
  ["AudioContext", "webkitAudioContext"].forEach(function (name) {
    var Original = window[name];
    if (!Original) return;
    var Wrapped = function (options) {
      var ctx = new Original(options);
      contexts.push(ctx);
      // Until the first gesture the context may not start: a sound started then
      // would never be heard, and the browser warns of each one on the console.
      var createBufferSource = ctx.createBufferSource.bind(ctx);
      ctx.createBufferSource = function () {
        var node = createBufferSource();
        var start = node.start;
        node.start = function () {
          if (ctx.state === "running") return start.apply(node, arguments);
        };
        return node;
      };
      return ctx;
    };
    Wrapped.prototype = Original.prototype;
    window[name] = Wrapped;
  });
  function resume() {
    contexts.forEach(function (ctx) {
      if (ctx.state !== "running" && ctx.state !== "closed") ctx.resume();
    });
  }
  ["touchend", "click", "keydown", "pointerup"].forEach(function (type) {
    window.addEventListener(type, resume, {capture: true, passive: true});
  });
  Module["audioContexts"] = contexts;
})();
