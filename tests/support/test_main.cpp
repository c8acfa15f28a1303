// Every test process gets its own temporary data folder; nothing touches the real one. Every test
// starts, and leaves, with the process-wide state reset (support/shared_state.h).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/storage/data_folder.h"
#include "engine/storage/key_value_store.h"
#include "support/shared_state.h"

namespace {
class DataFolderEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "zoravel-test-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    ASSERT_NE(made, nullptr);
    root_ = made;
    engine::DataFolder::SetRoot(root_);
    engine::KeyValueStore::ResetInstance();
  }
  void TearDown() override {
    engine::KeyValueStore::ResetInstance();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

 private:
  std::filesystem::path root_;
};

// Called before each test's fixture is made and after it is gone.
class SharedStateReset : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override { testing_support::ResetSharedState(); }
  void OnTestEnd(const ::testing::TestInfo&) override { testing_support::ResetSharedState(); }
};
}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new DataFolderEnvironment);
  ::testing::UnitTest::GetInstance()->listeners().Append(new SharedStateReset);
  return RUN_ALL_TESTS();
}
