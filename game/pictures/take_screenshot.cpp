/*
 * Writes one frame, drawn with the canvas switched off, to the data folder as a PNG. The work is a
 * routine with two waits: the canvas goes off at the start of a frame, and the pixels are read at
 * that frame's end. The success flag is set only once the file is written.
 */
#include "game/pictures/take_screenshot.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/image/codecs.h"
#include "engine/image/screen_capture.h"
#include "engine/storage/data_folder.h"
#include "engine/ui/canvas.h"
#include "game/app/global_vars.h"

namespace zoravel {

ZV_COMPONENT(TakeScreenshot) { t.method("Capture", &TakeScreenshot::Capture); }

void TakeScreenshot::Capture() { StartRoutine(CaptureRoutine()); }

engine::Routine TakeScreenshot::CaptureRoutine() {
  co_await engine::NextFrame{};
  engine::Object* canvasObject = engine::World::Get().Find("Canvas");
  engine::Canvas* canvas = canvasObject ? canvasObject->GetComponent<engine::Canvas>() : nullptr;
  if (canvas) canvas->SetEnabled(false);
  // The canvas may be destroyed during the wait, so it is reached through a handle afterwards.
  engine::Handle<engine::Canvas> held(canvas);
  co_await engine::EndOfFrame{};
  // Drawn without the canvas this frame: what is on screen now is the picture.
  if (engine::ScreenCapture::readFrame) {
    if (auto frame = engine::ScreenCapture::readFrame()) {
      if (auto png = engine::EncodePng(*frame)) {
        std::string bytes(png->begin(), png->end());
        if (engine::DataFolder::WriteFile(GlobalVars::ImageName + ".png", bytes)) ScreenshotTook = true;
      }
    }
  } else {
    engine::Log::Warn("TakeScreenshot: nothing draws, so there is nothing to capture");
  }
  // Reached after a failed read, encode or write too, so the interface comes back.
  if (engine::Canvas* c = held.get()) c->SetEnabled(true);
}

}  // namespace zoravel
