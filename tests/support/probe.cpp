/*
 * Holds the single event list that all probes append to, and registers the fields and methods of
 * both test components under the names messages use for them, such as Vector for TakeVec3.
 */
#include "support/probe.h"

#include "engine/core/registry.h"

namespace testing_support {

std::vector<std::string>& Probe::Events() {
  static std::vector<std::string> events;
  return events;
}

ZV_COMPONENT(Probe) {
  t.field("label", &Probe::label);
  t.field("target", &Probe::target);
  t.field("speed", &Probe::speed);
  t.method("Ping", &Probe::Ping);
  t.method("Pong", &Probe::Pong);
  t.method("Chain", &Probe::Chain);
  t.method("Vector", &Probe::TakeVec3);
  t.method("Number", &Probe::TakeNumber);
}

ZV_COMPONENT(Echo) { t.method("Ping", &Echo::Ping); }

}  // namespace testing_support
