// The Fizzcup trailer, frame by frame: animals hop from the island onto the boat, the boat sails
// off, and a title card with rising bubbles names the app. The same story in every language; only
// the title card's words differ.
#pragma once

#include <string>
#include <vector>

#include "engine/image/bitmap.h"

namespace trailer {

constexpr int kWidth = 480, kHeight = 270, kFps = 24;
constexpr float kSeconds = 10;

struct TitleCard {
  std::string title, tagline, language;
};

class Sequence {
 public:
  explicit Sequence(const TitleCard& card);
  bool ok() const { return ok_; }
  int frameCount() const { return static_cast<int>(kSeconds * kFps); }
  engine::Bitmap Frame(int index) const;
  // When each animal leaves the island (seconds): the soundtrack hops with them.
  static std::vector<float> HopTimes();
  static constexpr float kTitleAt = 7.0f;

 private:
  struct Art {
    engine::Bitmap image;
    bool ok() const { return !image.empty(); }
  };
  static Art Load(const std::string& path, float height);
  std::vector<Art> animals_;
  Art boat_, island_, cloud_, sun_, title_, tagline_, peek_;
  bool ok_ = false;
};

// The soundtrack: a music-box tune over soft chords, a hop for each jump and a chime for the title.
std::vector<float> Soundtrack(int rate);

}  // namespace trailer
