/*
 * Fits interface elements to the device through independent components that share no state. Most
 * act once, in Start or shortly after it through Invoke. AdjustInCorner instead compares the safe
 * area every frame and moves its element only on a change, while ScreenFadeControl draws each time
 * its camera has finished.
 */
#include "game/app/screen_adaptation.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/input/screen.h"
#include "engine/render/camera.h"
#include "engine/render/draw.h"
#include "engine/ui/text.h"

namespace zoravel {

using engine::Screen;

ZV_COMPONENT(ReadaptForDevice) {
  t.field("originalHeight", &ReadaptForDevice::originalHeight);
  t.field("window", &ReadaptForDevice::window);
}
ZV_COMPONENT(AdjustInCorner) {
  t.field("ImAtLeft", &AdjustInCorner::ImAtLeft);
  t.field("lastSafeArea", &AdjustInCorner::lastSafeArea);
}
ZV_COMPONENT(ImageAdaptsToParent) {}
ZV_COMPONENT(HideIfNeeded) { t.field("hideIfJapan", &HideIfNeeded::hideIfJapan); }
ZV_COMPONENT(EnableIfAndroid) { t.method("setup", &EnableIfAndroid::setup); }
ZV_COMPONENT(DisableIfAndroid) { t.method("setup", &DisableIfAndroid::setup); }
ZV_COMPONENT(VersionText) { t.method("UpdateAll", &VersionText::UpdateAll); }
ZV_COMPONENT(ScreenFadeControl) { t.field("fadeMaterial", &ScreenFadeControl::fadeMaterial); }

void ReadaptForDevice::Start() {
  engine::RectTransform* w = window.get();
  if (!w) return;
  // A window laid out for no height, or a screen without one, cannot be scaled.
  if (!(originalHeight > 0) || !Screen::HasArea()) {
    engine::Log::Warn("ReadaptForDevice on \"", object().name, "\": no scale for original height ", originalHeight,
                      " and screen height ", Screen::height);
    return;
  }
  // The window's x scale sets all three axes: a scale of 1 laid out for height 640 becomes 1.5 on
  // a screen 960 high. The result builds on the present scale, so a second run would scale the
  // window again.
  float s = w->transform().localScale().x * static_cast<float>(Screen::height) / originalHeight;
  w->transform().SetLocalScale({s, s, s});
}

void AdjustInCorner::Update() { Apply(); }

void AdjustInCorner::Apply() {
  const engine::Rect safe = Screen::safeArea;
  // The remembered area starts as all zeros by default, so the first real safe area counts as a
  // change and places the element.
  if (safe.x == lastSafeArea.x && safe.height == lastSafeArea.height && safe.width == lastSafeArea.width &&
      safe.y == lastSafeArea.y)
    return;
  lastSafeArea = safe;
  // With a safe area from x 44 and 2348 wide, the left edge gives 54 and the right edge 2382. Only
  // x is changed below; the height on screen stays.
  float x = ImAtLeft ? safe.x + 10 : safe.x + safe.width - 10;
  if (auto* rt = GetComponent<engine::RectTransform>()) {
    rt->SetScreenPosition({x, rt->ScreenPosition().y});
  } else {
    engine::Vec3 p = transform().position();
    transform().SetPosition({x, p.y, p.z});
  }
}

void ImageAdaptsToParent::Start() {
  auto* rt = GetComponent<engine::RectTransform>();
  engine::Transform* parent = transform().parent();
  // Without a RectTransform or a parent there is no height to copy, and the element keeps its
  // size.
  if (!rt || !parent) return;
  float h = engine::RectTransform::Place(parent->object()).rect.height;
  rt->SetSizeWithCurrentAnchors(false, h);
}

bool HideIfNeeded::SystemIsJapanese() { return engine::Platform::language == "ja" || engine::Platform::language == "jp"; }

// With hideIfJapan true, a Japanese system makes both sides equal and hides the object; an English
// one shows it.
void HideIfNeeded::Start() { object().SetActive(hideIfJapan != SystemIsJapanese()); }

void EnableIfAndroid::Start() { Invoke("setup", 0.1f); }
void EnableIfAndroid::setup() { object().SetActive(true); }
void DisableIfAndroid::Start() { Invoke("setup", 0.1f); }
void DisableIfAndroid::setup() { object().SetActive(false); }

void VersionText::Start() { Invoke("UpdateAll", 0.01f); }

void VersionText::UpdateAll() {
  if (auto* text = GetComponent<engine::Text>()) text->text = "Zoravel: " + engine::Platform::version;
}

void ScreenFadeControl::OnPostRender(engine::Camera&) {
  // Without a material nothing is drawn, and the camera's picture stays as it is.
  if (!fadeMaterial) return;
  // The camera's whole view, which is what the render pass has set up when it calls us.
  engine::Draw::FullView(fadeMaterial.color);
}

}  // namespace zoravel
