/*
 * Maps sound event names to clip groups and playlist commands read from JSON, and carries them out
 * when an event is fired. Firing, looking up and counting go through EnsureLoaded, so the bank is
 * read on first need and again when the asset root changes. Loading checks each entry and files it
 * as an exact name or as a pattern; Find then picks the one that answers a name. The bank, the log
 * of fired names and the record of what was already reported live in one State, which Reset
 * replaces whole.
 */
#include "engine/audio/audio_bank.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "engine/audio/audio.h"
#include "engine/audio/music_playlist.h"
#include "engine/core/assets.h"
#include "engine/core/json_text.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/world.h"

namespace engine {

namespace {

using Json = nlohmann::json;

// When the log of fired names is full, its oldest quarter goes at once, so it then holds between
// 3073 and 4096 names.
constexpr size_t kFiredCapacity = 4096;

// A bank event with its playback memory. Names that match the same pattern share one Entry, and so
// share its last pick and its minInterval.
struct Entry {
  BankEvent event;
  // Index into group.clips; -1 means nothing has been picked yet, which leaves the first draw open
  // to every clip.
  int lastPick = -1;
  // Minus infinity makes the time since the last play infinite, so the first firing passes
  // whatever minInterval is set.
  double lastTime = -std::numeric_limits<double>::infinity();
};

// The text on each side of the "*": "SfxCustom_BlinkNoise_*" has the prefix
// "SfxCustom_BlinkNoise_" and an empty suffix.
struct Pattern {
  std::string prefix, suffix;
  Entry entry;
};

struct State {
  // Set after a failed load too, so a missing or broken bank is not read again at every event.
  bool loaded = false;
  // The asset root at the last load; EnsureLoaded compares it with the current one to notice a
  // switch of content.
  std::string loadedRoot;
  std::unordered_map<std::string, Entry> events;
  std::vector<Pattern> patterns;
  std::vector<std::string> errors;
  std::vector<std::string> fired;
  // This and reportedTargets keep a repeated event from flooding the log. A reload leaves both
  // alone; only Reset empties them.
  std::unordered_set<std::string> reportedUnknown;
  std::unordered_set<std::string> reportedTargets;
};
// A local static is built on the first call, so the state is ready even for a caller that runs
// during static initialization.
State& S() {
  static State s;
  return s;
}

// An absent key is a success and leaves `out` at its default. The failing returns use the comma
// operator: err is assigned, then false is returned.
bool ReadNumber(const Json& j, const char* key, float lo, float hi, float& out, std::string& err) {
  if (!j.contains(key)) return true;
  const Json& v = j[key];
  if (!v.is_number()) return err = std::string("\"") + key + "\" must be a number", false;
  const double d = v.get<double>();
  // The range is checked as a double, before narrowing, so a huge value is refused rather than
  // converted to a float that cannot hold it.
  if (!(d >= lo && d <= hi))
    return err = std::string("\"") + key + "\" must be between " + Log::detail::Join(lo) + " and " +
                 Log::detail::Join(hi),
           false;
  out = static_cast<float>(d);
  return true;
}

// Appends as it goes, so `out` may be partly filled on failure; the callers then drop the whole
// event. An empty list is accepted here.
bool ReadClips(const Json& j, std::vector<std::string>& out, std::string& err) {
  if (!j.is_array()) return err = "\"clips\" must be a list of clip names", false;
  for (const Json& c : j) {
    if (!c.is_string() || c.get<std::string>().empty()) return err = "\"clips\" must hold clip names", false;
    out.push_back(c.get<std::string>());
  }
  return true;
}

bool ReadAction(const Json& j, PlaylistAction& a, std::string& err) {
  if (!j.is_object()) return err = "a playlist action must be an object", false;
  if (!j.contains("target") || !j["target"].is_string() || j["target"].get<std::string>().empty())
    return err = "a playlist action needs a \"target\" object name", false;
  a.target = j["target"].get<std::string>();
  // A missing or non-text "action" becomes an empty string, which matches no kind and is refused
  // below as unknown.
  const std::string kind = j.contains("action") && j["action"].is_string() ? j["action"].get<std::string>() : "";
  static const std::pair<const char*, PlaylistAction::Kind> kinds[] = {
      {"play", PlaylistAction::Kind::Play},       {"stop", PlaylistAction::Kind::Stop},
      {"next", PlaylistAction::Kind::Next},       {"fadeIn", PlaylistAction::Kind::FadeIn},
      {"fadeOut", PlaylistAction::Kind::FadeOut}, {"volume", PlaylistAction::Kind::Volume},
      {"switch", PlaylistAction::Kind::Switch}};
  bool found = false;
  for (auto& [n, k] : kinds)
    if (kind == n) a.kind = k, found = true;
  if (!found) return err = "unknown playlist action \"" + kind + "\"", false;
  if (!ReadNumber(j, "seconds", 0, 600, a.seconds, err)) return false;
  if (!ReadNumber(j, "volume", 0, 1, a.volume, err)) return false;
  // Only "switch" reads clips. An empty list passes, and SwitchTo then leaves the playlist silent
  // and not playing.
  if (a.kind == PlaylistAction::Kind::Switch) {
    if (!j.contains("clips")) return err = "\"switch\" needs \"clips\"", false;
    if (!ReadClips(j["clips"], a.clips, err)) return false;
  }
  return true;
}

// Fills `e` step by step and stops at the first problem, so `e` is only usable when this returns
// true. Values not given keep the defaults of SoundGroup.
bool ReadEvent(const std::string& name, const Json& j, BankEvent& e, std::string& err) {
  e.name = name;
  if (!j.is_object()) return err = "must be an object", false;
  if (name.empty()) return err = "an event needs a name", false;
  if (std::count(name.begin(), name.end(), '*') > 1) return err = "a pattern may hold one \"*\" only", false;
  if (j.contains("clips") && !ReadClips(j["clips"], e.group.clips, err)) return false;
  if (!ReadNumber(j, "volume", 0, 1, e.group.volume, err)) return false;
  if (!ReadNumber(j, "pitch", 0.5f, 2, e.group.pitch, err)) return false;
  if (!ReadNumber(j, "volumeVariation", 0, 1, e.group.volumeVariation, err)) return false;
  if (!ReadNumber(j, "pitchVariation", 0, 0.5f, e.group.pitchVariation, err)) return false;
  if (!ReadNumber(j, "minInterval", 0, 60, e.group.minInterval, err)) return false;
  if (j.contains("playlist")) {
    const Json& p = j["playlist"];
    if (p.is_array()) {
      for (const Json& a : p) {
        PlaylistAction act;
        if (!ReadAction(a, act, err)) return false;
        e.actions.push_back(std::move(act));
      }
    } else {
      PlaylistAction act;
      if (!ReadAction(p, act, err)) return false;
      e.actions.push_back(std::move(act));
    }
  }
  // Also catches an empty "clips" list without a playlist, which ReadClips lets through.
  if (e.group.clips.empty() && e.actions.empty()) return err = "has neither \"clips\" nor \"playlist\"", false;
  return true;
}

void EnsureLoaded() {
  State& s = S();
  const std::string root = Assets::Root().string();
  if (s.loaded && s.loadedRoot == root) return;
  AudioBank::Load();
}

// An exact name beats every pattern. The returned pointer points into the map or the vector, so it
// must not be kept across a load or a Reset.
Entry* Find(const std::string& name) {
  State& s = S();
  if (auto it = s.events.find(name); it != s.events.end()) return &it->second;
  Pattern* best = nullptr;
  for (Pattern& p : s.patterns) {
    // Prefix and suffix may not overlap: "ab*ba" needs four characters and does not match "aba".
    // This also keeps the subtraction in the suffix test from wrapping below zero.
    if (name.size() < p.prefix.size() + p.suffix.size()) continue;
    if (name.compare(0, p.prefix.size(), p.prefix) != 0) continue;
    if (name.compare(name.size() - p.suffix.size(), p.suffix.size(), p.suffix) != 0) continue;
    // The most fixed characters win: for "Sfx_Blink_1", "Sfx_Blink_*" (10) beats "Sfx_*" (4). On a
    // tie the pattern stored first stays.
    if (!best || p.prefix.size() + p.suffix.size() > best->prefix.size() + best->suffix.size()) best = &p;
  }
  return best ? &best->entry : nullptr;
}

// Looks the target up at every run, so a playlist that appears later is found. A target that is
// missing is logged once per name.
void RunAction(const PlaylistAction& a) {
  Object* o = World::Get().Find(a.target);
  MusicPlaylist* list = o ? o->GetComponent<MusicPlaylist>() : nullptr;
  if (!list) {
    if (S().reportedTargets.insert(a.target).second)
      Log::Info("sound bank: no active music playlist \"", a.target, "\"; its actions do nothing");
    return;
  }
  switch (a.kind) {
    case PlaylistAction::Kind::Play: list->Play(); break;
    case PlaylistAction::Kind::Stop: list->Stop(); break;
    case PlaylistAction::Kind::Next: list->Next(); break;
    case PlaylistAction::Kind::FadeIn: list->FadeIn(a.seconds); break;
    case PlaylistAction::Kind::FadeOut: list->FadeOut(a.seconds); break;
    case PlaylistAction::Kind::Volume: list->SetVolume(a.volume); break;
    case PlaylistAction::Kind::Switch: list->SwitchTo(a.clips); break;
  }
}

}  // namespace

// Empties the old bank before parsing, so a failure leaves no events rather than stale ones. True
// means the document had the right shape; single events may still have been left out and listed in
// the errors.
bool AudioBank::LoadFromText(const std::string& text, const std::string& source) {
  State& s = S();
  s.events.clear();
  s.patterns.clear();
  s.errors.clear();
  s.loaded = true;
  s.loadedRoot = Assets::Root().string();
  std::string why;
  auto parsed = ParseJsonText(text, JsonDepth::kSoundBank, &why);
  if (!parsed) {
    s.errors.push_back(source + ": " + why);
    Log::Error("sound bank ", source, ": ", why, "; no sound events will play");
    return false;
  }
  Json& root = *parsed;
  if (!root.is_object() || !root.contains("events") || !root["events"].is_object()) {
    s.errors.push_back(source + ": expected an object with \"events\"");
    Log::Error("sound bank ", source, ": expected an object with \"events\"; no sound events will play");
    return false;
  }
  for (auto it = root["events"].begin(); it != root["events"].end(); ++it) {
    // A fresh Entry for each key, so nothing from a rejected event carries over into the next.
    Entry entry;
    std::string err;
    if (!ReadEvent(it.key(), it.value(), entry.event, err)) {
      s.errors.push_back(source + ": event \"" + it.key() + "\" " + err);
      Log::Warn("sound bank ", source, ": event \"", it.key(), "\" ", err, "; left out");
      continue;
    }
    // ReadEvent has refused names with more than one "*", so splitting at the first one leaves
    // none in the suffix.
    const size_t star = it.key().find('*');
    if (star == std::string::npos) {
      s.events.emplace(it.key(), std::move(entry));
    } else {
      s.patterns.push_back({it.key().substr(0, star), it.key().substr(star + 1), std::move(entry)});
    }
  }
  return true;
}

bool AudioBank::Load() {
  State& s = S();
  const auto path = Assets::Path("sounds/bank.json");
  if (!Assets::Exists(path)) {
    s.events.clear();
    s.patterns.clear();
    s.errors = {"sounds/bank.json: not found"};
    s.loaded = true;
    s.loadedRoot = Assets::Root().string();
    Log::Warn("sound bank sounds/bank.json not found; no sound events will play");
    return false;
  }
  auto text = Assets::ReadText(path);
  if (!text) {
    s.loaded = true;
    s.loadedRoot = Assets::Root().string();
    return false;
  }
  return LoadFromText(*text, "sounds/bank.json");
}

const std::vector<std::string>& AudioBank::loadErrors() { return S().errors; }

// The pointer is valid until the bank is next loaded or reset. Looking up neither logs an unknown
// name nor adds to the fired list.
const BankEvent* AudioBank::Resolve(const std::string& name) {
  EnsureLoaded();
  Entry* e = Find(name);
  return e ? &e->event : nullptr;
}

// A pattern counts as one, however many names it matches.
size_t AudioBank::eventCount() {
  EnsureLoaded();
  return S().events.size() + S().patterns.size();
}

void AudioBank::FireCustomEvent(const std::string& name, const Object* origin) {
  EnsureLoaded();
  State& s = S();
  // Dropping 1024 names in one go means the remaining ones are moved once per 1024 firings, not at
  // each one.
  if (s.fired.size() >= kFiredCapacity) s.fired.erase(s.fired.begin(), s.fired.begin() + kFiredCapacity / 4);
  // Recorded before the lookup, so unknown names and events held back by minInterval are listed
  // too.
  s.fired.push_back(name);
  Entry* e = Find(name);
  if (!e) {
    if (s.reportedUnknown.insert(name).second) Log::Info("sound event \"", name, "\" has no sound");
    return;
  }
  const SoundGroup& g = e->event.group;
  // minInterval holds back the clip only; the playlist actions at the end run at every firing.
  if (!g.clips.empty() && Time::time - e->lastTime >= g.minInterval) {
    const int n = static_cast<int>(g.clips.size());
    int pick = 0;
    if (n > 1) {
      // Never the same clip twice in a row: draw among the others.
      pick = e->lastPick < 0 ? Random::Range(0, n) : Random::Range(0, n - 1);
      // Skips over the last pick. With 3 clips and lastPick 1, the draw gives 0 or 1: 0 stays 0
      // and 1 becomes 2, so both other clips are equally likely.
      if (e->lastPick >= 0 && pick >= e->lastPick) ++pick;
    }
    // Pick and time are noted before the clip is loaded, so a clip that fails to load still uses
    // up its turn and the interval.
    e->lastPick = pick;
    e->lastTime = Time::time;
    // The variation is a fraction of the group's own value: volume 0.5 with variation 0.1 gives
    // 0.45 to 0.55.
    const float volume = g.volume * (1 + Random::Range(-g.volumeVariation, g.volumeVariation));
    const float pitch = g.pitch * (1 + Random::Range(-g.pitchVariation, g.pitchVariation));
    Audio::Play(AudioClips::Load(g.clips[static_cast<size_t>(pick)]), volume, pitch, false, name,
                origin ? origin->name : std::string());
  }
  for (const PlaylistAction& a : e->event.actions) RunAction(a);
}

const std::vector<std::string>& AudioBank::fired() { return S().fired; }
void AudioBank::ClearFired() { S().fired.clear(); }

// Drops the fired log and the reported names along with the events, and clears `loaded`, so the
// next use reads the bank again.
void AudioBank::Reset() { S() = State{}; }

}  // namespace engine
