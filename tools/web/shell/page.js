// The page around the game: the start frame (browsers start sound only after
// a click or a key, so the game starts on one), the loading bar, fullscreen,
// replays dropped onto the page or named by ?replay=URL (same site only).
'use strict';
(function () {
  var start = document.getElementById('start');
  var status = document.getElementById('status');
  var fill = document.getElementById('fill');
  var canvas = document.getElementById('canvas');
  var ready = false, started = false, ended = false, musicAsked = false, musicIn = false, loaded = false;
  var pending = [];  // files for the game once it runs

  function say(text) { status.textContent = text; }

  // What the title's first frame does not need: the play scene's pictures
  // and the sound (SDL makes the page's audio context as the game opens it,
  // which takes Chromium up to half a second of this thread). Once the first
  // frame is on the screen (the player looks at the title meanwhile), or at
  // the click if that comes first; the click resumes the sound (browsers
  // start it only after one).
  function finishLoading() {
    if (loaded) return;
    loaded = true;
    Module.ccall('zelm_finish_loading', null, [], []);
    performance.mark('zelm loading finished');
  }

  // The tunes follow the title's first frame, so that their package (the
  // largest) takes no time from it, or come in while the start frame waits
  // for a player who takes a while to click. The title plays its tune once
  // it is in.
  function loadMusic() {
    if (musicAsked) return;
    musicAsked = true;
    var music = document.createElement('script');
    music.src = 'zelm-music.data.js';
    document.body.appendChild(music);
  }

  window.Module = {
    canvas: canvas,
    SDL2: {},
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    // The music package is in once nothing more is pending after it was asked for.
    monitorRunDependencies: function (left) {
      if (musicAsked && left === 0 && !musicIn) {
        musicIn = true;
        Module.ccall('zelm_music_arrived', null, [], []);
      }
    },
    setStatus: function (text) {
      var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
      if (m) fill.style.width = (100 * m[1] / m[2]) + '%';
    },
    // The code as index.html's script compiled it while it came in; without
    // that (a server that sends .wasm under another type), compiled after
    // the download, with a warning.
    instantiateWasm: function (imports, receive) {
      window.zelmCode.then(function (module) {
        return WebAssembly.instantiate(module, imports).then(function (instance) { receive(instance, module); });
      }, function (e) {
        console.warn('zelm: the code was not compiled while it came in: ' + e);
        return fetch('zelm.wasm', { credentials: 'same-origin' }).then(function (r) { return r.arrayBuffer(); })
          .then(function (b) { return WebAssembly.instantiate(b, imports); })
          .then(function (r) { receive(r.instance, r.module); });
      }).catch(function (e) { console.error('zelm: the code could not be compiled: ' + e); });
      return {};
    },
    // The game loads behind the start frame and draws its first frame under
    // it; the next frames wait for the click.
    onRuntimeInitialized: function () {
      performance.mark('zelm code and data in');
      say('準備中… / Preparing…');
      Module.callMain([]);
    },
    // The start frame lets the title show through; the rest of the loading
    // follows once this frame is on the screen (the page's next frame begins).
    zelmFirstFrame: function () {
      start.classList.add('shown');
      loadMusic();
      requestAnimationFrame(function () {
        performance.mark('zelm first frame shown');
        setTimeout(function () { if (!ended) finishLoading(); }, 0);
      });
    },
    zelmReady: function () {
      ready = true;
      setTimeout(loadMusic, 2000);
      performance.mark('zelm start frame ready');
      start.classList.add('ready');
      say('クリックでスタート / Click to start');
    },
    zelmEnded: function () {
      ended = true;
      start.classList.remove('hidden');
      say('ゲームを終えました。クリックでもう一度 / Ended: click to play again');
    },
  };

  // A file the game hands over (the ranking's E: the last game's replay).
  Module.zelmDownload = function (path) {
    var a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob([FS.readFile(path)], { type: 'application/octet-stream' }));
    a.download = path.split('/').pop();
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function () { URL.revokeObjectURL(a.href); }, 10000);
  };

  function begin() {
    if (ended) { location.reload(); return; }
    if (!ready || started) return;
    started = true;
    Module.zelmClickedAt = performance.mark('zelm clicked').startTime;
    start.classList.add('hidden');
    finishLoading();
    var audio = Module.SDL2.audioContext;
    if (audio && audio.state === 'suspended') audio.resume();
    canvas.focus();
    Module.ccall('zelm_start', null, [], []);
    pending.forEach(playFile);
    pending = [];
  }
  start.addEventListener('click', begin);
  window.addEventListener('keydown', function (e) {
    // Escape leaves the browser's fullscreen; it must not also end the game.
    if (e.key === 'Escape') { e.stopImmediatePropagation(); return; }
    if (!started || ended) { if (e.key === 'Enter' || e.key === ' ') { e.preventDefault(); begin(); } }
  }, true);

  // A tab out of sight gets no frames: its sound waits with the game, and
  // both go on when the tab is back.
  document.addEventListener('visibilitychange', function () {
    var audio = Module.SDL2.audioContext;
    if (!started || ended || !audio) return;
    if (document.hidden) audio.suspend(); else audio.resume();
  });

  var dropped = 0;
  function playFile(file) {
    if (!started) { pending.push(file); return; }
    FS.mkdirTree('/tmp/replays');
    var path = '/tmp/replays/' + (++dropped) + '-' + file.name.replace(/[^\w.\-]/g, '_');
    FS.writeFile(path, file.bytes);
    Module.ccall('zelm_play_file', null, ['string'], [path]);
  }

  document.addEventListener('dragover', function (e) {
    e.preventDefault();
    document.body.classList.add('dragging');
  });
  document.addEventListener('dragleave', function () { document.body.classList.remove('dragging'); });
  document.addEventListener('drop', function (e) {
    e.preventDefault();
    document.body.classList.remove('dragging');
    Array.prototype.forEach.call(e.dataTransfer.files, function (f) {
      f.arrayBuffer().then(function (b) { playFile({ name: f.name, bytes: new Uint8Array(b) }); });
    });
  });

  document.getElementById('fullscreen').addEventListener('click', function () {
    var stage = document.getElementById('stage');
    if (stage.requestFullscreen) stage.requestFullscreen();
    canvas.focus();
  });

  // ?replay=URL: a replay of this site (the score board's "watch"), played
  // once the game runs. Another site's file is refused.
  var named = new URLSearchParams(location.search).get('replay');
  if (named) {
    var url = new URL(named, location.href);
    if (url.origin !== location.origin) {
      console.warn('zelm: only a replay of this site can be played: ' + url.href);
    } else {
      fetch(url).then(function (r) {
        if (!r.ok) throw new Error(r.status + ' ' + r.statusText);
        return r.arrayBuffer();
      }).then(function (b) {
        playFile({ name: url.pathname.split('/').pop() || 'replay.rpy', bytes: new Uint8Array(b) });
      }).catch(function (err) { console.warn('zelm: the replay could not be fetched: ' + err); });
    }
  }
})();
