// JSON from files: nesting is measured before parsing, and every reader refuses a document nested
// deeper than its format needs, with a reason and without a crash.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/anim/skeleton_data.h"
#include "engine/audio/audio_bank.h"
#include "engine/core/json_text.h"
#include "engine/core/log.h"
#include "engine/core/scene_file.h"
#include "engine/frontend/scenario.h"

namespace engine {
namespace {

std::string Nested(int depth) { return std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']'); }

TEST(JsonText, NestingIsCountedOutsideStrings) {
  struct Case {
    const char* text;
    int depth;
  };
  const Case cases[] = {
      {"", 0},
      {"42", 0},
      {"[]", 1},
      {"[[], [[]]]", 3},
      {R"({"a": [1, {"b": {}}]})", 4},
      {R"(["[[[[", "{{{{"])", 1},
      {R"(["a \" [[[ still a string", []])", 2},
      {R"(["ends in a backslash \\", [[]]])", 3},
      {"]]]][", 1},  // stray closers never make it negative
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(JsonNestingDepth(c.text, 100), c.depth);
  }
  EXPECT_EQ(JsonNestingDepth(Nested(1000000), 16), 17);  // stops counting once past the limit
}

TEST(JsonText, ADocumentDeeperThanItsLimitIsRefusedBeforeParsing) {
  std::string why;
  EXPECT_TRUE(ParseJsonText(Nested(16), 16, &why));
  const auto deep = ParseJsonText(Nested(17), 16, &why);
  EXPECT_FALSE(deep);
  EXPECT_NE(why.find("nested deeper than 16"), std::string::npos) << why;
  EXPECT_FALSE(ParseJsonText(Nested(2000000), 16, &why));
  EXPECT_FALSE(ParseJsonText("{\"a\": ", 16, &why));
  EXPECT_EQ(why, "not valid JSON");
}

// Each reader of a file that can be damaged, given a million brackets: refused, with the reason.
TEST(JsonText, EveryReaderRefusesADeepDocument) {
  const std::string deep = Nested(1000000);
  const auto dir = std::filesystem::temp_directory_path() / ("zoravel-deep-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "deep.json";
  {
    std::ofstream out(file, std::ios::binary);
    out << "[{\"wait\": 1, \"then\": " << deep << "}]";
  }

  std::string error;
  EXPECT_FALSE(Scenario::Load(file, error));
  EXPECT_NE(error.find("nested deeper"), std::string::npos) << error;

  error.clear();
  EXPECT_FALSE(SkeletonData::Parse(deep, "deep.json", error));
  EXPECT_NE(error.find("nested deeper"), std::string::npos) << error;

  {
    LogCapture log;
    EXPECT_FALSE(SceneFile::ReadJson(file));
    EXPECT_TRUE(log.Contains("nested deeper")) << log.Text();
  }
  {
    LogCapture log;
    EXPECT_FALSE(AudioBank::LoadFromText(deep, "deep.json"));
    EXPECT_TRUE(log.Contains("nested deeper")) << log.Text();
    AudioBank::Load();  // the game's own bank again, for the tests that follow
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace engine
