#include "game/pictures/screenshot_picture_manager.h"

#include <cstdio>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/image/screen_capture.h"
#include "engine/ui/rect_transform.h"
#include "game/app/device.h"
#include "game/pictures/game_state_manager.h"
#include "game/pictures/picture_registry.h"

namespace zoravel {

ZV_COMPONENT(ScreenshotPictureManager) {
  t.field("iPhoneXObject", &ScreenshotPictureManager::iPhoneXObject);
  t.field("iPadObject", &ScreenshotPictureManager::iPadObject);
}

std::string ScreenshotPictureManager::ScreenshotFilenameAt(const std::tm& t) {
  int hour12 = t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12;
  char buf[64];
  std::snprintf(buf, sizeof buf, "_%02d-%02d-%02d_%02d-%02d-%02d", t.tm_year % 100, t.tm_mon + 1, t.tm_mday, hour12,
                t.tm_min, t.tm_sec);
  return Constants::fileName + buf;
}

std::string ScreenshotPictureManager::ScreenshotFilename() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return ScreenshotFilenameAt(local);
}

namespace {
// The frame's art is rasterised while the level loads, at the size it is drawn, rather than in the
// frame that first shows a picture (the frame alone took some 90 ms there).
void PrepareFrameArt(const engine::Object& frame) {
  for (engine::Image* image : frame.GetComponentsInChildren<engine::Image>(true)) {
    if (image->sprite.empty()) continue;
    const auto* rect = image->object().GetComponent<engine::RectTransform>();
    if (!rect) continue;
    const float height = rect->ScreenRect().height;
    if (height > 0) engine::SpriteCache::Get(image->sprite, height);
  }
}
}  // namespace

void ScreenshotPictureManager::Start() {
  auto& world = engine::World::Get();
  if (engine::Object* main = world.FindIncludingInactive("Game Main Canvas")) ui = main->GetComponent<engine::Canvas>();
  if (engine::Object* frame = world.FindIncludingInactive("Picture Canvas")) {
    pictureCanvas = frame;
    PrepareFrameArt(*frame);
    frame->SetActive(false);
  } else {
    engine::Log::Warn("no \"Picture Canvas\" in this scene: pictures cannot be shown");
  }
  flashBang = GetComponent<FlashBang>();
  const bool tablet = Device::IsTablet();
  if (engine::Image* pad = iPadObject.get()) pad->SetEnabled(tablet);
  if (engine::Image* phone = iPhoneXObject.get()) phone->SetEnabled(!tablet);
}

void ScreenshotPictureManager::SetUiAlpha(float alpha) {
  engine::Canvas* c = ui.get();
  if (!c) return;
  if (auto* group = c->object().GetComponent<engine::CanvasGroup>()) group->alpha = alpha;
}

void ScreenshotPictureManager::TakePicture() {
  currentPicture.reset();
  SetUiAlpha(0);
  auto& manager = GameStateManager::Instance();
  manager.savingGameState = std::make_shared<GameState>(GameStateManager::SavedGameState());
  shotSnapshot_ = manager.savingGameState;
  engine::Handle<ScreenshotPictureManager> self(this);
  engine::ScreenCapture::Request([self](engine::Bitmap&& image) {
    // A capture for a picture maker that is gone (its scene was left) is dropped.
    if (ScreenshotPictureManager* m = self.get(); m && m->isActiveAndEnabled()) m->ScreenshotTaken(std::move(image));
  });
}

void ScreenshotPictureManager::Display(std::shared_ptr<engine::Texture> picture) {
  if (engine::Object* frame = pictureCanvas.get()) frame->SetActive(true);
  if (FlashBang* f = flashBang.get()) f->Shoot();
  // Each frame image holds the one texture; the previous picture is released with it.
  if (engine::Image* pad = iPadObject.get()) pad->SetTexture(picture);
  if (engine::Image* phone = iPhoneXObject.get()) phone->SetTexture(picture);
  if (!isFinale) SetUiAlpha(1);
  currentPicture = std::move(picture);
}

void ScreenshotPictureManager::ScreenshotTaken(engine::Bitmap&& image) {
  Display(engine::Texture::FromImage(std::move(image)));
}

void ScreenshotPictureManager::Show(std::shared_ptr<engine::Texture> picture) {
  SetUiAlpha(0);
  shotSnapshot_.reset();
  Display(std::move(picture));
}

void ScreenshotPictureManager::Hide() {
  currentPicture.reset();
  if (engine::Object* frame = pictureCanvas.get()) frame->SetActive(false);
}

void ScreenshotPictureManager::HidePreservingPicture() {
  if (engine::Object* frame = pictureCanvas.get()) frame->SetActive(false);
}

bool ScreenshotPictureManager::SaveCurrentPicture(bool finale) {
  if (!currentPicture) return false;
  if (!shotSnapshot_) {
    // A picture shown from the gallery is already stored.
    engine::Log::Warn("a picture without a shot of its own is not saved again");
    return false;
  }
  if (!PictureRegistry::HasRoomFor(finale)) {
    // Every free slot is promised to a picture still being written: this one would be thrown away.
    engine::Log::Warn("no gallery slot is free for this picture; it is not saved");
    return false;
  }
  isFinale = finale;
  PictureRequest request{shotSnapshot_, finale, engine::World::Get().activeSceneName()};
  PictureRegistry::Save(currentPicture->sharedImage(), ScreenshotFilename(), std::move(request));
  // Sent once: a second press of Home or Gallery while the scene changes saves nothing more.
  currentPicture.reset();
  shotSnapshot_.reset();
  return true;
}

}  // namespace zoravel
