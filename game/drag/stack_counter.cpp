/*
 * Polls the animals' ImStacked flags every frame and turns a full count that holds into a single
 * message. Update opens a wait when the count reaches Target, and the delayed AllAnimalsStacked
 * closes it; Waiting, AllStacked and FinalAlreadyCalled carry the state between the two. The
 * counted flags are written by the boat's StackableUpdater and only read here.
 */
#include "game/drag/stack_counter.h"

#include <algorithm>
#include <string>

#include "engine/anim/skeleton_animation.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/render/drawable.h"
#include "game/drag/count_text.h"

namespace zoravel {

ZV_COMPONENT(StackCounter) {
  t.field("InDebug", &StackCounter::InDebug);
  t.field("InDebugAnimals", &StackCounter::InDebugAnimals);
  t.field("SecToWait", &StackCounter::SecToWait);
  t.method("AllAnimalsStacked", &StackCounter::AllAnimalsStacked);
  t.sendsRequired("OnAllAnimalsStacked", engine::ArgKind::Object);  // to the finale components beside it
}

void StackCounter::Start() {
  engine::World& w = engine::World::Get();
  engine::Object* text = w.Find(kTextName);
  if (!text) text = w.FindIncludingInactive(kTextName);
  if (text) {
    text->SetActive(InDebug);
    text_ = text;
  } else {
    engine::Log::Warn("StackCounter: no \"", kTextName, "\" in the scene; the count is not shown");
  }
  animals.clear();
  for (StackableUpdater* s : w.FindObjectsOfType<StackableUpdater>())
    if (!s->ImTheBoat) animals.emplace_back(s);
  if (animals.empty()) engine::Log::Warn("StackCounter: the level has no animals to stack");
}

int StackCounter::CountStacked() const {
  int n = 0;
  for (const auto& h : animals)
    if (const StackableUpdater* a = h.get(); a && a->ImStacked) ++n;
  return n;
}

int StackCounter::Target() const {
  if (InDebug && InDebugAnimals > 0) return InDebugAnimals;
  return static_cast<int>(animals.size());
}

void StackCounter::ShowCount(int n) {
  engine::Object* o = text_.get();
  if (!o) return;
  const std::string s = std::to_string(n);
  // shown_ is -1 only until the first count, so a missing text is logged once and not every frame.
  if (!WriteText(*o, s) && shown_ == -1) engine::Log::Warn("StackCounter: \"", kTextName, "\" has no text to write the count into");
  shown_ = n;
}

void StackCounter::Update() {
  const int n = CountStacked();
  if (InDebug) ShowCount(n);
  if (n < Target()) {
    // A drop during the wait leaves its mark here, because AllStacked turns true again only when a
    // new wait opens. With SecToWait 1, a fall at 0.5 s and a recovery at 0.6 s still fail the
    // check at 1 s, and a later Update starts a full new wait.
    AllStacked = false;
  } else if (!Waiting) {
    Waiting = true;
    AllStacked = true;
    if (!FinalAlreadyCalled) Invoke("AllAnimalsStacked", static_cast<float>(SecToWait));
  }
  SortByHeight();
}

void StackCounter::AllAnimalsStacked() {
  Waiting = false;
  if (!AllStacked || FinalAlreadyCalled) return;
  // Set before the message goes out, so a receiver that leads back here cannot send it twice.
  FinalAlreadyCalled = true;
  engine::Log::Info("StackCounter: all animals stacked");
  object().SendMessage("OnAllAnimalsStacked", &object(), true);
}

void StackCounter::SortByHeight() {
  ranked_.clear();
  for (auto& h : animals)
    if (StackableUpdater* a = h.get()) ranked_.push_back({a->transform().position().y, &a->object()});
  // Stable, so animals at equal height keep their list order instead of swapping places between
  // frames. Heights 2, 0.5 and 1 get orders 3, 1 and 2; an animal without a renderer uses up no
  // number.
  std::stable_sort(ranked_.begin(), ranked_.end(), [](const Ranked& a, const Ranked& b) { return a.y < b.y; });
  int order = 1;
  for (const Ranked& r : ranked_) {
    auto* drawable = r.object->GetComponent<engine::Drawable>();
    auto* skeleton = r.object->GetComponent<engine::SkeletonAnimation>();
    if (!drawable && !skeleton) continue;
    if (drawable) drawable->sortingOrder = order;
    if (skeleton) skeleton->sortingOrder = order;
    ++order;
  }
}

}  // namespace zoravel
