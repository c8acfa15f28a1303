// The menu brings up the trailer pop-up over everything at its fourth, seventh, ... start. Tests
// that open the menu again and again for something else keep it from falling due; the trailer's
// own tests count the starts.
#pragma once

#include "engine/storage/key_value_store.h"

namespace testing_support {

inline void KeepTheTrailerAway() {
  engine::KeyValueStore::Instance().SetInt("FizzcupTrailerPresented", 1);
  engine::KeyValueStore::Instance().SetInt("TrailerPresented", 0);
}

}  // namespace testing_support
