// The shore's creatures as the levels place them (assets/templates/): every file a template names is
// there, every animation and event it names is in its skeleton, and each sits on the layer its taps
// are looked for on.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/anim/skeleton_data.h"
#include "engine/core/assets.h"
#include "engine/core/project.h"
#include "support/world_fixture.h"

using namespace engine;
using nlohmann::json;

namespace {

// One row per template file. The name is both the file stem below templates/ and the value its
// "name" key must hold. With no colliders the trigger flag has nothing to be compared with, but
// false still means the template may not carry a Rigidbody2D.
struct TemplateCase {
  const char* name;
  const char* layer;  // the object's layer ("" leaves it at the default)
  bool trigger;       // its collider is a trigger (tapped through) or solid (rested against)
  int colliders;
};

// Three of the tests below walk this table, so a new template is checked by them once it has a row
// here.
const TemplateCase kTemplates[] = {
    {"Flower", "Tappable", true, 1},
    {"FlowerAustralia", "Tappable", true, 1},
    {"Crab", "Tappable", true, 1},
    {"Nautilus", "Tappable", true, 1},
    {"Mussel", "Mussel", true, 1},
    {"MusselAnimated", "", true, 0},  // never tapped
    {"ColourGiver_green", "Default", false, 1},
    {"ColourGiver_red", "Default", false, 1},
    {"ColourGiver_blue", "Default", false, 1},
    {"ColourGiver_yellow", "Default", false, 1},
    {"ColourGiver_purple", "Default", false, 1},
    {"ColourGiver_orange", "Default", false, 1},
    {"Bubbles", "", false, 0},
    {"BubblesNautilus", "", false, 0},
};

// Runs against the game's own assets, so a wrong name in a shipped template or skeleton makes a
// test fail.
class CreatureTemplates : public testing_support::WorldTest {
 protected:
  CreatureTemplates() : WorldTest(testing_support::GameAssets()) {}
  void SetUp() override {
    WorldTest::SetUp();
    // Skeletons cached by an earlier test may come from another content root.
    SkeletonData::ClearCache();
  }
  // The last argument turns parse exceptions off: an absent or malformed file gives a discarded
  // value, for which is_object() is false. Callers must assert that before they look inside.
  static json Read(const std::string& relative) {
    std::ifstream in(Assets::Path(relative));
    return json::parse(in, nullptr, false);
  }
};

bool EndsWith(const std::string& s, const std::string& tail) {
  // The size test has to come first. With a tail longer than s the unsigned subtraction would wrap
  // round and compare would throw.
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Every file named anywhere in the tree: sounds below sounds/, everything else below the content root.
void NamedFiles(const json& j, std::vector<std::string>& out) {
  // Numbers, booleans and null match neither branch and add nothing.
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    // Sounds are named without their folder: "tone_a.wav" is looked for as "sounds/tone_a.wav".
    if (EndsWith(s, ".wav")) out.push_back("sounds/" + s);
    else if (EndsWith(s, ".svg") || EndsWith(s, ".png") || EndsWith(s, ".json")) out.push_back(s);
  } else if (j.is_structured()) {
    // Iterating a JSON object yields its values, so keys are not taken for file names.
    for (const auto& v : j) NamedFiles(v, out);
  }
}

// Finds the first component of the given type, or null. The pointer leads into t, so t must be a
// named value that outlives it; every entry of the list must be an object, since value() throws on
// anything else.
const json* Component(const json& t, const std::string& type) {
  const auto list = t.find("components");
  if (list == t.end() || !list->is_array()) return nullptr;
  for (const auto& c : *list)
    if (c.value("type", "") == type) return &c;
  return nullptr;
}

TEST_F(CreatureTemplates, EveryTemplateNamesOnlyFilesThatExist) {
  for (const TemplateCase& c : kTemplates) {
    SCOPED_TRACE(c.name);
    const json t = Read(std::string("templates/") + c.name + ".json");
    ASSERT_TRUE(t.is_object());
    EXPECT_EQ(t.value("name", ""), c.name);
    std::vector<std::string> files;
    NamedFiles(t, files);
    // An empty list would let the loop below pass without having checked a file.
    EXPECT_FALSE(files.empty());
    for (const std::string& f : files) EXPECT_TRUE(Assets::Exists(Assets::Path(f))) << f;
  }
}

TEST_F(CreatureTemplates, EachSitsOnTheLayerItsTapsAreLookedForOn) {
  for (const TemplateCase& c : kTemplates) {
    SCOPED_TRACE(c.name);
    const json t = Read(std::string("templates/") + c.name + ".json");
    ASSERT_TRUE(t.is_object());
    // A template without a "layer" key reads as "", which is how the table writes the default
    // layer.
    EXPECT_EQ(t.value("layer", ""), c.layer);
    // Tests the first character, so rows with "" skip the lookup. A negative index means the
    // project knows no layer of that name.
    if (*c.layer) {
      EXPECT_GE(Project::Get().LayerFromName(c.layer), 0) << c.layer;
    }
    // The handler searches for taps on the layer it names, so that name and the object's own layer
    // have to agree.
    if (const json* tap = Component(t, "TapHandler")) {
      EXPECT_EQ(tap->value("layerName", ""), c.layer);
    }
    int colliders = 0;
    // at() throws on a missing key, so this must stop the test first.
    ASSERT_TRUE(t.contains("components"));
    for (const auto& comp : t.at("components"))
      if (EndsWith(comp.value("type", ""), "Collider2D")) {
        ++colliders;
        EXPECT_EQ(comp.value("isTrigger", false), c.trigger);
      }
    EXPECT_EQ(colliders, c.colliders);
    // Colour givers stay where they are put: no body of their own.
    if (!c.trigger) {
      EXPECT_EQ(Component(t, "Rigidbody2D"), nullptr);
    }
  }
}

TEST_F(CreatureTemplates, AnimationsAndEventsTheyNameAreInTheirSkeletons) {
  for (const TemplateCase& c : kTemplates) {
    SCOPED_TRACE(c.name);
    const json t = Read(std::string("templates/") + c.name + ".json");
    const json* figure = Component(t, "SkeletonAnimation");
    // Templates without a figure, such as plain particle ones, have no animation names to check.
    if (!figure) continue;
    auto data = SkeletonData::Load(figure->value("skeletonDataAsset", ""));
    ASSERT_NE(data, nullptr);
    EXPECT_NE(data->FindAnimation(figure->value("animationName", "")), nullptr);
    if (const json* flower = Component(t, "FlowerAnimation")) {
      EXPECT_NE(data->FindAnimation(flower->value("closeFlowerAnimation", "")), nullptr);
    }
    if (const json* events = Component(t, "NautilusEventsHandler")) {
      const std::string name = events->value("squeezeEventName", "");
      // The handler finds its event by name, so the skeleton must declare exactly this spelling.
      bool found = false;
      for (const auto& e : data->events) found = found || e.name == name;
      EXPECT_TRUE(found) << name;
    }
    // What the crab's handler plays by default.
    if (Component(t, "AnimationHandler")) {
      for (const char* name : {"swing", "swing_blink", "touch", "touch_blink"}) EXPECT_NE(data->FindAnimation(name), nullptr) << name;
    }
    // What the mussels play.
    if (Component(t, "MusselState") || Component(t, "MusselAnimated")) {
      for (const char* name : {"swing", "open", "close", "rest"}) EXPECT_NE(data->FindAnimation(name), nullptr) << name;
    }
  }
}

TEST_F(CreatureTemplates, EveryColourGiverHandsOutAColourTheChameleonTakes) {
  const json rig = Read("art/animals/chamaleon/rig.json");
  ASSERT_TRUE(rig.is_object());
  // The rig's list drives the loop: a colour added there needs a ColourGiver_<colour>.json whose
  // activator hands out the same word.
  const auto colours = rig["colors"].get<std::vector<std::string>>();
  for (const std::string& colour : colours) {
    SCOPED_TRACE(colour);
    const json t = Read("templates/ColourGiver_" + colour + ".json");
    ASSERT_TRUE(t.is_object());
    const json* giver = Component(t, "ChamaleonActivator");
    ASSERT_NE(giver, nullptr);
    EXPECT_EQ(giver->value("color", ""), colour);
  }
}

}  // namespace
