// The gallery put back in order when the game starts, before the first scene: a game stopped while
// it was saving (killed, out of battery) leaves half-written files and pictures whose slot was never
// filled. The start-up step removes the partial pictures and the temporary files of the writes that
// were cut short, and finds the pictures again that no slot names: a picture that decodes, with the
// saved scene written next to it, goes into a free slot (the finale picture where a finale picture
// would go). When the store started fresh (new, emptied, or replacing a damaged file) every picture
// of the data folder is such a picture, and the gallery is rebuilt from them, oldest first.
//
// A picture saved just before the device stopped may be found whole under its ".part" name with
// a slot already naming it (the rename into place had not reached the disk): it is put in place.
//
// Only the game's own files are touched: pictures "Zoravel_yy-MM-dd_hh-mm-ss[-n].jpg", saved scenes
// "<slot key>_hh-mm-ss_dd-MM-yy.json" (on Android in "GameStates"), their ".part" and
// ".<name>.tmp-<pid>-<n>" files. A file that a slot names is never removed.
#pragma once

#include <string>

namespace zoravel {

class PictureRecovery {
 public:
  struct Report {
    int partials = 0;          // partial pictures removed
    int putInPlace = 0;        // whole pictures a slot names, found under their .part name and renamed
    int temporaries = 0;       // temporary files removed
    int found = 0;             // pictures put back into the gallery
    int withoutScene = 0;      // of those, pictures whose saved scene was missing or broken
    int unplaced = 0;          // pictures removed because no slot could take them
    int broken = 0;            // pictures removed because they do not decode
    int scenesAlone = 0;       // saved scenes removed because no picture belongs to them
  };
  // Runs the step on the data folder (installed as a start-up hook).
  static Report Run();

  // The game's own names.
  static bool IsPictureName(const std::string& name);
  static bool IsStateName(const std::string& name);
  static bool IsPartialName(const std::string& name);
  static bool IsTemporaryName(const std::string& name);

  // A picture file and the saved scene written with it are at most this far apart in time.
  static constexpr double kPairWindowSeconds = 60;
};

}  // namespace zoravel
