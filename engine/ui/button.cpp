#include "engine/ui/button.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/ui/event_system.h"

namespace engine {

bool FieldCodec<ButtonBinding>::Read(const Json& j, ButtonBinding& b, LoadContext& ctx, std::string& err) {
  if (!j.is_object()) return err = "a binding is {\"target\": path, \"method\": name}", false;
  if (!j.contains("method") || !j["method"].is_string() || j["method"].get<std::string>().empty())
    return err = "a binding needs a \"method\" name", false;
  b.method = j["method"].get<std::string>();
  if (j.contains("passSelf")) {
    if (!j["passSelf"].is_boolean()) return err = "\"passSelf\" is true or false", false;
    b.passSelf = j["passSelf"].get<bool>();
  }
  if (j.contains("argument")) {
    const Json& a = j["argument"];
    if (a.is_string()) b.argument = MessageArg(a.get<std::string>());
    else if (a.is_boolean()) b.argument = MessageArg(a.get<bool>());
    else if (a.is_number()) b.argument = MessageArg(a.get<float>());
    else return err = "\"argument\" is a string, number or boolean", false;
  }
  if (!j.contains("target")) return err = "a binding needs a \"target\" object path", false;
  if (j["target"].is_string()) b.targetPath = j["target"].get<std::string>();
  // A target that is not there is reported with the binding it was meant for.
  const std::string where = ctx.where;
  ctx.where += " \"" + b.method + "\"";
  const bool ok = FieldCodec<Handle<Object>>::Read(j["target"], b.target, ctx, err);
  ctx.where = where;
  return ok;
}

ZV_COMPONENT(Button) {
  t.field<bool>("interactable", &Selectable::interactable);
  t.field("normalSprite", &Button::normalSprite);
  t.field("pressedSprite", &Button::pressedSprite);
  t.field("disabledSprite", &Button::disabledSprite);
  t.field("targetGraphic", &Button::targetGraphic);
  t.field("onClick", &Button::onClick);
  t.namedCalls([](const Button& button, std::vector<NamedCall>& out) {
    for (const ButtonBinding& b : button.onClick)
      out.push_back({b.target.get(), b.method, b.passSelf ? ArgKind::Object : b.argument.kind(), "Button.onClick"});
  });
}

Image* Button::image() const {
  if (Image* i = targetGraphic.get()) return i;
  return GetComponent<Image>();
}

void Button::Awake() {
  if (Image* i = image()) {
    originalSprite_ = lastApplied_ = i->sprite;
    haveOriginal_ = showsOriginal_ = true;
  }
}

void Button::OnPointerUp(Vec2, bool stillOver) {
  if (stillOver) Click();
}

void Button::Click() {
  if (!IsInteractable()) return;
  ++clicks_;
  // Copies: a handler may change the bindings or destroy the button.
  auto bindings = onClick;
  auto listeners = listeners_;
  Handle<Object> self(&object());
  for (const ButtonBinding& b : bindings) {
    Object* target = b.target.get();
    if (!target) {
      Log::Error("button \"", self ? self->Path() : std::string("?"), "\": the object \"", b.targetPath, "\" for ",
                 b.method, " is gone");
      continue;
    }
    target->SendMessage(b.method, b.passSelf && self ? MessageArg(self.get()) : b.argument, true);
  }
  for (auto& fn : listeners) fn();
}

void Button::UpdateVisual() {
  Image* img = image();
  if (!img) return;
  // Still the picture this button left there last time (the usual case): nothing to note.
  bool unchanged = haveOriginal_ && img->sprite == lastApplied_;
  // And that was the picture it had of its own, which is what it wants again: nothing to do.
  if (unchanged && showsOriginal_ && normalSprite.empty() && disabledSprite.empty() &&
      (pressedSprite.empty() || !isPressed()))
    return;
  if (!unchanged) {
    // Someone else chose the picture (a localised one, say): that is the normal picture now.
    originalSprite_ = img->sprite;
    haveOriginal_ = true;
  }
  const std::string& normal = normalSprite.empty() ? originalSprite_ : normalSprite;
  // Whether it can be pressed is asked only of a button with a picture for it (the walk up its
  // canvas groups is the costly part, once a frame for every button).
  const std::string* want = &normal;
  if (!disabledSprite.empty() && !IsInteractable()) want = &disabledSprite;
  else if (!pressedSprite.empty() && isPressed() && IsInteractable()) want = &pressedSprite;
  if (img->sprite != *want && !img->texture()) {
    img->SetSprite(*want);
    unchanged = false;
  }
  if (!unchanged) lastApplied_ = img->sprite;
  showsOriginal_ = lastApplied_ == originalSprite_;
}

}  // namespace engine
