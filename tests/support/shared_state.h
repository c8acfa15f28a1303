// One reset for everything the engine and the game keep for the whole process, so that each test
// starts as a fresh run of the program would, whatever order the tests run in: the world with its
// kept objects (GameStorage, GameStateManager and their state), the key-value store, the content
// root, the screen and the platform, the time settings, the random numbers (back to their fixed
// seed), GlobalVars, the scene loader's request, the camera controller, the collider overlay, the
// parental gate's rest after wrong answers, the usage-reporting switches, and the hook tables
// (SnapshotHooks, AnimalStateHooks, WeatherSwitches, PictureRegistry::onRegistered) put back as
// the game installed them.
//
// The test runner calls it before and after every test (tests/support/test_main.cpp); fixtures and
// tests only set up what they need on top of it.
#pragma once

namespace testing_support {

void ResetSharedState();

}  // namespace testing_support
