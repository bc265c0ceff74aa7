// Runs inside linkfall.js before the program starts (linked with --pre-js).
//
// The data folder /data lives in the browser's IndexedDB: it is mounted and filled from there before
// main() runs, so the game finds its saved progress as on a phone's disk. When the browser refuses
// the storage (a private window, a blocked site, a full quota) the game starts with an empty folder
// and plays on; nothing is written back then.
Module['preRun'] = [].concat(Module['preRun'] || []);
Module['preRun'].unshift(function () {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('linkfall-data');
  var started = false;
  function go() {
    if (started) return;
    started = true;
    removeRunDependency('linkfall-data');
  }
  try {
    FS.syncfs(true, function (error) {
      if (error) console.warn('linkfall: the saved data cannot be read from the browser storage: ' + error);
      go();
    });
  } catch (e) {
    console.warn('linkfall: no browser storage: ' + e);
    go();
  }
});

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
