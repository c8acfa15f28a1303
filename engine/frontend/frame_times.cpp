/*
 * Keeps a growing list of timed frames and turns it into JSON. A Scope notes scene and start when
 * built and appends the record when destroyed; records and marks refer to scenes and frames by
 * list position. The lists are shared static state with no lock here, so recording belongs on one
 * thread.
 */
#include "engine/frontend/frame_times.h"

#include <chrono>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/image/codecs.h"
#include "engine/image/image_saver.h"

namespace engine {

double FrameTimes::NowMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

void FrameTimes::Start() {
  Reset();
  recording_ = true;
}

void FrameTimes::Reset() {
  recording_ = false;
  inFrame_ = false;
  frames_.clear();
  scenes_.clear();
  marks_.clear();
  dropped_ = 0;
}

// A linear search, adding the name when it is new. Indexes stay valid because names are only
// appended until Reset empties scenes and frames together.
int FrameTimes::SceneIndex(const std::string& name) {
  for (size_t i = 0; i < scenes_.size(); ++i)
    if (scenes_[i] == name) return static_cast<int>(i);
  scenes_.push_back(name);
  return static_cast<int>(scenes_.size() - 1);
}

FrameTimes::Scope::Scope() {
  // A frame timed inside another one (a frontend's frame around a player's) is the outer one's.
  if (!recording_ || inFrame_) return;
  inFrame_ = true;
  // The scene changes at the end of a frame: the one playing now is the one this frame draws.
  scene_ = SceneIndex(World::Get().activeSceneName());
  // Read last, so the scene lookup is not counted in the frame.
  start_ = NowMs();
}

FrameTimes::Scope::~Scope() {
  // A scope that declined to time still has -1 here and must leave inFrame_ to the outer one.
  if (start_ < 0) return;
  const double end = NowMs();
  inFrame_ = false;
  if (!recording_) return;  // reset inside the frame
  if (frames_.size() >= kMaxFrames) {
    if (dropped_++ == 0) Log::Warn("frame times: ", kMaxFrames, " frames kept, later ones are not");
    return;
  }
  frames_.push_back({start_, end - start_, scene_, ImageSaver::pendingCount()});
}

void FrameTimes::Mark(const std::string& name) {
  // The frame being timed is not in the list yet, so the list's size is its index: with 10 frames
  // kept, the mark gets 10. Once the list is full that index would point at nothing.
  if (!recording_ || frames_.size() >= kMaxFrames) return;
  marks_.push_back({static_cast<int>(frames_.size()), name});
}

std::string FrameTimes::ToJson() {
  nlohmann::json frames = nlohmann::json::array();
  for (const FrameTime& f : frames_)
    frames.push_back({{"start", f.startMs}, {"ms", f.ms}, {"scene", scenes_[static_cast<size_t>(f.scene)]},
                      {"saving", f.savesPending}});
  nlohmann::json marks = nlohmann::json::array();
  for (const FrameMark& m : marks_) marks.push_back({{"frame", m.frame}, {"name", m.name}});
  nlohmann::json out = {{"clock", "steady, ms"}, {"frames", std::move(frames)}, {"marks", std::move(marks)},
                        {"dropped", dropped_}};
  return out.dump();
}

bool FrameTimes::Write(const std::filesystem::path& file) {
  const std::string text = ToJson();
  if (!WriteFileAtomically(file, {reinterpret_cast<const uint8_t*>(text.data()), text.size()})) {
    Log::Error("frame times: cannot write ", file.string());
    return false;
  }
  Log::Info("frame times: ", frames_.size(), " frames written to ", file.string());
  return true;
}

}  // namespace engine
