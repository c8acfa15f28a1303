// Scenes from files: loading, kept objects, templates, references, and what the loader rejects.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "support/fresh_transform.h"
#include "support/probe.h"
#include "support/world_fixture.h"

using engine::Object;
using testing_support::FreshPosition;
using testing_support::FreshRotation;
using testing_support::FreshScale;
using testing_support::Probe;

namespace {

// Loads scenes and templates through the fixture's world and checks the resulting object tree, its
// Probe components and what was logged. SetUp empties the event list that Probes share, so a test
// can compare the order of Awake, OnEnable and Start from its beginning. LoadSceneNow acts at once
// and returns success, while LoadScene waits for the end of the frame, so Frames must run before
// its effect is checked. The last two tests build objects by hand and check world transforms,
// first against worked numbers, then against the Fresh helpers after each of a chain of edits.
class SceneTest : public testing_support::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // Cleared after the base SetUp, so events recorded during it go too; tests here compare the
    // whole list and index into it.
    Probe::Events().clear();
  }
  // Null means either that no object has this path or that the object has no Probe.
  static Probe* ProbeOf(const std::string& path) {
    Object* o = engine::World::Get().Find(path);
    return o ? o->GetComponent<Probe>() : nullptr;
  }
};

TEST_F(SceneTest, LoadBuildsObjectsWithFieldsReferencesAndTemplates) {
  // No frame runs in this test: fields, references and template overrides must be in place when
  // LoadSceneNow returns.
  ASSERT_TRUE(world().LoadSceneNow("A"));
  EXPECT_EQ(world().activeSceneName(), "A");
  Probe* root = ProbeOf("Root");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->label, "root");
  EXPECT_FLOAT_EQ(root->speed, 2.5f);
  Object* child = world().Find("Root/Child");
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(root->target.get(), child);
  EXPECT_EQ(child->tag, "Eyes");
  EXPECT_EQ(child->layer, 8);
  EXPECT_EQ(world().FindWithTag("Eyes"), child);

  // The template instance keeps its own internal reference and takes the scene's overrides.
  Probe* placed = ProbeOf("Placed");
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(placed->label, "placed");
  EXPECT_EQ(placed->target.get(), world().Find("Placed/Part"));
  EXPECT_EQ(ProbeOf("Placed/Part")->label, "placed-part");
  EXPECT_FLOAT_EQ(placed->transform().position().x, 5);
}

TEST_F(SceneTest, SceneChangeKeepsOnlyKeptObjects) {
  ASSERT_TRUE(world().LoadSceneNow("A"));
  Frames(1);
  // Handles rather than raw pointers, because they can still be tested after the scene change has
  // destroyed the object: root turns false, keeper stays true.
  engine::Handle<Object> keeper(world().Find("Keeper"));
  engine::Handle<Object> root(world().Find("Root"));
  Object* made = world().CreateObject("MadeAtRunTime");
  // An object made in code needs this call to outlive the change; Keeper gets none here and must
  // survive by what scene A says of it.
  world().DontDestroyOnLoad(made);
  world().LoadScene("B");
  EXPECT_TRUE(root) << "the change waits for the end of the frame";
  Frames(1);
  EXPECT_EQ(world().activeSceneName(), "B");
  EXPECT_TRUE(keeper);
  EXPECT_TRUE(world().Find("MadeAtRunTime"));
  EXPECT_FALSE(root);
  EXPECT_NE(world().Find("OnlyInB"), nullptr);
}

TEST_F(SceneTest, UnknownSceneIsLoggedAndChangesNothing) {
  ASSERT_TRUE(world().LoadSceneNow("A"));
  // The capture opens before LoadScene and stays open over the frame, so it sees the message
  // whether it is logged at the call or when the change is due.
  engine::LogCapture log;
  world().LoadScene("NoSuchScene");
  Frames(1);
  EXPECT_EQ(world().activeSceneName(), "A");
  EXPECT_TRUE(log.Contains("NoSuchScene"));
}

TEST_F(SceneTest, InstantiateNamesTheCloneAndDefersStart) {
  Object* clone = world().Instantiate("Thing");
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->name, "Thing(Clone)");
  EXPECT_EQ(world().Find("Thing(Clone)/Part"), &clone->transform().GetChild(0).object());
  // A reference to the live list, not a copy, so ev[4] below sees the fifth event, which the frame
  // adds after the four recorded during Instantiate.
  auto& ev = Probe::Events();
  EXPECT_EQ(ev, (std::vector<std::string>{"thing:Awake", "thing:OnEnable", "part:Awake", "part:OnEnable"}));
  clone->GetComponent<Probe>()->label = "set-by-caller";
  Frames(1);
  EXPECT_EQ(ev[4], "set-by-caller:Start") << "the caller sets fields before Start";

  // The angle comes back through a quaternion, hence the tolerance on it.
  Object* placed = world().Instantiate("Thing", {3, 4, 0}, engine::Quat::FromZ(90));
  EXPECT_FLOAT_EQ(placed->transform().position().y, 4);
  EXPECT_NEAR(placed->transform().eulerAngles().z, 90, 1e-3);
}

TEST_F(SceneTest, MissingTemplateGivesNothingAndAWarning) {
  engine::LogCapture log;
  EXPECT_EQ(world().Instantiate("NoSuchTemplate"), nullptr);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
}

