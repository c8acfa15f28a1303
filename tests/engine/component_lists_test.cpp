// The world's lists of components by type and by hook: searches by type answer exactly what a walk
// over every component of every object would, in the same order, through creation, destruction
// (deferred and at once), activation, enabling and scene changes; the frame passes call exactly the
// components whose type overrides the hook.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/physics/collider2d.h"
#include "support/probe.h"
#include "support/world_fixture.h"

using engine::Component;
using engine::Object;
using testing_support::Echo;
using testing_support::Probe;

namespace component_lists_test {

// Runs the action given to it in its own Update, once, so that a change happens mid-frame.
class Actor : public Component {
 public:
  std::function<void()> action;
  void Update() override {
    if (action) {
      auto a = std::move(action);
      action = nullptr;
      a();
    }
  }
};
ZV_COMPONENT(Actor) {}

// Overrides nothing of its own; inherits Probe's frame hooks.
class ProbeChild : public Probe {};
ZV_COMPONENT(ProbeChild) {}

// Only a late hook and the interface pass.
class LateOnly : public Component {
 public:
  void LateUpdate() override { Probe::Events().push_back("late:" + object().name); }
  void OnGUI() override {}
};
ZV_COMPONENT(LateOnly) {}

// What the searches answered before the world kept lists: every component of every object.
template <class T>
std::vector<T*> Walk(bool includeInactive) {
  std::vector<T*> out;
  for (auto& o : engine::World::Get().objects()) {
    if (!o || o->destroyed() || (!includeInactive && !o->activeInHierarchy())) continue;
    for (auto& c : o->components())
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
  return out;
}

// The first component of type T on an object, by a cast through every one of them.
template <class T>
T* FirstOn(const Object& o) {
  for (auto& c : o.components())
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

// Each object's own lookup by type (which keeps what it found) answers as a fresh cast would.
void ExpectLookupsMatchTheCast(const std::string& when) {
  SCOPED_TRACE(when + " (lookups on each object)");
  for (auto& o : engine::World::Get().objects()) {
    if (!o) continue;
    EXPECT_EQ(o->GetComponent<Probe>(), FirstOn<Probe>(*o)) << o->name;
    EXPECT_EQ(o->GetComponent<ProbeChild>(), FirstOn<ProbeChild>(*o)) << o->name;
    EXPECT_EQ(o->GetComponent<Echo>(), FirstOn<Echo>(*o)) << o->name;
    EXPECT_EQ(o->GetComponent<Component>(), FirstOn<Component>(*o)) << o->name;
    EXPECT_EQ(o->GetComponent<engine::Collider2D>(), FirstOn<engine::Collider2D>(*o)) << o->name;
    EXPECT_EQ(o->GetComponent<engine::BoxCollider2D>(), FirstOn<engine::BoxCollider2D>(*o)) << o->name;
  }
}

// Every search answers as the walk does, with and without inactive objects; so does each object's
// own lookup by type.
void ExpectSearchesMatchTheWalk(const std::string& when) {
  ExpectLookupsMatchTheCast(when);
  auto& w = engine::World::Get();
  for (bool inactive : {false, true}) {
    SCOPED_TRACE(when + (inactive ? " (inactive included)" : ""));
    EXPECT_EQ(w.FindObjectsOfType<Probe>(inactive), Walk<Probe>(inactive));
    EXPECT_EQ(w.FindObjectsOfType<ProbeChild>(inactive), Walk<ProbeChild>(inactive));
    EXPECT_EQ(w.FindObjectsOfType<Echo>(inactive), Walk<Echo>(inactive));
    EXPECT_EQ(w.FindObjectsOfType<Component>(inactive), Walk<Component>(inactive));
    EXPECT_EQ(w.FindObjectsOfType<engine::Collider2D>(inactive), Walk<engine::Collider2D>(inactive));
    auto first = Walk<Probe>(inactive);
    EXPECT_EQ(w.FindObjectOfType<Probe>(inactive), first.empty() ? nullptr : first.front());
    auto firstCollider = Walk<engine::Collider2D>(inactive);
    EXPECT_EQ(w.FindObjectOfType<engine::Collider2D>(inactive),
              firstCollider.empty() ? nullptr : firstCollider.front());
  }
}

class ComponentListsTest : public testing_support::WorldTest {
 public:
  void SetUp() override {
    WorldTest::SetUp();
    Probe::Events().clear();
  }
  // A mixed world: objects with probes, echoes, colliders and children, one inactive.
  void Populate() {
    a_ = world().CreateObject("a");
    a_->AddComponent<Probe>()->label = "a";
    a_->AddComponent<Echo>();
    b_ = world().CreateObject("b");
    b_->AddComponent<engine::BoxCollider2D>();
    b_->AddComponent<ProbeChild>()->label = "b";
    child_ = world().CreateObject("child", &b_->transform());
    child_->AddComponent<Probe>()->label = "child";
    child_->AddComponent<engine::CircleCollider2D>();
    sleeper_ = world().CreateObject("sleeper");
    sleeper_->AddComponent<Probe>()->label = "sleeper";
    sleeper_->SetActive(false);
    actor_ = world().CreateObject("actor")->AddComponent<Actor>();
  }
  Object *a_ = nullptr, *b_ = nullptr, *child_ = nullptr, *sleeper_ = nullptr;
  Actor* actor_ = nullptr;
};

TEST_F(ComponentListsTest, SearchesByTypeAnswerAsAWalkOfEveryComponentWouldAfterEachChange) {
  struct Case {
    const char* change;
    std::function<void(ComponentListsTest&)> apply;
  };
  const std::vector<Case> cases = {
      {"a component added to an older object", [](ComponentListsTest& t) { t.a_->AddComponent<Probe>()->label = "a2"; }},
      {"a component disabled", [](ComponentListsTest& t) { t.a_->GetComponent<Probe>()->SetEnabled(false); }},
      {"a parent deactivated", [](ComponentListsTest& t) { t.b_->SetActive(false); }},
      {"the parent active again", [](ComponentListsTest& t) { t.b_->SetActive(true); }},
      {"an inactive object activated", [](ComponentListsTest& t) { t.sleeper_->SetActive(true); }},
      {"an object marked for destruction", [](ComponentListsTest& t) { engine::World::Get().Destroy(t.child_); }},
      {"a component marked for destruction", [](ComponentListsTest& t) { engine::World::Get().Destroy(t.a_->GetComponent<Echo>()); }},
      {"an object destroyed at once", [](ComponentListsTest& t) { engine::World::Get().DestroyImmediate(t.sleeper_); }},
      {"a new object with a child", [](ComponentListsTest& t) {
         Object* n = engine::World::Get().CreateObject("new");
         n->AddComponent<engine::BoxCollider2D>();
         engine::World::Get().CreateObject("newChild", &n->transform())->AddComponent<ProbeChild>();
         (void)t;
       }},
      {"a child moved under an older parent", [](ComponentListsTest& t) {
         engine::World::Get().Find("newChild")->transform().SetParent(&t.a_->transform());
       }},
  };
  Populate();
  Frames(1);
  ExpectSearchesMatchTheWalk("at the start");
  for (const Case& c : cases) {
    // Mid-frame, from a component's Update: the searches see the change at once.
    bool checked = false;
    actor_->action = [&] {
      c.apply(*this);
      ExpectSearchesMatchTheWalk(std::string(c.change) + ", in the same Update");
      checked = true;
    };
    Frames(1);
    ASSERT_TRUE(checked) << c.change;
    ExpectSearchesMatchTheWalk(std::string(c.change) + ", after the frame");
  }
}

TEST_F(ComponentListsTest, KeptObjectsStayListedAcrossAScene) {
  Populate();
  world().DontDestroyOnLoad(b_);
  Frames(1);
  ASSERT_TRUE(world().LoadSceneNow("A"));
  ExpectSearchesMatchTheWalk("after the scene change");
  EXPECT_EQ(world().FindObjectsOfType<ProbeChild>().size(), 1u) << "the kept object's component is found";
  EXPECT_EQ(world().FindObjectsOfType<Echo>().size(), 0u) << "the unloaded scene's are gone";
  // A template built after the change takes its place after the kept objects.
  ASSERT_NE(world().Instantiate("Thing"), nullptr);
  ExpectSearchesMatchTheWalk("after an instantiation");
  world().Reset();
  ExpectSearchesMatchTheWalk("after a reset");
  EXPECT_TRUE(world().FindObjectsOfType<Component>(true).empty());
}

TEST_F(ComponentListsTest, TypesKnowTheHooksTheyOverride) {
  struct Row {
    const char* type;
    uint32_t hooks;
  };
  const std::vector<Row> rows = {
      {"Probe", engine::kHookUpdate | engine::kHookFixedUpdate | engine::kHookLateUpdate},
      {"ProbeChild", engine::kHookUpdate | engine::kHookFixedUpdate | engine::kHookLateUpdate},  // inherited
      {"Echo", 0},
      {"Actor", engine::kHookUpdate},
      {"LateOnly", engine::kHookLateUpdate | engine::kHookOnGUI},
      {"BoxCollider2D", 0},  // OnEnable and OnDisable are not listed hooks
  };
  for (const Row& r : rows) {
    const engine::TypeInfo* info = engine::TypeRegistry::Get().Find(r.type);
    ASSERT_NE(info, nullptr) << r.type;
    EXPECT_EQ(info->hooks, r.hooks) << r.type;
  }
}

// The frame hooks heard, fixed steps left out (a 1/60 s frame holds one or none).
std::vector<std::string> FrameEvents() {
  std::vector<std::string> out;
  for (const auto& e : Probe::Events())
    if (e.find("FixedUpdate") == std::string::npos) out.push_back(e);
  return out;
}

TEST_F(ComponentListsTest, PassesCallOnlyTheComponentsWithTheHookInWalkOrder) {
  Object* first = world().CreateObject("first");
  Probe* p1 = first->AddComponent<Probe>();
  p1->label = "p1";
  p1->recordFrames = true;
  first->AddComponent<LateOnly>();
  Object* second = world().CreateObject("second");
  Probe* p2 = second->AddComponent<Probe>();
  p2->label = "p2";
  p2->recordFrames = true;
  Actor* actor = second->AddComponent<Actor>();
  Frames(1);
  Probe::Events().clear();

  // Mid-frame: a probe added to the older object waits for its Start; p2 disabled in the same
  // Update is skipped at once.
  actor->action = [&] {
    Probe* late = first->AddComponent<Probe>();
    late->label = "p3";
    late->recordFrames = true;
    p2->SetEnabled(false);
  };
  Frames(1);
  EXPECT_EQ(FrameEvents(), (std::vector<std::string>{"p1:Update", "p2:Update", "probe:Awake", "probe:OnEnable",
                                                       "p2:OnDisable", "p1:LateUpdate", "late:first"}));
  Probe::Events().clear();
  // Next frame: the new probe stands in its object's place, before the younger object's.
  p2->SetEnabled(true);
  Frames(1);
  EXPECT_EQ(FrameEvents(), (std::vector<std::string>{"p2:OnEnable", "p3:Start", "p1:Update", "p3:Update",
                                                       "p2:Update", "p1:LateUpdate", "late:first", "p3:LateUpdate",
                                                       "p2:LateUpdate"}));
  Probe::Events().clear();
  // An object destroyed at once in the middle of the pass is skipped, the rest goes on.
  actor->action = [&] { world().DestroyImmediate(first); };
  Frames(1);
  EXPECT_EQ(FrameEvents(), (std::vector<std::string>{"p1:Update", "p3:Update", "p2:Update", "p1:OnDisable",
                                                       "p3:OnDisable", "p1:OnDestroy", "p3:OnDestroy", "p2:LateUpdate"}));
}

// A component that leaves a pass is not called there again (a pass under way still reaches it),
// keeps its other hooks and its place in the searches, and goes like any other when destroyed;
// what joins later still takes its place in the order.
TEST_F(ComponentListsTest, AComponentThatLeavesAPassIsNotCalledThereAgainAndKeepsItsOtherHooks) {
  using Names = std::vector<std::string>;
  auto probe = [&](const char* name) {
    Probe* p = world().CreateObject(name)->AddComponent<Probe>();
    p->label = name;
    p->recordFrames = true;
    return p;
  };
  Probe* a = probe("a");
  Probe* b = probe("b");
  Actor* actor = b->object().AddComponent<Actor>();
  Probe* c = probe("c");
  Frames(1);
  Probe::Events().clear();
  actor->action = [&] {
    world().LeavePass(c, engine::kHookUpdate);
    world().LeavePass(c, engine::kHookUpdate);        // twice: nothing more
    world().LeavePass(c, engine::kHookCollisionEnter2D);  // not a pass: nothing
  };
  Frames(1);
  EXPECT_EQ(FrameEvents(), (Names{"a:Update", "b:Update", "c:Update", "a:LateUpdate", "b:LateUpdate", "c:LateUpdate"}));
  Probe::Events().clear();
  Frames(1);
  EXPECT_EQ(FrameEvents(), (Names{"a:Update", "b:Update", "a:LateUpdate", "b:LateUpdate", "c:LateUpdate"}));
  EXPECT_EQ(world().FindObjectsOfType<Probe>(), (std::vector<Probe*>{a, b, c}));
  world().LeavePass(a, engine::kHookLateUpdate);
  Probe* later = a->object().AddComponent<Probe>();
  later->label = "a2";
  later->recordFrames = true;
  Probe::Events().clear();
  Frames(1);
  EXPECT_EQ(FrameEvents(), (Names{"a2:Start", "a:Update", "a2:Update", "b:Update", "a2:LateUpdate", "b:LateUpdate",
                                  "c:LateUpdate"}));
  Probe::Events().clear();
  world().DestroyImmediate(&c->object());
  world().DestroyImmediate(&a->object());
  Frames(1);
  EXPECT_EQ(FrameEvents(), (Names{"c:OnDisable", "c:OnDestroy", "a:OnDisable", "a2:OnDisable", "a:OnDestroy",
                                  "a2:OnDestroy", "b:Update", "b:LateUpdate"}));
}

// Components that wait for their Start (disabled, or on an inactive object) start in the first
// Start pass after they can, whatever made them able to, in the order they came into the world;
// none starts before. After each change the world is walked: every active, enabled component has
// started.
TEST_F(ComponentListsTest, WaitingComponentsStartInTheFirstPassAfterTheyCan) {
  auto probe = [](const char* object, const char* label, Object* parent = nullptr) {
    Object* o = engine::World::Get().CreateObject(object, parent ? &parent->transform() : nullptr);
    Probe* p = o->AddComponent<Probe>();
    p->label = label;
    return p;
  };
  Probe* off = probe("off", "off");
  off->SetEnabled(false);
  Probe* first = probe("first", "first");
  first->SetEnabled(false);
  Probe* second = probe("second", "second");
  second->SetEnabled(false);
  Probe* sleeper = probe("sleeper", "sleeper");
  sleeper->object().SetActive(false);
  Object* parent = world().CreateObject("parent");
  parent->SetActive(false);
  probe("child", "child", parent);
  Probe* both = probe("both", "both");
  both->SetEnabled(false);
  both->object().SetActive(false);
  Object* holder = world().CreateObject("holder");
  holder->SetActive(false);
  Probe* moved = probe("moved", "moved", holder);
  Probe* flicker = probe("flicker", "flicker");
  flicker->SetEnabled(false);
  actor_ = world().CreateObject("actor")->AddComponent<Actor>();

  struct Step {
    const char* change;
    std::function<void()> apply;  // in the actor's Update
    std::vector<std::string> starts;  // in the next frame
  };
  const std::vector<Step> steps = {
      {"nothing", [] {}, {}},
      {"a disabled component enabled", [&] { off->SetEnabled(true); }, {"off:Start"}},
      {"two enabled, the younger first", [&] {
         second->SetEnabled(true);
         first->SetEnabled(true);
       },
       {"first:Start", "second:Start"}},
      {"an inactive object activated", [&] { sleeper->object().SetActive(true); }, {"sleeper:Start"}},
      {"the parent of one activated", [&] { parent->SetActive(true); }, {"child:Start"}},
      {"one enabled on an inactive object", [&] { both->SetEnabled(true); }, {}},
      {"its object activated", [&] { both->object().SetActive(true); }, {"both:Start"}},
      {"one moved from under an inactive object", [&] { moved->transform().SetParent(nullptr); }, {"moved:Start"}},
      {"one enabled and disabled again", [&] {
         flicker->SetEnabled(true);
         flicker->SetEnabled(false);
       }, {}},
      {"an object made active again", [&] {
         sleeper->object().SetActive(false);
         sleeper->object().SetActive(true);
       }, {}},
      {"a new one, disabled at once", [&] { probe("new", "new")->SetEnabled(false); }, {}},
      {"the flickering one enabled", [&] { flicker->SetEnabled(true); }, {"flicker:Start"}},
  };
  Frames(1);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.change);
    bool applied = false;
    actor_->action = [&] {
      step.apply();
      applied = true;
    };
    Frames(1);
    ASSERT_TRUE(applied);
    Probe::Events().clear();
    Frames(1);
    std::vector<std::string> starts;
    for (const auto& e : Probe::Events())
      if (e.size() > 6 && e.compare(e.size() - 6, 6, ":Start") == 0) starts.push_back(e);
    EXPECT_EQ(starts, step.starts);
    for (auto& o : world().objects()) {
      if (!o) continue;
      for (auto& c : o->components())
        EXPECT_EQ(c->started(), c->isActiveAndEnabled()) << o->name << " " << c->typeName();
    }
  }
}

// Records its object's name in Update, then runs the action given to it, once.
class Tally : public Component {
 public:
  std::string mark;
  std::function<void()> action;
  void Update() override {
    Probe::Events().push_back(object().name + mark);
    if (action) {
      auto a = std::move(action);
      action = nullptr;
      a();
    }
  }
};
ZV_COMPONENT(Tally) {}

// A pass visits each component that was in its list when it began, once and in order, whatever
// joins or leaves the list while it runs (the new ones wait for the next pass, the destroyed ones
// are skipped), also when a pass runs inside another.
TEST_F(ComponentListsTest, APassVisitsWhatItBeganWithOnceWhateverJoinsOrLeavesTheList) {
  using Names = std::vector<std::string>;
  struct Case {
    const char* change;  // made by b's second Tally, marked "*"
    std::function<void()> apply;
    Names visits;
  };
  auto on = [](const char* name) { return engine::World::Get().Find(name); };
  auto nested = [](std::function<void(Component&)> also) {
    engine::World::Get().ForEachActiveComponent(engine::kHookUpdate, [also](Component& c) {
      Probe::Events().push_back("in:" + c.object().name);
      if (also) also(c);
    });
  };
  const std::vector<Case> cases = {
      {"nothing", [] {}, {"a", "b", "b*", "c", "d", "e"}},
      {"a component added to an earlier object", [&] { on("a")->AddComponent<Tally>(); },
       {"a", "b", "b*", "c", "d", "e"}},
      {"components added to the same and a later object",
       [&] {
         on("b")->AddComponent<Tally>();
         on("d")->AddComponent<Tally>();
       },
       {"a", "b", "b*", "c", "d", "e"}},
      {"an earlier object destroyed at once", [&] { engine::World::Get().DestroyImmediate(on("a")); },
       {"a", "b", "b*", "c", "d", "e"}},
      {"a later object destroyed at once", [&] { engine::World::Get().DestroyImmediate(on("d")); },
       {"a", "b", "b*", "c", "e"}},
      {"a later component disabled", [&] { on("c")->GetComponent<Tally>()->SetEnabled(false); },
       {"a", "b", "b*", "d", "e"}},
      {"a pass inside, then a component added",
       [&] {
         nested(nullptr);
         on("a")->AddComponent<Tally>();
       },
       {"a", "b", "b*", "in:a", "in:b", "in:b", "in:c", "in:d", "in:e", "c", "d", "e"}},
      {"an object destroyed at once inside the inner pass",
       [&] {
         nested([](Component& c) {
           if (c.object().name == "c") engine::World::Get().DestroyImmediate(&c.object());
         });
       },
       {"a", "b", "b*", "in:a", "in:b", "in:b", "in:c", "in:d", "in:e", "d", "e"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    world().Reset();
    for (const char* name : {"a", "b", "c", "d", "e"}) world().CreateObject(name)->AddComponent<Tally>();
    Tally* actor = on("b")->AddComponent<Tally>();
    actor->mark = "*";
    Frames(1);
    Probe::Events().clear();
    actor->action = c.apply;
    Frames(1);
    EXPECT_EQ(Probe::Events(), c.visits);
    // The next pass sees the list as it is now (the new components have started by then).
    Names now;
    for (auto& o : world().objects())
      if (o && o->activeInHierarchy())
        for (auto& k : o->components())
          if (auto* t = dynamic_cast<Tally*>(k.get()); t && t->enabled()) now.push_back(o->name + t->mark);
    Probe::Events().clear();
    Frames(1);
    EXPECT_EQ(Probe::Events(), now);
  }
}

// Records its visits while awake; resting, its Update has nothing to do, as the world asks.
class Sleeper : public Component {
 public:
  std::string mark;
  bool resting = false;
  std::function<void()> action;
  void Update() override {
    if (!resting) Probe::Events().push_back(object().name + mark);
    if (action) {
      auto a = std::move(action);
      action = nullptr;
      a();
    }
  }
};
ZV_COMPONENT(Sleeper) {}

// A component that rests from a pass and wakes again is visited exactly as if it had stayed on the
// list, doing nothing while it rested: a pass under way visits it when it wakes before the pass
// reaches its place, never twice, never when it woke behind the pass; also when the pass goes on
// over a copy (something joined the list) and when the one visited rests or wakes itself.
TEST_F(ComponentListsTest, ARestingComponentIsVisitedAsIfItHadStayedAndDoneNothing) {
  using Names = std::vector<std::string>;
  auto on = [](const char* name) { return engine::World::Get().Find(name)->GetComponent<Sleeper>(); };
  auto rest = [&](const char* name) {
    on(name)->resting = true;
    engine::World::Get().RestFromPass(on(name), engine::kHookUpdate);
  };
  auto wake = [&](const char* name) {
    on(name)->resting = false;
    engine::World::Get().WakeForPass(on(name), engine::kHookUpdate);
  };
  // Something joins the list: the pass goes on over a copy (the newcomer's visits are marked "+").
  auto join = [&] { engine::World::Get().Find("a")->AddComponent<Tally>()->mark = "+"; };
  Sleeper* actor = nullptr;
  auto self = [&](bool resting) {
    actor->resting = resting;
    if (resting) engine::World::Get().RestFromPass(actor, engine::kHookUpdate);
    else engine::World::Get().WakeForPass(actor, engine::kHookUpdate);
  };
  struct Case {
    const char* change;  // made in b's second Sleeper (marked "*"); `before` rests some first
    std::vector<const char*> before;
    std::function<void()> apply;
    Names visits;
  };
  const std::vector<Case> cases = {
      {"a later one rests", {}, [&] { rest("d"); }, {"a", "b", "b*", "c", "e"}},
      {"an earlier one rests", {}, [&] { rest("a"); }, {"a", "b", "b*", "c", "d", "e"}},
      {"a later one rests and wakes", {}, [&] { rest("d"), wake("d"); }, {"a", "b", "b*", "c", "d", "e"}},
      {"an earlier one wakes", {"a"}, [&] { wake("a"); }, {"b", "b*", "c", "d", "e"}},
      {"a later one wakes", {"d"}, [&] { wake("d"); }, {"a", "b", "b*", "c", "d", "e"}},
      {"the one just before the visited wakes", {"b"}, [&] { wake("b"); }, {"a", "b*", "c", "d", "e"}},
      {"the visited one rests and wakes", {}, [&] { self(true), self(false); }, {"a", "b", "b*", "c", "d", "e"}},
      {"the visited one rests, a later one wakes", {"c"}, [&] { self(true), wake("c"); }, {"a", "b", "b*", "c", "d", "e"}},
      {"after a copy: a later one wakes", {"d"}, [&] { join(), wake("d"); }, {"a", "b", "b*", "c", "d", "e"}},
      {"after a copy: an earlier one wakes", {"a"}, [&] { join(), wake("a"); }, {"b", "b*", "c", "d", "e"}},
      {"after a copy: a later one rests and wakes", {}, [&] { join(), rest("d"), wake("d"); },
       {"a", "b", "b*", "c", "d", "e"}},
      {"after a copy: the visited one rests and wakes", {}, [&] { join(), self(true), self(false); },
       {"a", "b", "b*", "c", "d", "e"}},
      {"after a copy: one next to the visited wakes", {"b"}, [&] { join(), wake("b"); }, {"a", "b*", "c", "d", "e"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    world().Reset();
    for (const char* name : {"a", "b", "c", "d", "e"}) world().CreateObject(name)->AddComponent<Sleeper>();
    actor = world().Find("b")->AddComponent<Sleeper>();
    actor->mark = "*";
    Frames(1);
    for (const char* name : c.before) rest(name);
    Probe::Events().clear();
    actor->action = c.apply;
    Frames(1);
    EXPECT_EQ(Probe::Events(), c.visits);
    // The next pass visits every one awake now, in order.
    Names now;
    for (auto& o : world().objects())
      if (o)
        for (auto& k : o->components())
          if (auto* t = dynamic_cast<Sleeper*>(k.get()); t && !t->resting) now.push_back(o->name + t->mark);
    Probe::Events().clear();
    Frames(1);
    Names sleepers;
    for (const std::string& e : Probe::Events())
      if (e.back() != '+') sleepers.push_back(e);
    EXPECT_EQ(sleepers, now);
  }
}

}  // namespace component_lists_test
