// Saving a picture into the gallery, owned by the process rather than by a scene. The slot is chosen
// (and promised) when the picture is sent; the saving worker then writes the snapshot of its own
// shot, the JPEG and the slot's store entries, in that order, even if the picture's scene is gone by
// then (the finale's Home and Gallery leave the level at once). The game never waits for the disk.
// A picture that cannot be written, or finds no slot, leaves no slot pointing at nothing and no files.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/image/bitmap.h"
#include "game/pictures/game_state.h"

namespace zoravel {

struct PictureRequest {
  std::shared_ptr<GameState> snapshot;  // of the shot (never shared with a later shot)
  bool isFinale = false;
  std::string level;                     // the level the picture was taken in
};

class PictureRegistry {
 public:
  // Writes the picture as <data folder>/<baseName>.jpg (with "-2", "-3"... if that name is taken)
  // into the slot it promises it now. Returns the path it will have; empty when no slot is left.
  // The picture is shared with the saving worker, not copied.
  static std::filesystem::path Save(std::shared_ptr<const engine::Bitmap> image, const std::string& baseName,
                                    PictureRequest request);
  static std::filesystem::path Save(engine::Bitmap image, const std::string& baseName, PictureRequest request) {
    return Save(std::make_shared<const engine::Bitmap>(std::move(image)), baseName, std::move(request));
  }
  // Pictures requested but not yet registered.
  static int pending();
  // Whether a picture saved now is sure to find a slot: a finale picture always does; an ordinary
  // one while a slot is free that no picture on its way to the disk was promised.
  static bool HasRoomFor(bool isFinale);
  // Counts every slot filled since the start; a gallery wall shows a slot that fills while it is up.
  static int slotsFilled();
  // Waits for the pictures being written and registers them (before the program ends).
  static void Flush();
  // Called with the slot key (or "" when nothing was stored) after each registration.
  static inline std::function<void(const std::string& key, const std::filesystem::path& picture)> onRegistered;
};

}  // namespace zoravel
