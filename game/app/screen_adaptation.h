// Small components that fit interface elements to the screen they are shown on.
#pragma once

#include "engine/core/object.h"
#include "engine/render/material.h"
#include "engine/ui/rect_transform.h"

namespace zoravel {

// Scales a window laid out for one screen height to the current one, once before the first frame.
class ReadaptForDevice : public engine::Component {
 public:
  float originalHeight = 640;
  engine::Handle<engine::RectTransform> window;
  void Start() override;
};

// Keeps a corner element 10 pixels inside the safe area's left or right edge; follows changes of
// the safe area (rotation, a resized window) in the frame they are first seen.
class AdjustInCorner : public engine::Component {
 public:
  bool ImAtLeft = false;
  engine::Rect lastSafeArea{0, 0, 0, 0};
  void Update() override;
  // The same check, callable at any time (Update calls it).
  void Apply();
};

// Gives the element its parent's height (its width stays), once before the first frame.
class ImageAdaptsToParent : public engine::Component {
 public:
  void Start() override;
};

// Shown or hidden by the system language: the object stays active only if hideIfJapan differs
// from "the system is Japanese". With it false the element shows only on Japanese systems.
class HideIfNeeded : public engine::Component {
 public:
  bool hideIfJapan = false;
  void Start() override;
  static bool SystemIsJapanese();
};

// 0.1 s after starting, activates (EnableIfAndroid) or deactivates (DisableIfAndroid) its object.
// The rule was written for the Android build, where it holds unconditionally; it is kept as it
// stands, so on the desktop build the elements switch exactly as they do on a phone.
class EnableIfAndroid : public engine::Component {
 public:
  void Start() override;
  void setup();
};

class DisableIfAndroid : public engine::Component {
 public:
  void Start() override;
  void setup();
};

// Shows "Zoravel: <version>" in the object's UI text, 0.01 s after starting.
class VersionText : public engine::Component {
 public:
  void Start() override;
  void UpdateAll();
};

// After its camera has drawn, covers the whole view with the material's colour.
class ScreenFadeControl : public engine::Component {
 public:
  engine::Material fadeMaterial;
  void OnPostRender(engine::Camera& camera) override;
};

}  // namespace zoravel
