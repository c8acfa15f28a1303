// The game's data folder (/data: the store, the pictures) lives in IndexedDB. It is read in before
// the game starts, and sent back after every durable write (the game calls zoravelDataWritten).
Module["preRun"] = Module["preRun"] || [];
Module["preRun"].push(function () {
  FS.mkdir("/data");
  FS.mount(IDBFS, {}, "/data");
  addRunDependency("data-folder");
  FS.syncfs(true, function (err) {
    if (err) console.error("zoravel: the saved data could not be read: " + err);
    removeRunDependency("data-folder");
  });
});

(function () {
  var syncing = false;
  var again = false;
  // How many sends have finished, for the page and its tests.
  Module["zoravelDataSaves"] = 0;
  Module["zoravelDataSyncing"] = function () {
    return syncing || again;
  };
  function send() {
    syncing = true;
    again = false;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) console.error("zoravel: the saved data could not be written: " + err);
      else Module["zoravelDataSaves"]++;
      if (again) send();
    });
  }
  // Writes that come while a send is on its way go with the next one.
  Module["zoravelDataWritten"] = function () {
    if (syncing) again = true;
    else send();
  };
})();
