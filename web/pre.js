// Pulse Gym's side of the page, run inside the game's module before main (emcc --pre-js):
//  - the save folder: /save is the browser's IndexedDB (IDBFS), read in before main starts; a
//    browser that refuses (private mode, no IndexedDB, a failing database, another tab playing on
//    the same save) gets a folder in memory and a notice, and the game plays without keeping;
//  - writing the folder back after each save the game makes (one write at a time);
//  - the page's visibility and focus, the back gesture and the first touch (sound may start only
//    after one), passed to the game;
//  - a notice strip, links the game opens, and Module.pulsegymQuery for tests.
(function () {
  'use strict';
  var SAVE_ROOT = '/save';
  var MEMORY_ROOT = '/memory';
  var FOLDER = 'pulsegym';
  // A database that never answers must not keep the game from starting.
  var STORAGE_TIMEOUT_MS = 10000;
  // Another tab that holds the save lets go of it when it closes (a reload takes a moment).
  var LOCK_WAIT_MS = 3000;

  var meta = document.querySelector('meta[name="pulsegym:store-page"]');
  var storage = (Module['pulsegymStorage'] = {
    persistent: false,
    folder: MEMORY_ROOT + '/' + FOLDER,
    reason: '',
    storePage: meta ? meta.getAttribute('content') || '' : '',
    syncs: 0,
    syncFailures: 0,
  });

  function notice(text, link) {
    var box = document.getElementById('notice');
    if (!box) return;
    box.textContent = text;
    if (link) {
      var a = document.createElement('a');
      a.href = link;
      a.target = '_blank';
      a.rel = 'noopener';
      a.textContent = link;
      box.appendChild(document.createTextNode(' '));
      box.appendChild(a);
    }
    box.hidden = false;
  }
  function clearNotice() {
    var box = document.getElementById('notice');
    if (box) box.hidden = true;
  }
  Module['pulsegymNotice'] = notice;

  function describe(error) {
    if (!error) return 'unknown error';
    if (typeof error === 'string') return error;
    if (error.name && error.message) return error.name + ': ' + error.message;
    return String(error.message || error.name || error.errno || error);
  }
  function isQuota(error) {
    var text = describe(error);
    return /quota/i.test(text);
  }

  // --- The save folder ---------------------------------------------------------------------------

  function useMemory(why) {
    storage.persistent = false;
    storage.folder = MEMORY_ROOT + '/' + FOLDER;
    storage.reason = why;
    console.warn('pulsegym: the progress is not kept: ' + why);
    notice('Your progress is not kept here: ' + why + '. You can play, but it is gone when the page closes.');
  }

  Module['pulsegymKeepNothing'] = useMemory;

  // Holds the save for this tab while the page lives, so two tabs never overwrite each other's save.
  function claimSave(onClaimed, onRefused) {
    if (!navigator.locks || !navigator.locks.request || typeof AbortController === 'undefined') {
      onClaimed();
      return;
    }
    var abort = new AbortController();
    var timer = setTimeout(function () { abort.abort(); }, LOCK_WAIT_MS);
    navigator.locks.request('pulsegym-save', { signal: abort.signal }, function () {
      clearTimeout(timer);
      onClaimed();
      return new Promise(function () {});
    }).catch(function (error) {
      clearTimeout(timer);
      onRefused(error && error.name === 'AbortError' ? 'Pulse Gym is open in another tab'
                                                     : 'the browser could not lock the save: ' + describe(error));
    });
  }

  Module['preRun'] = [].concat(Module['preRun'] || []);
  Module['preRun'].push(function () {
    FS.mkdir(MEMORY_ROOT);
    addRunDependency('pulsegym-save');
    var settled = false;
    function settle(why) {
      if (settled) return;
      settled = true;
      if (why) {
        useMemory(why);
      } else {
        storage.persistent = true;
        storage.folder = SAVE_ROOT + '/' + FOLDER;
      }
      removeRunDependency('pulsegym-save');
    }
    var timer = setTimeout(function () { settle('the browser\'s storage did not answer'); }, STORAGE_TIMEOUT_MS);
    var database = null;
    try {
      database = typeof indexedDB !== 'undefined' ? indexedDB : null;
    } catch (error) {
      database = null;  // some browsers throw here when the page may keep nothing
    }
    if (!database) {
      clearTimeout(timer);
      settle('this browser gives the page no storage');
      return;
    }
    claimSave(function () {
      try {
        FS.mkdir(SAVE_ROOT);
        FS.mount(IDBFS, {}, SAVE_ROOT);
        FS.syncfs(true, function (error) {
          clearTimeout(timer);
          settle(error ? 'the browser\'s storage refused: ' + describe(error) : '');
        });
      } catch (error) {
        clearTimeout(timer);
        settle('the browser\'s storage refused: ' + describe(error));
      }
    }, function (why) {
      clearTimeout(timer);
      settle(why);
    });
  });

  // One write-back at a time; requests during a write make one more write after it.
  var syncing = false;
  var syncAgain = false;
  var syncWaiters = [];
  function sync() {
    if (!storage.persistent) return;
    if (syncing) {
      syncAgain = true;
      return;
    }
    syncing = true;
    FS.syncfs(false, function (error) {
      syncing = false;
      if (error) {
        storage.syncFailures++;
        console.error('pulsegym: the browser did not take the save: ' + describe(error));
        notice(isQuota(error) ? 'The browser\'s storage for this page is full: your latest progress is not kept.'
                              : 'The browser did not take the save: your latest progress is not kept.');
      } else {
        if (storage.syncFailures > 0 && !syncAgain) clearNotice();
        storage.syncs++;
      }
      if (Module['_pulsegym_page_sync_result']) Module['_pulsegym_page_sync_result'](error ? 0 : 1, isQuota(error) ? 1 : 0);
      if (syncAgain) {
        syncAgain = false;
        sync();
        return;
      }
      var waiters = syncWaiters;
      syncWaiters = [];
      waiters.forEach(function (w) { w(!error); });
    });
  }
  Module['pulsegymSync'] = sync;

  // A page that hides may be frozen or closed before a write-back's first round trip: the save's
  // own files go into the database at once, in one transaction asked for right here, and the usual
  // write-back follows for the rest (log, analytics, files moved aside). Same records as IDBFS
  // writes, so that write-back finds them current.
  var SAVE_FILES = ['prefs.db', 'prefs.db-wal', 'prefs.db-shm'];
  function flushNow() {
    if (!storage.persistent) return;
    var db = IDBFS.dbs[SAVE_ROOT];
    if (db) {
      try {
        var transaction = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
        var store = transaction.objectStore(IDBFS.DB_STORE_NAME);
        SAVE_FILES.forEach(function (name) {
          var path = storage.folder + '/' + name;
          var stat;
          try {
            stat = FS.stat(path);
          } catch (error) {
            return;  // no such file (yet)
          }
          if (!FS.isFile(stat.mode)) return;
          var contents = MEMFS.getFileDataAsTypedArray(FS.lookupPath(path).node).slice();
          store.put({ 'timestamp': stat.mtime, 'mode': stat.mode, 'contents': contents }, path);
        });
        transaction.onerror = function (event) {
          console.error('pulsegym: the save could not be kept as the page hid: ' + describe(transaction.error));
          event.preventDefault();
        };
        if (transaction.commit) transaction.commit();
      } catch (error) {
        console.error('pulsegym: the save could not be kept as the page hid: ' + describe(error));
      }
    }
    sync();
  }
  Module['pulsegymFlushNow'] = flushNow;
  // Resolves once every write asked for so far has ended (tests wait on it before a reload).
  Module['pulsegymSynced'] = function () {
    return new Promise(function (resolve) {
      if (!syncing) {
        resolve(true);
        return;
      }
      syncWaiters.push(resolve);
    });
  };

  // --- The page's life, passed to the game --------------------------------------------------------

  var started = false;
  Module['pulsegymStarted'] = function () {
    started = true;
    if (document.visibilityState === 'hidden') Module['_pulsegym_page_visibility'](0);
  };
  function call(name, value) {
    if (started && Module[name]) Module[name](value);
  }
  document.addEventListener('visibilitychange', function () {
    call('_pulsegym_page_visibility', document.visibilityState === 'hidden' ? 0 : 1);
  });
  // A page closing or going into the back-forward cache: the save goes first, then the folder.
  window.addEventListener('pagehide', function () { call('_pulsegym_page_visibility', 0); });
  window.addEventListener('pageshow', function (event) {
    if (event.persisted && document.visibilityState !== 'hidden') call('_pulsegym_page_visibility', 1);
  });
  window.addEventListener('blur', function () { call('_pulsegym_page_focus', 0); });
  window.addEventListener('focus', function () { call('_pulsegym_page_focus', 1); });

  // The back gesture closes the top pop-up, as the phone's back key does: the page keeps one
  // history entry of its own above the game and puts it back after each back.
  // A reload keeps the page on its own entry: it is still there.
  var backGuard = !!(history.state && history.state.pulsegym === 'back');
  function guardBack() {
    if (backGuard) return;
    backGuard = true;
    history.pushState({ pulsegym: 'back' }, '');
  }
  window.addEventListener('popstate', function () {
    if (!backGuard) return;
    backGuard = false;
    call('_pulsegym_page_back');
    guardBack();
  });

  // Browsers start sound only after a touch, a click or a key; the first one wakes it up. It also
  // asks that the save be kept even when the device runs short of space (browsers that grant it
  // without asking do so for a page in use).
  var askedToPersist = false;
  function onGesture() {
    guardBack();
    if (!askedToPersist && storage.persistent && navigator.storage && navigator.storage.persist) {
      askedToPersist = true;
      navigator.storage.persist().catch(function () {});
    }
    var sdl = Module['SDL2'];
    var audio = sdl && sdl.audioContext;
    if (audio && audio.state === 'suspended' && audio.resume) audio.resume();
    if (audio && audio.state === 'running') {
      ['pointerdown', 'pointerup', 'touchend', 'mousedown', 'keydown'].forEach(function (type) {
        document.removeEventListener(type, onGesture, true);
      });
    }
  }
  ['pointerdown', 'pointerup', 'touchend', 'mousedown', 'keydown'].forEach(function (type) {
    document.addEventListener(type, onGesture, true);
  });

  // --- Links, first frame, questions --------------------------------------------------------------

  Module['pulsegymOpenLink'] = function (url) {
    url = String(url);
    if (!/^https?:\/\/[^\s]+$/i.test(url)) return false;  // web pages only, never script
    var tab = null;
    try {
      tab = window.open(url, '_blank');
    } catch (error) {
      tab = null;
    }
    if (tab) {
      try { tab.opener = null; } catch (error) {}
      return true;
    }
    notice('Rate Pulse Gym:', url);
    return false;
  };

  Module['pulsegymFirstFrame'] = function (programSeconds) {
    Module['pulsegymFirstFrameMs'] = performance.now();
    Module['pulsegymFirstFrameProgramSeconds'] = programSeconds;
    document.documentElement.classList.add('pulsegym-playing');
  };

  // The frames run so far: "first frame after ...; N frames; frame time mean ...".
  Module['pulsegymTiming'] = function () {
    if (!started || !Module['_pulsegym_page_timing']) return null;
    Module['_pulsegym_page_timing']();
    return Module['pulsegymTimingText'];
  };

  // A play-script query ("gold", "guide Energy", "pref Gold", "text DataWindow/...") answered from
  // the running game; null before it runs. Reading only: nothing in the game changes.
  Module['pulsegymQuery'] = function (question) {
    if (!started || !Module['_pulsegym_page_query']) return null;
    Module['pulsegymQuestion'] = String(question);
    Module['_pulsegym_page_query']();
    return Module['pulsegymAnswer'];
  };
})();
