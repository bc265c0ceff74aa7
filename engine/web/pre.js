// Runs inside linkfall.js before the program starts (linked with --pre-js).
//
// The data folder /data lives in the browser's IndexedDB: it is filled from there before main()
// runs, so the game finds its saved progress as on a phone's disk, and Module.linkfallStorage.copy
// writes back what changed since the last copy that was stored. Each copy is one transaction, so a
// refused one (a full quota, a blocked site) leaves the stored files as they were, and every
// outcome is reported: a refusal at commit time arrives as the transaction's abort, which
// emscripten's IDBFS never reports, leaving its copy waiting forever. When the browser gives no
// storage at all the game starts with an empty folder and plays on; every copy then fails.
(function () {
  var DB_NAME = '/data', STORE = 'FILE_DATA', DB_VERSION = 21;
  var db = null, opening = null;
  // What the storage holds: path -> modification time. A file is copied again when its time
  // differs, or when it falls in the millisecond of the last look (a later write in that same
  // millisecond keeps the time).
  var stored = {}, lastLook = -1;

  function open(callback) {
    if (db) return callback(null, db);
    if (opening) return opening.push(callback);
    opening = [callback];
    function finish(error, result) {
      db = result || null;
      var waiting = opening;
      opening = null;
      waiting.forEach(function (cb) { cb(error, db); });
    }
    try {
      var request = indexedDB.open(DB_NAME, DB_VERSION);
      request.onupgradeneeded = function () {
        if (!request.result.objectStoreNames.contains(STORE)) request.result.createObjectStore(STORE);
      };
      request.onsuccess = function () {
        // Another tab of a newer build may ask to upgrade: this one lets go and opens again later.
        request.result.onversionchange = function () { request.result.close(); db = null; };
        finish(null, request.result);
      };
      request.onerror = function (e) { e.preventDefault(); finish(request.error || new Error('cannot open')); };
      request.onblocked = function () { finish(new Error('the storage is held by another tab')); };
    } catch (e) {
      finish(e);
    }
  }

  function localFiles() {
    var files = {};
    (function walk(dir) {
      FS.readdir(dir).forEach(function (name) {
        if (name === '.' || name === '..') return;
        var path = dir + '/' + name, stat = FS.stat(path);
        files[path] = {mode: stat.mode, timestamp: stat.mtime.getTime()};
        if (FS.isDir(stat.mode)) walk(path);
      });
    })('/data');
    return files;
  }

  function load(callback) {
    open(function (error) {
      if (error) return callback(error);
      var transaction = db.transaction([STORE], 'readonly'), entries = [];
      transaction.objectStore(STORE).openCursor().onsuccess = function (e) {
        var cursor = e.target.result;
        if (!cursor) return;
        entries.push({path: String(cursor.key), entry: cursor.value});
        cursor.continue();
      };
      transaction.onabort = function () { callback(transaction.error || new Error('reading was stopped')); };
      transaction.oncomplete = function () {
        // Parents before children.
        entries.sort(function (a, b) { return a.path < b.path ? -1 : 1; });
        entries.forEach(function (item) {
          var path = item.path, entry = item.entry;
          if (path.indexOf('/data/') !== 0 || !entry || typeof entry.mode !== 'number') return;
          if (FS.isDir(entry.mode)) {
            if (!FS.analyzePath(path).exists) FS.mkdir(path, entry.mode);
          } else if (FS.isFile(entry.mode) && entry.contents) {
            FS.writeFile(path, entry.contents, {canOwn: true});
            FS.chmod(path, entry.mode);
          } else {
            return;
          }
          FS.utime(path, entry.timestamp, entry.timestamp);
          stored[path] = entry.timestamp;
        });
        callback(null);
      };
    });
  }

  // Writes what changed since the last stored copy; callback(error) once it is stored or refused.
  function copy(callback) {
    var files, look;
    try {
      files = localFiles();
      look = Date.now();
    } catch (e) {
      return callback(e);
    }
    open(function (error) {
      if (error) return callback(error);
      var transaction, store;
      try {
        transaction = db.transaction([STORE], 'readwrite');
        store = transaction.objectStore(STORE);
        Object.keys(files).forEach(function (path) {
          var file = files[path];
          if (stored[path] === file.timestamp && file.timestamp < lastLook) return;
          var entry = {timestamp: file.timestamp, mode: file.mode};
          if (FS.isFile(file.mode)) entry.contents = FS.readFile(path);
          store.put(entry, path);
        });
        Object.keys(stored).forEach(function (path) {
          if (!(path in files)) store.delete(path);
        });
      } catch (e) {
        if (transaction) try { transaction.abort(); } catch (ignored) {}
        return callback(e);
      }
      transaction.oncomplete = function () {
        stored = {};
        Object.keys(files).forEach(function (path) { stored[path] = files[path].timestamp; });
        lastLook = look;
        callback(null);
      };
      transaction.onabort = function () {
        callback(transaction.error || new Error('the browser refused the write'));
      };
    });
  }

  Module['linkfallStorage'] = {copy: copy};
  Module['preRun'] = [].concat(Module['preRun'] || []);
  Module['preRun'].unshift(function () {
    FS.mkdir('/data');
    addRunDependency('linkfall-data');
    var started = false;
    function go() {
      if (started) return;
      started = true;
      removeRunDependency('linkfall-data');
    }
    try {
      load(function (error) {
        if (error) console.warn('linkfall: the saved data cannot be read from the browser storage: ' + error);
        go();
      });
    } catch (e) {
      console.warn('linkfall: no browser storage: ' + e);
      go();
    }
  });
})();

// Browsers start audio only after a gesture on the page: the first touch, click or key resumes
// the audio context SDL opened, so the first sound after it plays at once.
(function () {
  var kinds = ['touchstart', 'touchend', 'mousedown', 'keydown', 'pointerdown'];
  function unlock() {
    var sdl = Module['SDL2'];
    var context = sdl && sdl.audioContext;
    if (context && context.state === 'suspended') context.resume();
    if (context && context.state !== 'suspended') {
      kinds.forEach(function (kind) { window.removeEventListener(kind, unlock, true); });
    }
  }
  if (typeof window !== 'undefined')
    kinds.forEach(function (kind) { window.addEventListener(kind, unlock, true); });
})();
