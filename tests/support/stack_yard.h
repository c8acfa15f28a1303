// The stack yard: a content root of its own (tests/fixtures/stack_yard) with a kinematic boat box
// over the ground, three box animals that can be carried (it has the drag template, which the
// general fixture content leaves out on purpose) and a finale object with the stack counter.
#pragma once

#include <string>

namespace testing_support {

inline std::string StackYardAssets() { return ZORAVEL_TEST_FIXTURES "/stack_yard"; }

}  // namespace testing_support
