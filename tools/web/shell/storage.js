// The player's files in the browser's storage (IndexedDB): /save is mounted
// and read in before main runs, and written back whenever the game closes a
// file it wrote, renames one (the save and the settings are written beside
// and renamed over) or removes one: when the desktop game's files change on
// disk. One write-back runs at a time; changes meanwhile make one more.
// The reading starts with the page (index.html), beside the downloads and
// the code's compiling, and is put into the file system once the code is in
// (preRun): until then the file system cannot take a file (its memory is the
// code's), which is why syncfs cannot do the reading. IndexedDB takes about
// a tenth of a second, the first time in a browser more.
Module.preInit = Module.preInit || [];
Module.preInit.push(function () {
  FS.mkdir('/save');
  FS.mount(IDBFS, {}, '/save');
  addRunDependency('zelm-storage');
  var stored = null;
  if (IDBFS.DB_STORE_NAME !== 'FILE_DATA') throw new Error('zelm: the page reads another store than IDBFS writes');
  window.zelmStored.then(function (entries) {
    stored = entries;
  }, function (err) {
    console.warn('zelm: the saved files could not be read: ' + err);
    stored = {};
  }).then(function () { removeRunDependency('zelm-storage'); });
  // Folders before the files in them, as syncfs would; what is put in is
  // what IndexedDB holds, so it is not written back.
  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    putting = true;
    Object.keys(stored).sort().forEach(function (path) {
      IDBFS.storeLocalEntry(path, stored[path], function (err) {
        if (err) console.warn('zelm: ' + path + ' could not be read: ' + err);
      });
    });
    stored = null;
    putting = false;
  });

  // Started after the frame that wrote (its temporary files are renamed or
  // gone by then). A file that goes while IndexedDB is being read makes the
  // write-back fail: it is tried again, up to three times in a row.
  var running = false, again = false, scheduled = false, failures = 0, putting = false;
  function writeBack() {
    if (scheduled || putting) return;
    scheduled = true;
    setTimeout(function () { scheduled = false; store(); }, 0);
  }
  function store() {
    if (running) { again = true; return; }
    running = true;
    FS.syncfs(false, function (err) {
      running = false;
      if (err && ++failures < 3) again = true;
      else if (err) console.warn('zelm: the files could not be stored: ' + err);
      if (!err) failures = 0;
      if (again) { again = false; writeBack(); }
      else if (Module.zelmStored) Module.zelmStored();
    });
  }
  function inSave(path) { return typeof path === 'string' && path.indexOf('/save/') === 0; }
  var close = FS.close, rename = FS.rename, unlink = FS.unlink;
  FS.close = function (stream) {
    var wrote = stream && inSave(stream.path) && (stream.flags & 3) !== 0;  // O_WRONLY or O_RDWR
    var r = close.apply(FS, arguments);
    if (wrote) writeBack();
    return r;
  };
  FS.rename = function (from, to) {
    var r = rename.apply(FS, arguments);
    if (inSave(FS.lookupPath(to).path)) writeBack();
    return r;
  };
  FS.unlink = function (path) {
    var full = FS.lookupPath(path).path;
    var r = unlink.apply(FS, arguments);
    if (inSave(full)) writeBack();
    return r;
  };
  Module.zelmWriteBack = writeBack;
  // Whether a write-back is still to finish (the page test waits for it).
  Module.zelmStoring = function () { return running || scheduled || again; };
});
