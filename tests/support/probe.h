// A test component that records every lifecycle call and message it receives.
#pragma once

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace testing_support {

class Probe : public engine::Component {
 public:
  std::string label = "probe";
  engine::Handle<engine::Object> target;
  float speed = 0;
  int count = 0;

  // Everything every probe saw, as "label:Event", in order.
  static std::vector<std::string>& Events();
  void Record(const std::string& what) { Events().push_back(label + ":" + what); }

  void Awake() override { Record("Awake"); }
  void OnEnable() override { Record("OnEnable"); }
  void OnDisable() override { Record("OnDisable"); }
  void Start() override { Record("Start"); }
  void Update() override { if (recordFrames) Record("Update"); }
  void LateUpdate() override { if (recordFrames) Record("LateUpdate"); }
  void FixedUpdate() override { if (recordFrames) Record("FixedUpdate"); }
  void OnDestroy() override { Record("OnDestroy"); }

  // Methods callable by name.
  void Ping() { Record("Ping"); ++count; }
  void Pong() { Record("Pong"); }
  void Chain() {
    Record("Chain");
    Invoke("Ping", 0);
  }
  void TakeVec3(engine::Vec3 v) { Record("Vec3(" + std::to_string(int(v.x)) + "," + std::to_string(int(v.y)) + ")"); }
  void TakeNumber(float f) { Record("Number(" + std::to_string(int(f)) + ")"); }

  bool recordFrames = false;
};

// A second type, to show messages reaching every component of an object.
class Echo : public engine::Component {
 public:
  void Ping() { Probe::Events().push_back("echo:Ping"); }
};

}  // namespace testing_support
