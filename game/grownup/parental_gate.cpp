/*
 * Asks the sum and guards one outcome, a scene change or a callback. Show stores the outcome and
 * StartParentalGate resets the state, draws the numbers and slides the window in. Each key passes
 * KeyAnswers and changes the entry, which UpdateUI judges, leading to TheSumIsRight or to a
 * delayed Hide. The end of Hide's slide clears the state flags. The rest after wrong answers is
 * kept in ParentalGateWait's static state, so it outlives this object, and Update redraws it while
 * the gate is open.
 */
#include "game/grownup/parental_gate.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/ui/canvas.h"
#include "game/app/global_vars.h"
#include "game/app/scene_loader.h"
#include "game/common/small_effects.h"
#include "game/common/sound_events.h"
#include "game/grownup/panel_colour.h"
#include "game/grownup/parental_gate_wait.h"

namespace zoravel {

ZV_COMPONENT(ParentalGate) {
  t.field("textObject", &ParentalGate::textObject);
  t.field("audioSource", &ParentalGate::audioSource);
  t.field("openGateClip", &ParentalGate::openGateClip);
  t.field("closeGateClip", &ParentalGate::closeGateClip);
  t.field("window", &ParentalGate::window);
  t.field("darkPanel", &ParentalGate::darkPanel);
  t.field("duration", &ParentalGate::duration);
  t.field("panelHideColor", &ParentalGate::panelHideColor);
  t.field("panelShowColor", &ParentalGate::panelShowColor);
  t.field("keypad", &ParentalGate::keypad);
  t.field("restKeypadAlpha", &ParentalGate::restKeypadAlpha);
  t.field("restRing", &ParentalGate::restRing);
  t.field("restDots", &ParentalGate::restDots);
  t.field("restTime", &ParentalGate::restTime);
  t.field("restDotColor", &ParentalGate::restDotColor);
  t.field("restDotFilledColor", &ParentalGate::restDotFilledColor);
  // The cast picks the scene-name overload; without it the address of Show would be ambiguous.
  t.method("Show", static_cast<void (ParentalGate::*)(const std::string&)>(&ParentalGate::Show));
  t.method("Hide", &ParentalGate::Hide);
  t.method("On0Clicked", &ParentalGate::On0Clicked);
  t.method("On1Clicked", &ParentalGate::On1Clicked);
  t.method("On2Clicked", &ParentalGate::On2Clicked);
  t.method("On3Clicked", &ParentalGate::On3Clicked);
  t.method("On4Clicked", &ParentalGate::On4Clicked);
  t.method("On5Clicked", &ParentalGate::On5Clicked);
  t.method("On6Clicked", &ParentalGate::On6Clicked);
  t.method("On7Clicked", &ParentalGate::On7Clicked);
  t.method("On8Clicked", &ParentalGate::On8Clicked);
  t.method("On9Clicked", &ParentalGate::On9Clicked);
  t.method("OnBackspaceClicked", &ParentalGate::OnBackspaceClicked);
  t.method("OnCancelClicked", &ParentalGate::OnCancelClicked);
}

void ParentalGate::Start() {
  if (engine::Object* t = textObject.get()) textCalculation = t->GetComponent<engine::Text>();
  SetCanvasEnabled(false);
  if (engine::RectTransform* w = window.get()) {
    // The window's place in the scene is taken as the open position before it is moved; closed is
    // 1500 units lower, so (0, 40) gives (0, -1460). Show relies on both, so Start has to run
    // first.
    showPosition = w->anchoredPosition;
    hidePosition = showPosition - engine::Vec2{0, 1500};
    w->anchoredPosition = hidePosition;
  }
  hideColor_ = PanelColour("parental gate", panelHideColor, {0, 0, 0, 0});
  // The fallback equals the default text: hexadecimal 96 is 150.
  showColor_ = PanelColour("parental gate", panelShowColor, {0, 0, 0, 150 / 255.0f});
  if (engine::Image* p = darkPanel.get()) p->color = hideColor_;
  dotColor_ = PanelColour("parental gate", restDotColor, {0.92f, 0.87f, 0.8f, 1});
  dotFilledColor_ = PanelColour("parental gate", restDotFilledColor, {0.49f, 0.77f, 0.96f, 1});
  ShowRest();
}

void ParentalGate::Update() {
  if (open_) ShowRest();
}

bool ParentalGate::isResting() const { return ParentalGateWait::IsResting(); }

namespace {
// Whole seconds left, rounded up, as minutes and seconds: "0:03", "4:48".
std::string Clock(float seconds) {
  // Rounding up keeps "0:00" from showing while time is left: 2.1 gives "0:03" and 287.2 gives
  // "4:48".
  const int whole = static_cast<int>(std::ceil(std::max(0.0f, seconds)));
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out << whole / 60 << ':' << std::setw(2) << std::setfill('0') << whole % 60;
  return out.str();
}
}  // namespace

void ParentalGate::ShowRest() {
  const bool resting = ParentalGateWait::IsResting();
  // The keys stay pressable while greyed: their handlers start the rest over.
  if (engine::CanvasGroup* g = keypad.get()) g->alpha = resting ? restKeypadAlpha : 1.0f;
  // This runs every frame while the gate is open, so the ring is switched only when its state
  // differs.
  if (engine::Object* ring = restRing.get(); ring && ring->activeSelf() != resting) ring->SetActive(resting);
  if (!resting) return;
  // The whole part counts full dots and the fraction tints the next one: progress 0.5 with five
  // dots gives 2.5, so two are full, the third is half blended and the rest are empty.
  const float filled = ParentalGateWait::Progress() * static_cast<float>(restDots.size());
  for (size_t i = 0; i < restDots.size(); ++i) {
    if (engine::Image* dot = restDots[i].get())
      dot->color = engine::Color::Lerp(dotColor_, dotFilledColor_, std::clamp(filled - static_cast<float>(i), 0.0f, 1.0f));
  }
  if (engine::Text* t = restTime.get()) t->text = Clock(ParentalGateWait::Remaining());
}

void ParentalGate::OnDestroy() {
  // A gate that goes while open (its scene was left) must not leave the flag standing.
  if (settingFlag_) GlobalVars::ParentalGateIsShown = false;
}

// Each overload clears the other's outcome, so one opening has a single result. A leftover scene
// name would otherwise win over a callback in TheSumIsRight.
void ParentalGate::Show(const std::string& nextScene) {
  NextScene = nextScene;
  callbackOnSuccess = nullptr;
  StartParentalGate();
}

void ParentalGate::Show(ParentalGateSuccessDelegate onSuccess) {
  callbackOnSuccess = std::move(onSuccess);
  NextScene.reset();
  StartParentalGate();
}

void ParentalGate::Play(const std::string& clip) {
  if (engine::AudioSource* a = audioSource.get(); a && !clip.empty()) a->PlayOneShot(clip);
}

void ParentalGate::SetCanvasEnabled(bool on) {
  engine::Transform* parent = transform().parent();
  if (!parent) return;
  if (auto* canvas = parent->object().GetComponent<engine::Canvas>()) canvas->SetEnabled(on);
}

// Both go before new tweens start, since old and new would write the same position and colour.
void ParentalGate::KillGateTweens() {
  windowTween_.Kill(false);
  panelTween_.Kill(false);
}

void ParentalGate::StartParentalGate() {
  // A close still under way (or a pending one after a wrong answer) must not close this gate.
  CancelInvoke("Hide");
  KillGateTweens();
  inserted.clear();
  judgedWrong_ = false;
  closing_ = false;
  open_ = true;
  settingFlag_ = true;
  GlobalVars::ParentalGateIsShown = true;
  Play(openGateClip);
  // The cast drops the fraction, so 7.9 becomes 7. The sum cannot exceed 18 and fits the two
  // digits an entry may hold.
  first = static_cast<int>(engine::Random::Range(1.0f, 9.0f));
  second = static_cast<int>(engine::Random::Range(1.0f, 9.0f));
  // The entry was emptied above, so this only writes the question; old digits would be judged
  // against the new sum.
  UpdateUI();
  ShowRest();
  SetCanvasEnabled(true);
  SlideWindowTo(showPosition);
  DimTo(showColor_);
}

void ParentalGate::SlideWindowTo(engine::Vec2 to, std::function<void()> done) {
  engine::RectTransform* w = window.get();
  if (!w) {
    // Without a window there is no slide to wait for, yet Hide still needs `done` to clear its
    // flags.
    if (done) done();
    return;
  }
  // The tween holds a handle, not a raw pointer, because the window may be destroyed while it
  // runs.
  engine::Handle<engine::RectTransform> h(w);
  windowTween_ = engine::Tween::To(
                     &w->object(), [h] { return h ? h->anchoredPosition : engine::Vec2{}; },
                     [h](engine::Vec2 v) {
                       if (h) h->anchoredPosition = v;
                     },
                     to, duration)
                     .SetEase(engine::Ease::InOutQuad);
  if (done) windowTween_.OnComplete(std::move(done));
}

void ParentalGate::DimTo(engine::Color to) {
  engine::Image* p = darkPanel.get();
  if (!p) return;
  engine::Handle<engine::Image> h(p);
  panelTween_ = engine::Tween::To(
      &p->object(), [h] { return h ? h->color : engine::Color{}; },
      [h](engine::Color c) {
        if (h) h->color = c;
      },
      to, duration);
}

std::string ParentalGate::QuestionText() const {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out << first << " + " << second << " = ";
  if (inserted.empty()) {
    out << "?";
  } else {
    int value = 0;
    // Digits combine in base ten, so 1 then 2 shows 12.
    for (int d : inserted) value = value * 10 + d;
    out << value;
  }
  return out.str();
}

// Has a side effect, so it is called once per press. A closed gate is ruled out first, so a press
// then cannot restart the rest. The last test still blocks keys when the rest runs out before a
// wrongly answered gate has closed.
bool ParentalGate::KeyAnswers() {
  if (!open_) return false;
  if (ParentalGateWait::IsResting()) {  // shown greyed, closing or not
    ParentalGateWait::StartOver();
    ShowRest();
    return false;
  }
  return !closing_ && !judgedWrong_;
}

void ParentalGate::Digit(int d) {
  if (!KeyAnswers()) return;
  if (inserted.size() < 2) inserted.push_back(d);
  UpdateUI();
  SoundEvents::FireEvent(SoundEvent::Tap, &object(), false);
}

void ParentalGate::OnBackspaceClicked() {
  // KeyAnswers comes first so that backspace on a resting keypad restarts the rest even with
  // nothing entered. An entry that survived judging is the lone first digit of a two-digit sum, so
  // removing it brings back the "?".
  if (!KeyAnswers() || inserted.empty()) return;
  inserted.pop_back();
  UpdateUI();
  SoundEvents::FireEvent(SoundEvent::Tap, &object(), false);
}

void ParentalGate::OnCancelClicked() {
  if (closing_) return;  // already on its way down
  // Allowed during the rest and in the second after a wrong answer; Hide then drops the pending
  // close.
  Hide();
  SoundEvents::FireEvent(SoundEvent::Tap, &object(), false);
}

engine::Object* ParentalGate::ShakePanel() const {
  engine::Transform* parent = transform().parent();
  engine::Transform* panel = parent ? parent->Find("Panel/WindowPanel") : nullptr;
  return panel ? &panel->object() : nullptr;
}

void ParentalGate::UpdateUI() {
  if (engine::Text* t = textCalculation.get()) t->text = QuestionText();
  if (inserted.empty()) return;
  int value = 0;
  for (int d : inserted) value = value * 10 + d;
  const int sum = first + second;
  // Tested after every digit and before the wrong case, so a right one-digit sum passes at once.
  if (value == sum) {
    TheSumIsRight();
    return;
  }
  // A sum up to 9 is judged on its first digit, a larger one on its second. For 12, a 1 waits and
  // 1 then 3 is wrong; for 7, a leading 0 is already wrong.
  if (inserted.size() == 2 || (sum <= 9 && inserted.size() == 1)) {
    Invoke("Hide", 1);
    // The text was written above and is not redrawn here, so the wrong sum stays readable until
    // the gate closes.
    inserted.clear();
    judgedWrong_ = true;
    ParentalGateWait::WrongAnswer();
    ShowRest();
    if (engine::Object* panel = ShakePanel())
      if (auto* shake = panel->GetComponent<ObjectShake>()) shake->Shake();
    SoundEvents::FireEvent(SoundEvent::Wrong, &object(), false);
  }
}

void ParentalGate::TheSumIsRight() {
  ParentalGateWait::RightAnswer();
  Play(closeGateClip);
  // Hide precedes the outcome so that closing_ is already set when the scene loader or the
  // callback runs.
  Hide();
  if (NextScene) SceneLoader::LoadScene(*NextScene);
  else if (callbackOnSuccess) callbackOnSuccess(true);
}

void ParentalGate::Hide() {
  inserted.clear();
  closing_ = true;
  // Drops the one-second close still pending if cancel came first, which would otherwise start a
  // second slide.
  CancelInvoke("Hide");
  Play(closeGateClip);
  KillGateTweens();
  DimTo(hideColor_);
  // The gate may be destroyed during the slide, for instance by the scene change it allowed; the
  // handle then reads null and OnDestroy lowers the shared flag instead.
  engine::Handle<ParentalGate> self(this);
  SlideWindowTo(hidePosition, [self] {
    if (ParentalGate* g = self.get()) {
      g->SetCanvasEnabled(false);
      g->open_ = false;
      g->judgedWrong_ = false;
      g->closing_ = false;
      g->settingFlag_ = false;
      GlobalVars::ParentalGateIsShown = false;
    }
  });
}

}  // namespace zoravel
