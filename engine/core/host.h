// What the machine the game runs on offers or asks for, answered differently by the desktop
// (host_desktop.cpp) and the browser (host_web.cpp); the build picks one.
#pragma once

namespace engine {

struct Host {
  // Whether slow work may go to a thread of its own. A browser page without cross-origin
  // isolation has no threads: the work is then done where it is asked for.
  static bool HasThreads();
  // Called after every write that must outlive the game (the store's, a saved picture's). Where the
  // data folder is a copy of storage elsewhere (the browser's IndexedDB), the copy is sent on; writes
  // that come while one is on their way go with the next. The desktop's writes are durable already.
  static void DataWritten();
  // Whether a file's data folder lies on a disk that a sync waits for (the desktop's, a phone's), so
  // that every sync saved is time saved; not where the folder is kept in memory and copied on.
  static bool SyncsWaitForADisk();
};

}  // namespace engine
