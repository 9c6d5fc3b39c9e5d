// The page around the game: the start frame (browsers start sound only after
// a click or a key, so the game starts on one), the loading bar, fullscreen,
// replays dropped onto the page or named by ?replay=URL (same site only).
'use strict';
(function () {
  var start = document.getElementById('start');
  var status = document.getElementById('status');
  var fill = document.getElementById('fill');
  var canvas = document.getElementById('canvas');
  var ready = false, started = false, ended = false, musicAsked = false, musicIn = false;
  var pending = [];  // files for the game once it runs

  function say(text) { status.textContent = text; }

  // The page's sound: making it takes Chromium up to a third of a second, so
  // it is made while the code compiles (off this thread) rather than in the
  // game's start-up. SDL takes it as it finds it; the start click resumes it
  // (browsers start sound only after one).
  function makeSound() {
    if (typeof AudioContext === 'undefined') return;
    try { Module.SDL2.audioContext = new AudioContext(); } catch (e) { /* SDL tries again, or plays silent */ }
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
    // The code compiles as it streams in (a server must send .wasm as
    // application/wasm; otherwise it is compiled after the download, with a
    // warning), and the sound is made meanwhile.
    instantiateWasm: function (imports, receive) {
      var file = function () { return fetch('zelm.wasm', { credentials: 'same-origin' }); };
      var done = function (r) { receive(r.instance, r.module); };
      WebAssembly.instantiateStreaming(file(), imports).then(done, function (e) {
        console.warn('zelm: the code was not compiled while it came in: ' + e);
        return file().then(function (r) { return r.arrayBuffer(); })
          .then(function (b) { return WebAssembly.instantiate(b, imports); }).then(done);
      }).catch(function (e) { console.error('zelm: the code could not be compiled: ' + e); });
      makeSound();
      return {};
    },
    // The game loads behind the start frame; its first frame waits for the click.
    onRuntimeInitialized: function () {
      performance.mark('zelm code and data in');
      say('準備中… / Preparing…');
      Module.callMain([]);
    },
    zelmFirstFrame: loadMusic,
    zelmReady: function () {
      ready = true;
      setTimeout(loadMusic, 2000);
      Module.zelmReadyAt = performance.mark('zelm start frame ready').startTime;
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
