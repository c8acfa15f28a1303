/*
 * Draws the trailer frame by frame from art and words loaded once in the constructor. Each frame
 * depends only on its index, through the time t, so frames can be drawn in any order and come out
 * the same. First the animals hop from the island to the boat, which then sails off; later a title
 * card fades in over that scene and replaces it. Check ok() before asking for frames.
 */
#include "trailer/sequence.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/render/fonts.h"
#include "engine/render/texture.h"
#include "trailer/painter.h"

namespace trailer {

namespace {

const char* const kAnimals[] = {"art/animals/giraffe/full.svg", "art/animals/elephant/full.svg",
                                "art/animals/lion/full.svg", "art/animals/zebra/full.svg"};
// Heights in the order of kAnimals; the two lists must stay in step.
const float kAnimalHeight[] = {96, 70, 58, 62};
constexpr float kHopSeconds = 0.9f;
constexpr float kSeaLevel = 200;

float Ease(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
}

}  // namespace

Sequence::Art Sequence::Load(const std::string& path, float height) {
  Art art;
  if (auto tex = engine::SpriteCache::Get(path, height)) art.image = tex->image();
  if (!art.ok()) std::fprintf(stderr, "trailer: cannot draw %s\n", path.c_str());
  return art;
}

Sequence::Sequence(const TitleCard& card) {
  for (size_t i = 0; i < 4; ++i) animals_.push_back(Load(kAnimals[i], kAnimalHeight[i]));
  boat_ = Load("art/savana/boat.svg", 70);
  island_ = Load("art/savana/island.svg", 110);
  cloud_ = Load("art/savana/cloud_1.svg", 40);
  sun_ = Load("art/savana/sun.svg", 60);
  peek_ = Load("art/animals/giraffe/full.svg", 120);
  auto text = [&](const std::string& words, int px) {
    Art a;
    if (auto tex = engine::Fonts::Render(words, px, card.language)) a.image = tex->image();
    if (!a.ok()) std::fprintf(stderr, "trailer: cannot write \"%s\"\n", words.c_str());
    return a;
  };
  title_ = text(card.title, 64);
  tagline_ = text(card.tagline, 24);
  // Only the pieces the story can't do without decide ok_. A missing cloud, sun or title-card
  // giraffe is reported but doesn't stop the trailer.
  ok_ = boat_.ok() && island_.ok() && title_.ok() && tagline_.ok() &&
        std::all_of(animals_.begin(), animals_.end(), [](const Art& a) { return a.ok(); });
}

// One start time for each animal, read by index in Frame. The last hop ends at 4.7 + 0.9 = 5.6 s,
// before the boat leaves at 6.0 s.
std::vector<float> Sequence::HopTimes() { return {0.8f, 2.1f, 3.4f, 4.7f}; }

engine::Bitmap Sequence::Frame(int index) const {
  const float t = static_cast<float>(index) / kFps;
  engine::Bitmap f(kWidth, kHeight);
  // The scene is still drawn during the card's half-second fade, because the fade mixes the two;
  // after that the card covers it completely.
  if (t < kTitleAt + 0.5f) {
    FillGradient(f, {120, 196, 245}, {214, 240, 250});
    Blend(f, sun_.image, 390, 18, 1);
    Blend(f, cloud_.image, static_cast<int>(60 + t * 9), 30, 0.95f);
    Blend(f, cloud_.image, static_cast<int>(250 + t * 6), 55, 0.8f);
    const float phase = t * 2.4f;
    Blend(f, island_.image, -40, static_cast<int>(kSeaLevel - island_.image.height * 0.62f), 1);
    // The boat bobs on the waves and sails off once everyone is aboard.
    const float sail = Ease((t - 6.0f) / 1.6f) * 380;
    const float boatX = 250 + sail;
    const float boatMid = boatX + boat_.image.width * 0.5f;
    const float boatTop = SeaLevelAt(boatMid, kSeaLevel, 5, phase) - boat_.image.height * 0.62f;
    const float deck = boatTop + boat_.image.height * 0.42f;
    const std::vector<float> hops = HopTimes();
    const float islandTop = kSeaLevel - island_.image.height * 0.5f;
    for (size_t i = 0; i < animals_.size(); ++i) {
      const engine::Bitmap& a = animals_[i].image;
      const float fromX = 10 + 34 * static_cast<float>(i), fromY = islandTop + 8 - a.height;
      const float toX = boatX + 40 + 52 * static_cast<float>(i) - a.width * 0.3f, toY = deck - a.height;
      // Progress of this animal's hop: 0 while it waits, 1 once aboard. The landing point is
      // worked out from the boat's current place, so an animal aboard bobs and sails with it.
      const float k = std::clamp((t - hops[i]) / kHopSeconds, 0.0f, 1.0f);
      float x = fromX + (toX - fromX) * k;
      // A straight path with a sine arc on top, 70 pixels high at k = 0.5, which the first animal
      // reaches at 1.25 s.
      float y = fromY + (toY - fromY) * k - std::sin(k * 3.14159f) * 70;
      if (k <= 0) y += -std::abs(std::sin(t * 5 + static_cast<float>(i))) * 4;  // impatient little hops
      if (k >= 1) x = toX;
      Blend(f, a, static_cast<int>(x), static_cast<int>(y), 1);
    }
    // Drawn after the animals, so the hull hides their feet, and before the sea, so the water
    // hides the bottom of the hull.
    Blend(f, boat_.image, static_cast<int>(boatX), static_cast<int>(boatTop), 1);
    FillSea(f, kSeaLevel + 18, 4, phase, {70, 160, 220}, {26, 84, 150});
  }
  if (t >= kTitleAt) {
    // The title card: it fades in over the sea, then its bubbles rise.
    const float in = std::clamp((t - kTitleAt) / 0.5f, 0.0f, 1.0f);
    engine::Bitmap card(kWidth, kHeight);
    FillGradient(card, {255, 214, 120}, {255, 150, 120});
    for (int b = 0; b < 14; ++b) {
      const float speed = 30 + 9 * static_cast<float>(b % 5);
      const float bx = 20 + 33.0f * static_cast<float>(b) + 8 * std::sin(t * 2 + static_cast<float>(b));
      // Each bubble climbs from 20 pixels below the picture to 20 above and starts again. With a
      // radius of at most 10 it is out of sight when it jumps back.
      const float by = kHeight + 20 - std::fmod((t - kTitleAt) * speed + 37.0f * static_cast<float>(b), kHeight + 40.0f);
      FillDisc(card, bx, by, 4 + static_cast<float>(b % 4) * 2, {255, 255, 255}, 0.55f);
    }
    Blend(card, peek_.image, 20, kHeight - peek_.image.height + 30, 1);
    // A damped swing from 0 past 1 and back to rest. The title starts 40 pixels low at row 100,
    // overshoots to row 52 at the 1.2 clamp and settles at 60.
    const float pop = 1 - std::exp(-(t - kTitleAt) * 6) * std::cos((t - kTitleAt) * 14);
    const int titleY = static_cast<int>(60 + (1 - std::clamp(pop, 0.0f, 1.2f)) * 40);
    const int titleX = (kWidth - title_.image.width) / 2 + 40;
    // A dark copy 3 pixels down and to the right makes the shadow, so it has to be drawn before
    // the title.
    Blend(card, title_.image, titleX + 3, titleY + 3, 0.35f, {120, 60, 30});
    Blend(card, title_.image, titleX, titleY, 1, {255, 255, 255});
    const float tagIn = std::clamp((t - kTitleAt - 0.8f) / 0.5f, 0.0f, 1.0f);
    Blend(card, tagline_.image, (kWidth - tagline_.image.width) / 2 + 40, titleY + title_.image.height + 12, tagIn,
          {90, 50, 40});
    // Over the last 0.4 s the card pales towards white, up to 60 per cent.
    const float out = std::clamp((t - (kSeconds - 0.4f)) / 0.4f, 0.0f, 1.0f);
    Fade(card, {255, 255, 255}, out * 0.6f);
    if (in >= 1) {
      f = std::move(card);
    } else {
      // Steps by whole pixels and mixes only red, green and blue; alpha keeps the scene's value.
      for (size_t i = 0; i < f.rgba.size(); i += 4)
        for (int c = 0; c < 3; ++c)
          f.rgba[i + c] = static_cast<uint8_t>(f.rgba[i + c] + (card.rgba[i + c] - f.rgba[i + c]) * in);
    }
  }
  return f;
}

}  // namespace trailer
