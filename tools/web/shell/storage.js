// The player's files in the browser's storage (IndexedDB): /save is mounted
// and read in before main runs, and written back whenever the game closes a
// file it wrote, renames one (the save and the settings are written beside
// and renamed over) or removes one: when the desktop game's files change on
// disk. One write-back runs at a time; changes meanwhile make one more.
// The reading starts as this script runs (preInit), beside the code's
// compiling, not once the code is in (preRun): it takes IndexedDB about a
// tenth of a second.
Module.preInit = Module.preInit || [];
Module.preInit.push(function () {
  FS.mkdir('/save');
  FS.mount(IDBFS, {}, '/save');
  addRunDependency('zelm-storage');
  FS.syncfs(true, function (err) {
    performance.mark('zelm storage read');
    if (err) console.warn('zelm: the saved files could not be read: ' + err);
    removeRunDependency('zelm-storage');
  });

  // Started after the frame that wrote (its temporary files are renamed or
  // gone by then). A file that goes while IndexedDB is being read makes the
  // write-back fail: it is tried again, up to three times in a row.
  var running = false, again = false, scheduled = false, failures = 0;
  function writeBack() {
    if (scheduled) return;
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
});
