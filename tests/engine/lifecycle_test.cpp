// The order of lifecycle calls, handles, and deferred destruction.
#include <gtest/gtest.h>

#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "support/probe.h"
#include "support/world_fixture.h"

using engine::Object;
using testing_support::Probe;

namespace {

// Drives small object trees through frames and checks which hooks run, in what order, and when
// handles let go of destroyed objects. Probe components append "label:Hook" entries to one static
// list, which the tests compare after calling Frames. SetUp empties that list after the world is
// set up, and tests clear it again wherever earlier entries would blur the next check.
class LifecycleTest : public testing_support::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Probe::Events().clear();
  }
  // The label is set only after AddComponent returns, so hooks that run inside it are recorded as
  // "probe:". With frames left false the per-frame updates stay out of the list, and exact
  // comparisons need not include them.
  static Probe* AddProbe(Object* o, const std::string& label, bool frames = false) {
    auto* p = o->AddComponent<Probe>();
    p->label = label;
    p->recordFrames = frames;
    return p;
  }
  static std::vector<std::string>& events() { return Probe::Events(); }
};

TEST_F(LifecycleTest, OneFrameRunsHooksInDocumentedOrder) {
  Object* o = world().CreateObject("o");
  Probe* a = o->AddComponent<Probe>();  // Awake/OnEnable come inside AddComponent, before the label
  a->recordFrames = true;
  a->label = "a";
  EXPECT_EQ(events(), (std::vector<std::string>{"probe:Awake", "probe:OnEnable"}));
  events().clear();

  // Two frames of 1/60 s: the first has no fixed step (16.7 ms < 20 ms), the second has one.
  Frames(2);
  // After the second frame 33.3 ms have built up: one 20 ms step runs, ahead of that frame's
  // Update, and 13.3 ms remain. Start is not repeated.
  EXPECT_EQ(events(), (std::vector<std::string>{"a:Start", "a:Update", "a:LateUpdate", "a:FixedUpdate",
                                                "a:Update", "a:LateUpdate"}));
  events().clear();

  world().Destroy(o);
  EXPECT_TRUE(engine::Handle<Object>(o)) << "destruction waits for the end of the frame";
  // Both handles are taken after Destroy but before the frame ends, while their targets still
  // exist, so the later checks show them going empty.
  engine::Handle<Object> h(o);
  engine::Handle<Probe> hp(a);
  EXPECT_EQ(world().Find("o"), nullptr) << "an object marked destroyed is invisible to searches";
  Frames(1);
  EXPECT_EQ(events(), (std::vector<std::string>{"a:OnDisable", "a:OnDestroy"}))
      << "a marked object gets no more updates";
  EXPECT_FALSE(h);
  EXPECT_FALSE(hp);
}

TEST_F(LifecycleTest, FixedStepsFollowTheAccumulatorAndAreCapped) {
  Object* o = world().CreateObject("o");
  Probe* p = AddProbe(o, "p", true);
  Frames(1);  // Start
  events().clear();
  // The Start frame left 16.7 ms over. With 1000 ms more that makes 1016.7 ms, which is 50 steps
  // and 16.7 ms left again.
  Frames(60);  // one second: 50 steps of 0.02 s
  int steps = 0;
  for (auto& e : events()) steps += e == "p:FixedUpdate";
  EXPECT_EQ(steps, 50);
  events().clear();
  // The capped 100 ms joins the 16.7 ms left over: 116.7 ms holds 5 whole steps.
  engine::World::Get().Frame(5.0f);  // a very slow frame advances at most 0.1 s: 5 steps
  steps = 0;
  for (auto& e : events()) steps += e == "p:FixedUpdate";
  EXPECT_EQ(steps, 5);
  (void)p;
}

TEST_F(LifecycleTest, InactiveObjectsWaitForStartAndDeactivationDisablesChildren) {
  Object* parent = world().CreateObject("parent");
  Object* child = world().CreateObject("child", &parent->transform());
  // The parent must be inactive before the probe is added, or OnEnable would already run inside
  // AddComponent.
  parent->SetActive(false);
  AddProbe(child, "c");
  EXPECT_EQ(events(), (std::vector<std::string>{"probe:Awake"})) << "no OnEnable while the parent is inactive";
  Frames(2);
  EXPECT_EQ(events().size(), 1u) << "no Start while inactive";
  parent->SetActive(true);
  Frames(1);
  EXPECT_EQ(events(), (std::vector<std::string>{"probe:Awake", "c:OnEnable", "c:Start"}));
  parent->SetActive(false);
  EXPECT_EQ(events().back(), "c:OnDisable");
  // Only the parent was switched off: the child keeps its own active flag but counts as inactive
  // through its parent.
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_TRUE(child->activeSelf());
}

TEST_F(LifecycleTest, DisabledComponentsGetNoUpdatesAndStartWhenEnabled) {
  Object* o = world().CreateObject("o");
  Probe* p = AddProbe(o, "p", true);
  // Disabled before its first frame, so Start is still owed and must come after OnEnable once the
  // probe is enabled.
  p->SetEnabled(false);
  events().clear();
  Frames(3);
  EXPECT_TRUE(events().empty());
  p->SetEnabled(true);
  Frames(1);
  ASSERT_GE(events().size(), 2u);
  EXPECT_EQ(events()[0], "p:OnEnable");
  EXPECT_EQ(events()[1], "p:Start");
}

TEST_F(LifecycleTest, HandlesNeverResurrectWhenSlotsAreReused) {
  Object* a = world().CreateObject("a");
  engine::Handle<Object> ha(a);
  // Unlike Destroy, this empties the handle at once, without a frame in between.
  world().DestroyImmediate(a);
  EXPECT_FALSE(ha);
  Object* b = world().CreateObject("b");  // likely reuses a's slot
  EXPECT_FALSE(ha) << "a new object in the same slot is not the old one";
  EXPECT_TRUE(engine::Handle<Object>(b));
}

TEST_F(LifecycleTest, DestroyingAParentDestroysChildrenAndTheirComponents) {
  Object* parent = world().CreateObject("parent");
  Object* child = world().CreateObject("child", &parent->transform());
  Probe* pc = AddProbe(child, "child");
  engine::Handle<Probe> h(pc);
  world().Destroy(parent);
  Frames(1);
  EXPECT_FALSE(h);
  EXPECT_TRUE(world().objects().empty());
}

TEST_F(LifecycleTest, HandleListDropsDestroyedEntries) {
  engine::HandleList<Probe> list;
  Object* a = world().CreateObject("a");
  Object* b = world().CreateObject("b");
  Probe* pa = AddProbe(a, "a");
  Probe* pb = AddProbe(b, "b");
  list.Add(pa);
  list.Add(pa);  // at most once
  list.Add(pb);
  EXPECT_EQ(list.Count(), 2);
  // The list holds the probe, not its object, so destroying the object must be enough to drop the
  // entry once the frame has run.
  world().Destroy(a);
  Frames(1);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.First(), pb);
  EXPECT_EQ(list.Last(), pb);
}

}  // namespace
