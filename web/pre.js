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
// starts. The game saves a file by writing a temporary one and renaming it over
// the old, so a rename into the folder is the moment a save is complete: the file
// goes into IndexedDB at once, in a transaction of its own, and a small one is
// also kept in localStorage, which the browser holds at once, until that
// transaction is done. The transaction takes some milliseconds (more on a busy
// phone), and a page reloaded or closed meanwhile loses it with the page: its
// next start finds the file in localStorage. Files written in place (the
// analytics' lines) are written out with the whole folder after a save and when
// the tab goes away; those writes that overlap are joined into one more.
var RingfallStorage = {
  folder: "/ringfall",
  kept: "ringfall-unstored:",  // localStorage key prefix, then the file's path
  keptLimit: 65536,  // bytes: a larger file waits for IndexedDB alone
  busy: false,
  again: false,
  flushes: 0,  // writes of the whole folder done
  unstored: 0,  // saved files whose transaction is not done yet
  inside: function (path) {
    return typeof path === "string" && path.indexOf(RingfallStorage.folder + "/") === 0;
  },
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
  localStorage: function () {
    try {
      return window.localStorage;
    } catch (e) {
      return null;  // refused, as in some private windows
    }
  },
  // Puts `path` (a file, or nothing: it was removed) and the folders above it into
  // IndexedDB in a transaction of its own; `also` (a path or null) is removed there.
  // The record is the one emscripten's IDBFS reads back at the next start.
  store: function (path, also) {
    var db = IDBFS.dbs[RingfallStorage.folder];
    var stat = null;
    try {
      stat = FS.stat(path);
    } catch (e) {
      // removed
    }
    var contents = stat && FS.isFile(stat.mode) ? FS.readFile(path) : null;
    var keep = RingfallStorage.localStorage();
    var key = RingfallStorage.kept + path;
    var kept = null;
    if (keep) {
      try {
        if (contents && contents.length <= RingfallStorage.keptLimit) {
          var text = "";
          for (var i = 0; i < contents.length; i += 32768)
            text += String.fromCharCode.apply(null, contents.subarray(i, i + 32768));
          kept = JSON.stringify({time: stat.mtime.getTime(), mode: stat.mode, data: btoa(text)});
          keep.setItem(key, kept);
        } else {
          keep.removeItem(key);
        }
        if (also) keep.removeItem(RingfallStorage.kept + also);
      } catch (e) {
        kept = null;  // full: IndexedDB alone
      }
    }
    if (!db) return;
    try {
      var tx = db.transaction([IDBFS.DB_STORE_NAME], "readwrite");
      var files = tx.objectStore(IDBFS.DB_STORE_NAME);
      if (stat) {
        // The folders above it too: the next start makes them before the files in them.
        for (var dir = PATH.dirname(path); RingfallStorage.inside(dir); dir = PATH.dirname(dir)) {
          var d = FS.stat(dir);
          files.put({timestamp: d.mtime, mode: d.mode}, dir);
        }
        var record = {timestamp: stat.mtime, mode: stat.mode};
        if (contents) record.contents = contents;
        files.put(record, path);
      } else {
        files.delete(path);
      }
      if (also) files.delete(also);
      RingfallStorage.unstored++;
      tx.oncomplete = function () {
        RingfallStorage.unstored--;
        // A later save of the same file keeps its own copy until its own transaction is done.
        if (kept && keep && keep.getItem(key) === kept) keep.removeItem(key);
      };
      tx.onabort = function () {
        RingfallStorage.unstored--;
        err("ringfall: the save could not be stored in the browser: " + (tx.error || "aborted"));
      };
      if (tx.commit) tx.commit();
    } catch (e) {
      err("ringfall: the save could not be stored in the browser: " + e);
    }
  },
  // After the folder is read in: the files saved last time whose transaction was
  // not done, newer than what IndexedDB held, go into the folder and into IndexedDB.
  recover: function () {
    var keep = RingfallStorage.localStorage();
    if (!keep) return;
    var keys = [];
    for (var i = 0; i < keep.length; ++i) {
      var key = keep.key(i);
      if (key && key.indexOf(RingfallStorage.kept) === 0) keys.push(key);
    }
    keys.forEach(function (key) {
      var path = key.substring(RingfallStorage.kept.length);
      var kept;
      try {
        kept = JSON.parse(keep.getItem(key));
      } catch (e) {
        kept = null;
      }
      var held = null;
      try {
        held = FS.stat(path).mtime.getTime();
      } catch (e) {
        // not in IndexedDB at all
      }
      if (!kept || !RingfallStorage.inside(path) || (held !== null && held >= kept.time)) {
        keep.removeItem(key);
        return;
      }
      try {
        var text = atob(kept.data), bytes = new Uint8Array(text.length);
        for (var j = 0; j < text.length; ++j) bytes[j] = text.charCodeAt(j);
        FS.mkdirTree(PATH.dirname(path));
        FS.writeFile(path, bytes);
        FS.chmod(path, kept.mode);
        FS.utime(path, kept.time, kept.time);
      } catch (e) {
        err("ringfall: a save kept in the browser could not be read back: " + e);
        keep.removeItem(key);
        return;
      }
      RingfallStorage.store(path, null);
    });
  },
};
Module["ringfallStorage"] = RingfallStorage;

Module["preRun"] = [].concat(Module["preRun"] || [], function () {
  FS.mkdir(RingfallStorage.folder);
  FS.mount(IDBFS, {}, RingfallStorage.folder);
  addRunDependency("ringfall-storage");
  FS.syncfs(true, function (e) {
    if (e) err("ringfall: the browser's storage could not be read; progress starts afresh (" + e + ")");
    RingfallStorage.recover();
    removeRunDependency("ringfall-storage");
  });
  var rename = FS.rename, unlink = FS.unlink;
  FS.rename = function (from, to) {
    rename(from, to);
    if (RingfallStorage.inside(to)) {
      RingfallStorage.store(to, RingfallStorage.inside(from) ? from : null);
      RingfallStorage.flush();
    }
  };
  FS.unlink = function (path) {
    unlink(path);
    if (RingfallStorage.inside(path)) {
      RingfallStorage.store(path, null);
      RingfallStorage.flush();
    }
  };
  // A tab going away may never come back: whatever is not stored yet goes now.
  var leaving = function () {
    RingfallStorage.flush();
  };
  document.addEventListener("visibilitychange", function () {
    if (document.visibilityState === "hidden") leaving();
  });
  window.addEventListener("pagehide", leaving);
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