TEST_F(SceneTest, LoaderRejectsBadFilesNamingFileAndObjectPath) {
  ASSERT_TRUE(world().LoadSceneNow("A"));
  struct Case {
    const char* scene;
    const char* fragment;
  };
  const Case cases[] = {
      {"BadType", "scenes/BadType.json: Top/Inner: unknown component type \"NoSuchComponent\""},
      {"BadField", "scenes/BadField.json: Top: component Probe has no field \"nosuchfield\""},
      {"BadRef", "scenes/BadRef.json: Top: Probe.target: no object at \"Nowhere/At/All\""},
  };
  for (const auto& c : cases) {
    // A new capture for each case, so that one file's message cannot satisfy the check for
    // another.
    engine::LogCapture log;
    EXPECT_FALSE(world().LoadSceneNow(c.scene)) << c.scene;
    EXPECT_TRUE(log.Contains(c.fragment)) << log.Text();
    EXPECT_EQ(world().activeSceneName(), "A") << "a broken scene leaves the current one in place";
    EXPECT_NE(world().Find("Root"), nullptr);
  }
}

TEST_F(SceneTest, WorldTransformsFollowTheHierarchy) {
  Object* parent = world().CreateObject("parent");
  Object* child = world().CreateObject("child", &parent->transform());
  parent->transform().SetLocalPosition({10, 0, 0});
  parent->transform().SetLocalRotation(engine::Quat::FromZ(90));
  parent->transform().SetLocalScale({2, 2, 1});
  child->transform().SetLocalPosition({1, 0, 0});
  // Scale, then rotation, then translation: (1, 0) doubles to (2, 0), turns by 90° to (0, 2), and
  // moves by (10, 0) to (10, 2).
  engine::Vec3 p = child->transform().position();
  EXPECT_NEAR(p.x, 10, 1e-5);
  EXPECT_NEAR(p.y, 2, 1e-5);
  child->transform().SetPosition({0, 0, 0});
  EXPECT_NEAR(child->transform().localPosition().y, 5, 1e-5);  // (-10, 0) rotated back by 90°, halved
  // With true the world placement is kept, so the local scale has to take over the parent's
  // factor: 1 under a parent of 2 becomes 2.
  child->transform().SetParent(nullptr, true);
  EXPECT_NEAR(child->transform().position().x, 0, 1e-5);
  EXPECT_NEAR(child->transform().lossyScale().x, 2, 1e-5) << "world scale is kept when unparenting";
}

TEST_F(SceneTest, KeptWorldValuesFollowEveryChangeUpTheHierarchy) {
  Object* top = world().CreateObject("top");
  Object* mid = world().CreateObject("mid", &top->transform());
  Object* leaf = world().CreateObject("leaf", &mid->transform());
  Object* other = world().CreateObject("other");
  // An offset and an uneven scale make this parent differ from top, so keeping mid in place under
  // it requires new local values.
  other->transform().SetLocalPosition({-3, 4, 0});
  other->transform().SetLocalScale({0.5f, 3, 1});
  mid->transform().SetLocalPosition({1, 2, 0});
  leaf->transform().SetLocalPosition({0.5f, -1, 2});
  using engine::Transform;
  struct Edit {
    const char* what;
    std::function<void()> apply;
  };
  Transform& t = top->transform();
  Transform& m = mid->transform();
  Transform& l = leaf->transform();
  // The edits add up, each starting from what the one before left, so their order matters: moving
  // and scaling the other object reaches mid and leaf only while mid hangs under it. Uneven and
  // negative scales combined with turns are included on purpose in the chain.
  const std::vector<Edit> edits = {
      {"top moved", [&] { t.SetLocalPosition({7, -2, 1}); }},
      {"top turned", [&] { t.SetLocalRotation(engine::Quat::FromZ(30)); }},
      {"top scaled", [&] { t.SetLocalScale({2, -1.5f, 1}); }},
      {"mid placed in the world", [&] { m.SetPosition({3, 3, 0}); }},
      {"mid turned in the world", [&] { m.SetRotation(engine::Quat::FromZ(-75)); }},
      {"mid turned by degrees", [&] { m.RotateZ(12); }},
      {"mid by euler angles", [&] { m.SetLocalEulerAngles({0, 0, 45}); }},
      {"top translated", [&] { t.Translate({1, 1, 0}); }},
      {"mid under another, kept in place", [&] { m.SetParent(&other->transform(), true); }},
      {"the other moved", [&] { other->transform().SetLocalPosition({9, 9, 0}); }},
      {"the other scaled", [&] { other->transform().SetLocalScale({1, 2, 1}); }},
      {"mid back under top, local values kept", [&] { m.SetParent(&t, false); }},
      {"leaf scaled", [&] { l.SetLocalScale({-1, 1, 1}); }},
      {"leaf moved in the world", [&] { l.SetPosition({0, 0, 0}); }},
      {"mid to the top of the world", [&] { m.SetParent(nullptr, true); }},
      {"mid under top again", [&] { m.SetParent(&t, true); }},
  };
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.what);
    // Read first, so that the values are kept when the edit comes.
    const Transform* ts[] = {&m, &l};
    // All three values are read, since any one of them could be left stale by an edit.
    for (const Transform* x : ts) (void)x->position(), (void)x->rotation(), (void)x->lossyScale();
    e.apply();
    for (const Transform* x : ts) {
      SCOPED_TRACE(x->object().name);
      const engine::Vec3 p = x->position(), fp = FreshPosition(*x);
      const engine::Quat q = x->rotation(), fq = FreshRotation(*x);
      const engine::Vec3 s = x->lossyScale(), fs = FreshScale(*x);
      EXPECT_TRUE(p == fp) << p.x << "," << p.y << "," << p.z << " vs " << fp.x << "," << fp.y << "," << fp.z;
      EXPECT_TRUE(q == fq);
      EXPECT_TRUE(s == fs) << s.x << "," << s.y << " vs " << fs.x << "," << fs.y;
    }
  }
}

}  // namespace
