// Runs inside the game's module before main: the saved data folder and its browser storage.
//
// /sniper-data is kept in the browser's IndexedDB: it is read back before main starts (so the
// game opens its saved settings and progress as on the desktop) and written back after every
// save (the game asks through Module.sniperFlush), so a reload continues where the player was.
var Module = typeof Module !== 'undefined' ? Module : {};
Module.arguments = Module.arguments || ['--data-dir', '/sniper-data'];
// page.html?autoplay: the simulator's bot plays each mission (input only, as a player would:
// the tests' way to win one in the browser); the menus stay the player's.
if (typeof location !== 'undefined' && /[?&]autoplay(=[^&]*)?(&|$)/.test(location.search) &&
    Module.arguments.indexOf('--autoplay') < 0) Module.arguments.push('--autoplay');
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  // page.html?log=debug: the game logs more (start-up phases among others), as SNIPER_LOG=debug.
  if (typeof location !== 'undefined' && /[?&]log=debug(&|$)/.test(location.search)) ENV.SNIPER_LOG = 'debug';
  FS.mkdir('/sniper-data');
  FS.mount(IDBFS, {}, '/sniper-data');
  addRunDependency('sniper-data');
  FS.syncfs(true, function (err) {
    if (err) {
      // What is stored may still be there: writing this session's fresh state over it would
      // lose it, so this session keeps its saves in memory only.
      Module.storageUnreadable = true;
      console.warn('sniper: saved data could not be read back (' + err + '); this session ' +
                   'starts fresh and is not saved, so what is stored stays as it was');
    }
    removeRunDependency('sniper-data');
  });
});

// One write-back at a time; saves made while one runs are taken by one more after it. Each
// starts from the event loop, after the write that asked for it (it asks from inside its
// commit). Module.storageIdle tells the page (and its tests) that everything asked is stored.
(function () {
  var running = false, queued = false, again = false;
  Module.storageIdle = true;
  function run() {
    running = true;
    again = false;
    FS.syncfs(false, function (err) {
      if (err) console.warn('sniper: saving to browser storage failed: ' + err);
      running = false;
      if (again) Module.sniperFlush();
      else Module.storageIdle = true;
    });
  }
  Module.sniperFlush = function () {
    if (Module.storageUnreadable) return;
    Module.storageIdle = false;
    if (running) { again = true; return; }
    if (queued) return;
    queued = true;
    setTimeout(function () { queued = false; run(); }, 0);
  };
})();

// SDL's web audio calls this once it has made its AudioContext (newer emscripten releases
// provide it). Browsers keep sound off until the player does something: the first key,
// click or touch on the page starts it.
function autoResumeAudioContext(ctx) {
  var kinds = ['keydown', 'mousedown', 'pointerdown', 'touchstart'];
  function resume() {
    if (ctx.state !== 'suspended') return stop();
    ctx.resume().then(stop, function () {});
  }
  function stop() {
    kinds.forEach(function (k) { document.removeEventListener(k, resume, true); });
  }
  kinds.forEach(function (k) { document.addEventListener(k, resume, true); });
}

// SDL's web audio calls its C callback through this helper (newer emscripten releases always
// include it; this one only on request, and the linker does not read SDL's JavaScript).
function dynCall(signature, pointer, args) {
  return wasmTable.get(pointer).apply(null, args || []);
}

// Each time the page loses a locked pointer (the browser lets go of it on Escape, or when the
// window loses focus) the count goes up; the game reads it every frame (engine/platform), so
// a loss is seen even when a click locks the pointer again before the next frame.
if (typeof document !== 'undefined') {
  // The browser refuses a lock asked for within a moment of the player leaving one (Escape,
  // then Resume at once); the next click in the game asks again, so the refusal is only noted.
  var requestLock = Element.prototype.requestPointerLock;
  if (requestLock) {
    Element.prototype.requestPointerLock = function () {
      var asked = requestLock.apply(this, arguments);
      if (asked && asked.catch) {
        asked.catch(function (e) { console.log('sniper: pointer lock refused (' + e.message + '); a click asks again'); });
      }
      return asked;
    };
  }
  Module.pointerLockLosses = 0;
  document.addEventListener('pointerlockchange', function () {
    if (!document.pointerLockElement) Module.pointerLockLosses++;
  });
}
