// A button: pressed by a finger (or the mouse) that goes down and comes up on it. Its picture
// follows its state: normalSprite, pressedSprite while held, disabledSprite when not
// interactable (an empty name keeps the picture the image had). A click calls the methods bound
// in the scene, by name, on their objects, then the listeners added by code.
//
// In a scene:
//   { "type": "Button", "pressedSprite": "art/button_pressed.svg",
//     "onClick": [ { "target": "Menu", "method": "OnPlayButtonClicked" },
//                  { "target": "Menu", "method": "OnAnyButton", "passSelf": true },
//                  { "target": "Menu", "method": "Open", "argument": "Savana" } ] }
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/field_codec.h"
#include "engine/core/message.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"

namespace engine {

struct ButtonBinding {
  Handle<Object> target;
  std::string targetPath;  // for the log when the target is gone
  std::string method;
  bool passSelf = false;  // the button's own object is the argument
  MessageArg argument;
};

template <>
struct FieldCodec<ButtonBinding> {
  static bool Read(const Json& j, ButtonBinding& b, LoadContext& ctx, std::string& err);
};

class Button : public Selectable {
 public:
  std::string normalSprite;
  std::string pressedSprite;
  std::string disabledSprite;
  // The image whose picture changes; the button's own image when not set.
  Handle<Image> targetGraphic;
  std::vector<ButtonBinding> onClick;

  void AddListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
  void RemoveAllListeners() { listeners_.clear(); }
  // What a click does (tests and code may call it too; a disabled button ignores it).
  void Click();
  int clickCount() const { return clicks_; }

  void Awake() override;
  void OnPointerUp(Vec2 screen, bool stillOver) override;
  void UpdateVisual() override;

 private:
  Image* image() const;
  std::vector<std::function<void()>> listeners_;
  std::string originalSprite_, lastApplied_;
  bool haveOriginal_ = false;
  bool showsOriginal_ = false;  // lastApplied_ is originalSprite_
  int clicks_ = 0;
};

}  // namespace engine
