// The gallery wall: ten frames of saved pictures, the large view with Play, delete mode (the trash
// button and a full gallery on arrival), Home, and the menu's gallery button.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>

#include "engine/audio/audio.h"
#include "engine/image/codecs.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/ui/rect_transform.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/key_value_store.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "game/menu/button_events.h"
#include "game/menu/carousel_button_manager.h"
#include "game/app/preferences.h"
#include "game/app/tweak_list.h"
#include "game/pictures/enable_gallery.h"
#include "game/pictures/gallery_buttons_manager.h"
#include "game/pictures/game_state_manager.h"
#include "game/pictures/game_storage.h"
#include "game/pictures/picture_in_gallery_manager.h"
#include "game/pictures/picture_maker_manager.h"
#include "game/pictures/picture_manager.h"
#include "game/pictures/picture_registry.h"
#include "game/pictures/scrollable.h"
#include "game/pictures/storage_keys.h"
#include "game/world/commands_manager_script.h"
#include "support/render_fixture.h"

using namespace zoravel;
using engine::Vec3;
namespace fs = std::filesystem;

namespace {

// Drives the gallery scene against real files and stored keys. A test usually fills slots first,
// then loads the scene, presses buttons by method call or by finger, and steps frames until
// tweens, state switches or scene changes have had their time. Results are read both from the
// wall's components and from GameStorage. The key store and the armed scene in GameStateManager
// outlive a scene load, so loops over several cases wipe the keys, and tests of Play reset the
// armed scene before opening the wall.
class GalleryTest : public testing_support::RenderTest {
 protected:
  GalleryTest() : RenderTest(testing_support::GameAssets(), 640, 360) {}

  void SetUp() override {
    RenderTest::SetUp();
    // The list of played sounds is shared by the whole program, so sounds from an earlier test are
    // dropped here.
    engine::Audio::ClearPlayed();
  }

  // A small JPEG picture in the slot, with a saved scene naming `level`.
  static void PutPicture(int slot, engine::Color colour, bool finale = false, const std::string& level = "Savana",
                         GameState state = {}, int width = 64, int height = 36) {
    // Writes the picture file and its key first, then the scene file and its key, so the slot has
    // both halves that the large view and Play need. The ASSERTs return from this helper only; the
    // calling test carries on after a failure.
    engine::Bitmap img(width, height);
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) {
        uint8_t* p = img.pixel(x, y);
        // Maps each pixel onto a 64 x 36 drawing so the picture looks the same at any size: at
        // width 1920, x = 1500 gives u = 50, the middle of the sun.
        const int u = x * 64 / width, v = y * 36 / height;
        const bool sky = v < 22;
        // A disc around (50, 8) with a squared radius of 30, so about 5.5 units each way. It is
        // tested before the sky because it lies within it.
        const bool sun = (u - 50) * (u - 50) + (v - 8) * (v - 8) < 30;
        p[0] = static_cast<uint8_t>(sun ? 255 : sky ? colour.r * 255 : 120);
        p[1] = static_cast<uint8_t>(sun ? 220 : sky ? colour.g * 255 : 190);
        p[2] = static_cast<uint8_t>(sun ? 80 : sky ? colour.b * 255 : 90);
        p[3] = 255;
      }
    auto jpeg = engine::EncodeJpeg(img);
    ASSERT_TRUE(jpeg);
    const std::string key = StorageKeys::keyForNumber(slot);
    // The slot number is part of the file name, so pictures in different slots never share a file.
    const std::string name = "Zoravel_test_" + std::to_string(slot) + ".jpg";
    ASSERT_TRUE(engine::DataFolder::WriteFile(name, std::string(jpeg->begin(), jpeg->end())));
    GameStorage::Instance().savePicture(key, name);
    // An empty path means the scene was not written; it is caught here, before the slot's key
    // could point at nothing.
    std::string path = GameStateManager::SaveGameState(key, state, finale, level);
    ASSERT_FALSE(path.empty());
    GameStorage::Instance().saveGameState(key, path);
  }
  static void FillGallery() {
    // Red rises with the slot, from 0.4 in slot 0 to 0.85 in slot 9, so neighbouring pictures can
    // be told apart.
    for (int i = 0; i < 10; ++i) PutPicture(i, {0.4f + 0.05f * i, 0.7f, 0.9f, 1});
  }
  void OpenGallery() {
    ASSERT_TRUE(world().LoadSceneNow("Gallery"));
    // One frame runs before the test looks at the wall, so timings counted in a test start after
    // this one.
    Frames(1);
  }
  static PictureManager* FrameAt(int i) {
    // Gives null when the scene has no such frame or the frame lacks the component. Callers that
    // use the result directly rely on the wall having Frame0 to Frame9.
    engine::Object* o = world().Find("Game Main Canvas/Pictures/Frame" + std::to_string(i));
    return o ? o->GetComponent<PictureManager>() : nullptr;
  }
  static PictureInGalleryManager* TapTarget(int i) {
    // The same object as FrameAt finds, but the component that answers taps. Calling
    // ShowBigPicture on it skips the event system, so it works whatever lies on top of the frame.
    engine::Object* o = world().Find("Game Main Canvas/Pictures/Frame" + std::to_string(i));
    return o ? o->GetComponent<PictureInGalleryManager>() : nullptr;
  }
  static GalleryButtonsManager* Buttons() {
    engine::Object* o = world().Find("Game Main Canvas/GalleryManager");
    return o ? o->GetComponent<GalleryButtonsManager>() : nullptr;
  }
  static engine::Object* TrashButton() { return world().Find("Game Main Canvas/GalleryManager/TrashButton"); }
  static PictureMakerManager* Maker() {
    // Takes the first one found, which is enough while a scene holds a single picture maker.
    auto all = world().FindObjectsOfType<PictureMakerManager>();
    return all.empty() ? nullptr : all.front();
  }
  static bool CrossShown(PictureManager* f) {
    // A cross counts as shown by its image being enabled, not by its size: while it grows or
    // shrinks it is still shown, and a missing cross or image reads as not shown.
    auto* image = f->cross ? f->cross->GetComponent<engine::Image>() : nullptr;
    return image && image->enabled();
  }
  // Asks the storage, not the wall, so it tells whether a delete really reached the saved slot.
  static bool Occupied(int i) { return GameStorage::Instance().thereIsAPicture(StorageKeys::keyForNumber(i)); }
  static void RunUntilScene(const std::string& name, int maxFrames = 400) {
    // Stops without complaint after maxFrames, so a test that needs the scene has to check its
    // name afterwards. If the scene is already active, no frame runs at all.
    for (int i = 0; i < maxFrames && world().activeSceneName() != name; ++i) Frames(1);
  }
};

TEST_F(GalleryTest, FramesShowTheirPicturesAndEmptyFramesAreBlack) {
  PutPicture(0, {0.9f, 0.5f, 0.4f, 1});
  PutPicture(3, {0.5f, 0.8f, 0.4f, 1});
  OpenGallery();
  for (int i = 0; i < 10; ++i) {
    PictureManager* f = FrameAt(i);
    ASSERT_NE(f, nullptr) << i;
    // The image's colour tints its texture: red 1 leaves a filled frame as it is, and red 0 stands
    // for the black of an empty one.
    const bool filled = i == 0 || i == 3;
    EXPECT_EQ(f->iPhoneXImage->texture() != nullptr, filled) << i;
    EXPECT_FLOAT_EQ(f->iPhoneXImage->color.r, filled ? 1 : 0) << i;
    EXPECT_FALSE(CrossShown(f)) << i;
    EXPECT_EQ(f->state, PictureManager::State::Normal);
  }
}

TEST_F(GalleryTest, AFingerOnAFrameOpensItAndTheLargeViewKeepsFingersOffTheWall) {
  PutPicture(1, {0.5f, 0.8f, 0.4f, 1});
  PutPicture(2, {0.9f, 0.5f, 0.4f, 1});
  OpenGallery();
  Frames(2);
  // Sends a real finger through the input to the middle of the object's screen rectangle, so
  // whatever lies on top there gets it. Down and up fall in separate frames, which lets the event
  // system see the press before the release.
  auto tapOn = [](const std::string& path) {
    engine::Object* o = world().Find(path);
    ASSERT_NE(o, nullptr) << path;
    engine::Rect r = o->GetComponent<engine::RectTransform>()->ScreenRect();
    engine::Vec2 at{r.x + r.width / 2, r.y + r.height / 2};
    engine::Input::FingerDown(1, at);
    Frames(1);
    engine::Input::FingerUp(1, at);
    Frames(1);
  };
  tapOn("Game Main Canvas/Pictures/Frame1");
  ScreenshotPictureManager* pictures = Maker()->screenshotPictureManager.get();
  ASSERT_TRUE(pictures->pictureCanvas->activeSelf());
  // Kept to compare by identity: if the next tap reached Frame2 through the shade, another texture
  // would be current.
  auto first = pictures->currentPicture;
  // Lets the opening of the large view finish, so the next tap meets the view as it stands and not
  // its opening.
  Frames(80);
  tapOn("Game Main Canvas/Pictures/Frame2");  // under the shade of the large view
  EXPECT_EQ(pictures->currentPicture, first);
  tapOn("PictureMakerManager/Picture Canvas/Cancel");
  EXPECT_FALSE(pictures->pictureCanvas->activeSelf());
  tapOn("Game Main Canvas/GalleryManager/TrashButton");
  EXPECT_EQ(FrameAt(1)->state, PictureManager::State::Trash);
  // The frames are in delete mode at once while the button manager is still switching, which is
  // why the tap on the frame below needs no wait.
  EXPECT_EQ(Buttons()->state, GalleryButtonsManager::State::Transition);
  tapOn("Game Main Canvas/Pictures/Frame1");  // a finger in delete mode deletes
  EXPECT_FALSE(Occupied(1));
  EXPECT_TRUE(Occupied(2));
}

TEST_F(GalleryTest, ThumbnailsAreSmallAndTheLargeViewIsWhole) {
  // A full-size picture: the wall holds it at a quarter of each side, 480 x 270, while the large
  // view loads all 1920 columns from the file.
  PutPicture(0, {0.9f, 0.5f, 0.4f, 1}, false, "Savana", {}, 1920, 1080);
  OpenGallery();
  auto thumbnail = FrameAt(0)->iPhoneXImage->texture();
  ASSERT_TRUE(thumbnail);
  EXPECT_EQ(thumbnail->width(), 480);
  EXPECT_EQ(thumbnail->height(), 270);
  TapTarget(0)->ShowBigPicture();
  ASSERT_TRUE(Maker()->screenshotPictureManager->currentPicture);
  EXPECT_EQ(Maker()->screenshotPictureManager->currentPicture->width(), 1920);
}

TEST_F(GalleryTest, FullGalleryOpensInDeleteModeWithCrossThenWobbleThenTheButtonAnswers) {
  FillGallery();
  OpenGallery();
  // The checks walk along one timeline. Delete mode begins between 0.067 s and 0.117 s, the wobble
  // starts at 0.4 s, and the button answers again between 1.53 s and 1.63 s. Changing a delay in
  // the game means changing the frame counts here.
  Frames(3);  // 0.067 s: not yet
  EXPECT_EQ(FrameAt(0)->state, PictureManager::State::Normal);
  EXPECT_EQ(Buttons()->state, GalleryButtonsManager::State::Normal);
  Frames(4);  // 0.117 s
  for (int i = 0; i < 10; ++i) {
    PictureManager* f = FrameAt(i);
    EXPECT_EQ(f->state, PictureManager::State::Trash) << i;
    EXPECT_TRUE(CrossShown(f)) << i;
    // originalScale is the size the cross is designed with and grows towards, so a smaller scale
    // shows that the tween is under way.
    EXPECT_LT(f->cross->transform().localScale().x, f->originalScale.x) << "the cross grows";
    EXPECT_FALSE(f->shakingTween) << "no wobble before 0.4 s";
  }
  EXPECT_EQ(Buttons()->state, GalleryButtonsManager::State::Transition);
  EXPECT_NE(engine::EventSystem::selected(), TrashButton()->GetComponent<engine::Selectable>())
      << "a full gallery does not select the trash button";
  EXPECT_FALSE(Buttons()->trashHighlighted());
  Frames(30);  // 0.62 s
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(FrameAt(i)->shakingTween) << i;
  // By 0.62 s the cross has reached its full size, while the wobble goes on.
  EXPECT_NEAR(FrameAt(0)->cross->transform().localScale().x, FrameAt(0)->originalScale.x, 1e-4f);

  Frames(55);  // 1.53 s: the switch is still running
  Buttons()->OnTrashButtonClicked(TrashButton());
  EXPECT_EQ(FrameAt(0)->state, PictureManager::State::Trash) << "ignored during the switch";
  Frames(6);  // 1.63 s
  EXPECT_EQ(Buttons()->state, GalleryButtonsManager::State::Trash);
  // The same press that was ignored in Transition is accepted in Trash and returns the frames to
  // normal at once.
  Buttons()->OnTrashButtonClicked(TrashButton());
  EXPECT_EQ(FrameAt(0)->state, PictureManager::State::Normal);
  EXPECT_FALSE(FrameAt(0)->shakingTween);
  Frames(60);
  EXPECT_FALSE(CrossShown(FrameAt(0))) << "the cross is put away after shrinking";
  // The hidden cross is back at its full scale, so it is the disabled image that hides it and not
  // a scale left at zero.
  EXPECT_NEAR(FrameAt(0)->cross->transform().localScale().x, FrameAt(0)->originalScale.x, 1e-4f);
}

TEST_F(GalleryTest, TrashPressedTwiceWithinTheSwitchOnlyTaps) {
  PutPicture(1, {0.9f, 0.5f, 0.4f, 1});
  PutPicture(2, {0.5f, 0.8f, 0.4f, 1});
  OpenGallery();
  Frames(10);
  GalleryButtonsManager* buttons = Buttons();
  ASSERT_NE(buttons, nullptr);
  // Sounds are only counted, so the checks below ask for growth and do not depend on what was
  // played while the gallery opened.
  const size_t before = engine::Audio::played().size();
  buttons->OnTrashButtonClicked(TrashButton());
  EXPECT_EQ(buttons->state, GalleryButtonsManager::State::Transition);
  EXPECT_EQ(FrameAt(1)->state, PictureManager::State::Trash);
  // Unlike the filled frames 1 and 2, a frame with no picture has nothing to delete and is left
  // out of delete mode.
  EXPECT_EQ(FrameAt(0)->state, PictureManager::State::Normal) << "an empty frame stays normal";
  EXPECT_EQ(engine::EventSystem::selected(), TrashButton()->GetComponent<engine::Selectable>());
  EXPECT_TRUE(buttons->trashHighlighted());
  // A third of the switch at most: the second press below has to land while the state is still
  // Transition.
  Frames(30);
  EXPECT_EQ(TrashButton()->GetComponent<engine::Image>()->sprite, "art/gallery/trash_selected.svg");
  const size_t afterFirst = engine::Audio::played().size();
  EXPECT_GT(afterFirst, before) << "a tap sound";
  buttons->OnTrashButtonClicked(TrashButton());
  EXPECT_GT(engine::Audio::played().size(), afterFirst) << "the second press still taps";
  EXPECT_EQ(FrameAt(1)->state, PictureManager::State::Trash) << "and changes nothing";
  EXPECT_EQ(FrameAt(2)->state, PictureManager::State::Trash);
  EXPECT_EQ(buttons->state, GalleryButtonsManager::State::Transition);
  // With the 30 frames before, 92 have passed since the first press, about 1.53 s, and the switch
  // is over. The second press did not start it anew, or it would still be running.
  Frames(62);
  EXPECT_EQ(buttons->state, GalleryButtonsManager::State::Trash);
  buttons->OnTrashButtonClicked(TrashButton());
  EXPECT_EQ(FrameAt(1)->state, PictureManager::State::Normal);
  EXPECT_EQ(engine::EventSystem::selected(), nullptr) << "the button loses its highlight";
  EXPECT_FALSE(buttons->trashHighlighted());
  Frames(1);
  EXPECT_EQ(TrashButton()->GetComponent<engine::Image>()->sprite, "art/gallery/trash.svg");
  // Leaving delete mode has a switch of its own, and 93 frames after the press it has ended in
  // Normal.
  Frames(92);
  EXPECT_EQ(buttons->state, GalleryButtonsManager::State::Normal);
}

TEST_F(GalleryTest, ADeleteRightAfterArrivalLeavesNoWobbleAndFreesTheSlot) {
  FillGallery();
  // Both paths are copied before the delete, because afterwards the storage no longer gives them
  // and the files could not be looked for.
  const std::string picture = *GameStorage::Instance().getAPicture("picture4Key");
  const std::string state = *GameStorage::Instance().gameStatePathAtKey("picture4Key");
  OpenGallery();
  Frames(12);  // 0.22 s: in delete mode, before the wobble
  ASSERT_EQ(FrameAt(4)->state, PictureManager::State::Trash);
  // The same call that opens a picture in the Normal state deletes it in the Trash state.
  TapTarget(4)->ShowBigPicture();
  EXPECT_FALSE(Occupied(4));
  EXPECT_FALSE(fs::exists(picture));
  EXPECT_FALSE(fs::exists(state));
  EXPECT_TRUE(GameStorage::Instance().gameStatePathAtKey("picture4Key") == std::nullopt);
  EXPECT_FALSE(GameStorage::Instance().IsFull());
  // The other nine slots are still taken, so slot 4 is the only key this can give.
  EXPECT_EQ(GameStorage::Instance().firstFreeKey(false), "picture4Key") << "the next ordinary shot can be saved";
  // Runs past the 0.4 s mark at which the wobble begins, so a start already planned for the
  // deleted frame would show itself.
  Frames(60);
  EXPECT_EQ(FrameAt(4)->state, PictureManager::State::Normal);
  EXPECT_FALSE(FrameAt(4)->shakingTween) << "a deleted frame does not start wobbling";
  EXPECT_FLOAT_EQ(FrameAt(4)->iPhoneXImage->color.r, 0) << "black";
  // Covers both ends of the wall and the two neighbours of the deleted frame.
  for (int i : {0, 3, 5, 9}) EXPECT_TRUE(FrameAt(i)->shakingTween) << "the others keep wobbling: " << i;
  TapTarget(4)->ShowBigPicture();  // an empty frame ignores the tap
  EXPECT_FALSE(Maker()->screenshotPictureManager->pictureCanvas->activeSelf());
}

TEST_F(GalleryTest, AStoredPathOutsideTheDataFolderIsNeverDeleted) {
  // Beside the data folder, one level above what it contains, so the single \"..\" in the first
  // case leads exactly here.
  const fs::path outside = engine::DataFolder::Root().parent_path() / "zoravel-gallery-outside.jpg";
  { std::ofstream(outside) << "not yours"; }
  struct Case {
    std::string picture, state;
  };
  // Three ways out of the folder: up from its root, by an absolute path, and down into a subfolder
  // and then up twice.
  const Case cases[] = {{"../zoravel-gallery-outside.jpg", "../zoravel-gallery-outside.jpg"},
                        {outside.string(), "../../zoravel-gallery-outside.jpg"},
                        {"sub/../../zoravel-gallery-outside.jpg", ""}};
  for (const Case& c : cases) {
    // Written straight into the key store, past savePicture, because such paths have to be there
    // as if an earlier run had stored them.
    engine::KeyValueStore::Instance().SetString("picture0Key", c.picture);
    engine::KeyValueStore::Instance().SetString("picture0KeyGameState", c.state);
    OpenGallery();
    TapTarget(0)->DeletePicture();
    EXPECT_TRUE(fs::exists(outside)) << c.picture;
    // The slot is given up even though its file is left alone, so a bad entry does not keep a
    // frame occupied.
    EXPECT_EQ(engine::KeyValueStore::Instance().GetString("picture0Key", "x"), "") << c.picture;
    EXPECT_EQ(engine::KeyValueStore::Instance().GetString("picture0KeyGameState", "x"), "") << c.picture;
  }
  // The file lies outside the data folder, so the test removes it itself.
  fs::remove(outside);
}

TEST_F(GalleryTest, AFinalePictureOpensWithPlayDisabledAndAnOrdinaryOneWithPlay) {
  PutPicture(0, {0.9f, 0.5f, 0.4f, 1}, true);
  PutPicture(1, {0.5f, 0.8f, 0.4f, 1}, false);
  OpenGallery();
  Frames(5);
  PictureMakerManager* maker = Maker();
  ASSERT_NE(maker, nullptr);
  struct Case {
    int slot;
    bool playEnabled;
  };
  // A weak pointer watches the first picture's texture without keeping it alive; a shared one
  // would make the check below fail every time.
  std::weak_ptr<engine::Texture> previous;
  for (Case c : {Case{0, false}, Case{1, true}}) {
    TapTarget(c.slot)->ShowBigPicture();
    Frames(1);
    ScreenshotPictureManager* pictures = maker->screenshotPictureManager.get();
    EXPECT_TRUE(pictures->pictureCanvas->activeSelf()) << c.slot;
    ASSERT_TRUE(pictures->currentPicture);
    // 64 is the default width of PutPicture, so this is the picture from the file.
    EXPECT_EQ(pictures->currentPicture->width(), 64) << "the slot's own picture";
    EXPECT_TRUE(maker->playButton->object().activeSelf()) << c.slot;
    EXPECT_TRUE(maker->cancelButton->object().activeSelf()) << c.slot;
    EXPECT_FALSE(maker->okButton->object().activeSelf()) << c.slot;
    EXPECT_FALSE(maker->homeButton->object().activeSelf()) << c.slot;
    EXPECT_EQ(maker->playButton->interactable, c.playEnabled) << c.slot;
    // The button has to be dead in both ways for a finale: not interactable, and with no action
    // attached that a direct call could run.
    EXPECT_EQ(static_cast<bool>(maker->OnPlayClicked), c.playEnabled) << c.slot;
    ASSERT_TRUE(GameStateManager::Instance().currentGameState) << "viewing arms the restore";
    maker->CancelDidPress();
    EXPECT_FALSE(pictures->pictureCanvas->activeSelf());
    // Checked only in the second round. In the first, nothing has been watched yet, and an empty
    // weak pointer counts as expired too.
    if (c.slot == 1) {
      EXPECT_TRUE(previous.expired()) << "the last picture's texture is freed when replaced";
    }
    // Remembered after Cancel: closing the view need not free the texture, but opening the next
    // picture must.
    previous = pictures->iPhoneXObject->texture();
  }
}

TEST_F(GalleryTest, AMissingOrBrokenPictureShowsThePlaceholderLarge) {
  struct Case {
    const char* what;
    std::string bytes;  // "" = no file
  };
  const Case cases[] = {{"missing", ""}, {"garbage", "this is not a picture"}, {"truncated jpeg", "\xff\xd8\xff\xe0\x00\x10JFIF"}};
  for (const Case& c : cases) {
    // Each round starts with an empty store, so slot 2 holds only the picture just damaged.
    engine::KeyValueStore::Instance().DeleteAll();
    PutPicture(2, {0.5f, 0.5f, 0.9f, 1});
    const std::string path = *GameStorage::Instance().getAPicture("picture2Key");
    // Only the file goes; the key stays, so the slot still counts as holding a picture. That is
    // what sets this case apart from an empty frame.
    if (c.bytes.empty())
      engine::DataFolder::DeleteFile(path);
    else
      engine::DataFolder::WriteFile(path, c.bytes);
    OpenGallery();
    PictureManager* f = FrameAt(2);
    EXPECT_EQ(f->iPhoneXImage->texture(), nullptr) << c.what;
    // An empty frame would have red 0 here, so a picture that cannot be read must not be taken for
    // an empty slot.
    EXPECT_FLOAT_EQ(f->iPhoneXImage->color.r, 1) << "the frame keeps its designed look: " << c.what;
    TapTarget(2)->ShowBigPicture();
    auto shown = Maker()->screenshotPictureManager->currentPicture;
    ASSERT_TRUE(shown) << c.what;
    // Compares the texture itself: the cache hands out the same one for the same picture and size,
    // so a different size here would fail.
    EXPECT_EQ(shown, engine::SpriteCache::Get(PictureInGalleryManager::kPlaceholderPicture, 512)) << c.what;
    if (c.bytes.empty()) {
      Frames(80);
      Keep(Frame(), "gallery_placeholder");
    }
  }
}

TEST_F(GalleryTest, PlayReopensTheSavedLevelWithTheAnimalsAtTheirPlaces) {
  // Where the Savana animals stand as designed, then a snapshot with them moved.
  ASSERT_TRUE(world().LoadSceneNow("Savana"));
  Frames(3);
  GameState saved;
  std::vector<std::pair<std::string, Vec3>> expected;
  for (const char* name : {"Elephant", "Giraffe", "Zebra"}) {
    engine::Object* animal = world().Find(name);
    ASSERT_NE(animal, nullptr) << name;
    ObjectSituation s;
    // Moved by 1.5 across and 0.75 up, far beyond the tolerances below, so an animal left where
    // the level puts it cannot pass.
    s.position = animal->transform().position() + Vec3{1.5f, 0.75f, 0};
    s.rotation = engine::Quat::identity();
    saved.positions.Set(name, s);
    expected.emplace_back(name, s.position);
  }
  PutPicture(5, {0.6f, 0.8f, 0.9f, 1}, false, "Savana", saved);
  // Nothing is armed from here on, so a restored scene can only come from opening the picture.
  GameStateManager::Instance().currentGameState.reset();
  OpenGallery();
  Frames(3);
  TapTarget(5)->ShowBigPicture();
  Maker()->PlayDidPress();
  RunUntilScene("Savana");
  ASSERT_EQ(world().activeSceneName(), "Savana");
  Frames(3);  // the marked objects restore themselves 0.01 s after they are made
  for (const auto& [name, at] : expected) {
    engine::Object* animal = world().Find(name);
    ASSERT_NE(animal, nullptr) << name;
    // Nothing pushes the animal sideways, so x is held tightly while y may sink a little.
    EXPECT_NEAR(animal->transform().position().x, at.x, 1e-3f) << name;
    // From rest at the saved place; the physics takes over from there (a frame of falling at most).
    EXPECT_NEAR(animal->transform().position().y, at.y, 0.03f) << name;
    // Together with the line above this allows falling but not rising: y may lie up to 0.03 below
    // the saved place and practically nothing above it.
    EXPECT_LE(animal->transform().position().y, at.y + 1e-4f) << name;
  }
}

TEST_F(GalleryTest, ALevelStartedFromTheMenuAfterPlayStartsAsDesigned) {
  ASSERT_TRUE(world().LoadSceneNow("Savana"));
  Frames(3);
  GameState saved;
  std::vector<std::pair<std::string, Vec3>> designed;
  for (const char* name : {"Elephant", "Giraffe", "Zebra"}) {
    engine::Object* animal = world().Find(name);
    ASSERT_NE(animal, nullptr) << name;
    // Taken after three frames, the same number that run before the comparison at the end, so any
    // settling is alike in both.
    designed.emplace_back(name, animal->transform().position());
    ObjectSituation s;
    s.position = animal->transform().position() + Vec3{3, 1, 0};
    s.rotation = engine::Quat::identity();
    saved.positions.Set(name, s);
  }
  PutPicture(2, {0.6f, 0.8f, 0.9f, 1}, false, "Savana", saved);
  GameStateManager::Instance().currentGameState.reset();
  OpenGallery();
  TapTarget(2)->ShowBigPicture();
  Maker()->PlayDidPress();
  RunUntilScene("Savana");
  Frames(3);
  // Makes sure the picture's scene was really in force. Without it the return to the designed
  // places would prove nothing. The Zebra is the third name in the list, hence index 2.
  ASSERT_NEAR(world().Find("Zebra")->transform().position().x, designed[2].second.x + 3, 1e-3f) << "the picture's scene";

  // The level's own Home, then the menu's Savana page: its button shows it, a second press starts it.
  world().FindObjectOfType<CommandsManagerScript>()->OnHomeButtonClicked();
  RunUntilScene("MainMenu");
  ASSERT_EQ(world().activeSceneName(), "MainMenu");
  Frames(1);
  // Fetched again for each press because the menu scene has just been loaded, and a pointer from
  // an earlier menu would be stale.
  world().FindObjectOfType<CarouselButtonManager>()->OnPageButtonClicked(2);
  Frames(1);
  world().FindObjectOfType<CarouselButtonManager>()->OnPageButtonClicked(2);
  Frames(1);
  RunUntilScene("Savana");
  ASSERT_EQ(world().activeSceneName(), "Savana");
  Frames(3);
  for (const auto& [name, at] : designed) {
    engine::Object* animal = world().Find(name);
    ASSERT_NE(animal, nullptr) << name;
    // Had the saved scene stayed armed, x would be 3 more than designed.
    EXPECT_NEAR(animal->transform().position().x, at.x, 1e-3f) << name << " stands where the level puts it";
    EXPECT_NEAR(animal->transform().position().y, at.y, 1e-3f) << name;
  }

  // Every level start of the menu forgets the picture's scene; the gallery button is no level start.
  // A page's button starts its level on the second press (the first shows the page); the first
  // page is shown when the menu opens, so one press starts it.
  auto page = [](int p) {
    // Captures p by value, since the returned function runs long after the call to page has ended.
    // The ASSERT inside ends only this function, not the test.
    return [p] {
      for (int press = 0; press < (p == 0 ? 1 : 2); ++press) {
        CarouselButtonManager* buttons = world().FindObjectOfType<CarouselButtonManager>();
        ASSERT_NE(buttons, nullptr) << "press " << press << " of page " << p;
        buttons->OnPageButtonClicked(p);
        Frames(1);
      }
    };
  };
  struct Case {
    const char* button;
    std::function<void()> press;
    // True where the press must forget the armed scene, false where it must leave it in place.
    bool clears;
  };
  const Case cases[] = {
      {"Pole page", page(0), true},
      {"Dinosaurs page", page(1), true},
      {"Savana page", page(2), true},
      {"Australia page", page(3), true},
      {"Play sign", [] { world().FindObjectOfType<CarouselButtonManager>()->OnPlayButtonClicked(); }, true},
      {"Savana", [] { world().FindObjectOfType<ButtonEvents>()->OnGameButtonClicked(); }, true},
      {"Dinosaurs", [] { world().FindObjectOfType<ButtonEvents>()->OnDinosaursButtonClicked(); }, true},
      {"Gallery", [] { world().FindObjectOfType<ButtonEvents>()->OnGalleryButtonClicked(); }, false}};
  for (const Case& c : cases) {
    // The scene change the previous press began would take the menu away again: look at once.
    ASSERT_TRUE(world().LoadSceneNow("MainMenu"));
    Frames(1);
    ASSERT_NE(world().FindObjectOfType<CarouselButtonManager>(), nullptr) << c.button;
    // A fresh copy for each button. Holding it here as well does not matter, because the check
    // looks at whether the manager still points to a scene.
    auto armed = std::make_shared<GameState>(saved);
    GameStateManager::Instance().currentGameState = armed;
    c.press();
    // Checked right after the press, before any frame, so the clearing has to happen in the
    // button's own handler and not in the scene change that follows.
    EXPECT_EQ(GameStateManager::Instance().currentGameState == nullptr, c.clears) << c.button;
    // The press changes scene (a level, or the gallery) before the next one looks at the menu.
    for (int i = 0; i < 10 && world().activeSceneName() == "MainMenu"; ++i) Frames(1);
    EXPECT_NE(world().activeSceneName(), "MainMenu") << c.button;
  }
}

TEST_F(GalleryTest, PlayOpensOnlyLevelsThisGameHas) {
  struct Case {
    std::string level;
  };
  // Covers scenes that are not levels, a path in place of a name, a level that does not exist, and
  // no name.
  for (const Case& c : {Case{"Tweaks"}, Case{"Gallery"}, Case{"../Savana"}, Case{"Jungle"}, Case{""}}) {
    engine::KeyValueStore::Instance().DeleteAll();
    PutPicture(0, {0.6f, 0.8f, 0.9f, 1}, false, c.level);
    OpenGallery();
    TapTarget(0)->ShowBigPicture();
    Maker()->PlayDidPress();
    // A check that nothing happens needs a long enough wait; a shorter one could end before a
    // wrongly started scene change shows.
    Frames(60);  // longer than the fade of a scene change
    EXPECT_EQ(world().activeSceneName(), "Gallery") << c.level;
  }
}

TEST_F(GalleryTest, PlayOpensAPictureAsTheLevelItWasTakenIn) {
  // The counterpart of the test above with the same 60 frames, so it also shows that this wait is
  // long enough for a real scene change.
  for (const char* level : {"Savana", "Dinosaurs", "Australia", "Pole"}) {
    engine::KeyValueStore::Instance().DeleteAll();
    PutPicture(0, {0.6f, 0.8f, 0.9f, 1}, false, level);
    OpenGallery();
    TapTarget(0)->ShowBigPicture();
    Maker()->PlayDidPress();
    Frames(60);
    EXPECT_EQ(world().activeSceneName(), level);
  }
}

TEST_F(GalleryTest, PlayAfterTheSavedSceneWentAwayDoesNothing) {
  PutPicture(0, {0.6f, 0.8f, 0.9f, 1});
  OpenGallery();
  TapTarget(0)->ShowBigPicture();
  // Damaged only after the picture was opened with a good scene, so Play has to notice it for
  // itself and not go on with what viewing armed.
  engine::DataFolder::WriteFile(*GameStorage::Instance().gameStatePathAtKey("picture0Key"), "{ broken");
  Maker()->PlayDidPress();
  Frames(120);
  EXPECT_EQ(world().activeSceneName(), "Gallery");
}

TEST_F(GalleryTest, HomeAfterViewingClearsTheArmedRestore) {
  PutPicture(0, {0.6f, 0.8f, 0.9f, 1});
  OpenGallery();
  TapTarget(0)->ShowBigPicture();
  ASSERT_TRUE(GameStateManager::Instance().currentGameState);
  // Closing the large view comes first, as a player would do it; the clearing is asked of Home,
  // not of Cancel.
  Maker()->CancelDidPress();
  Buttons()->OnHomeButtonClicked();
  EXPECT_FALSE(GameStateManager::Instance().currentGameState);
  RunUntilScene("MainMenu");
  EXPECT_EQ(world().activeSceneName(), "MainMenu");
}

TEST_F(GalleryTest, ASlotThatFillsWhileTheWallIsUpShowsItsPicture) {
  // A finale picture saved with the finale's Gallery button is written after the wall came up: in
  // the first free slot, or over the first ordinary picture of a full gallery.
  struct Case {
    const char* what;
    // With 3 filled the late picture takes the free slot 3; with 10 filled it replaces slot 0.
    int filled;  // slots 0 .. filled-1 hold ordinary pictures
    int slot;    // where the late picture goes
  };
  for (Case c : {Case{"free slot", 3, 3}, Case{"full gallery", 10, 0}}) {
    engine::KeyValueStore::Instance().DeleteAll();
    for (int i = 0; i < c.filled; ++i) PutPicture(i, {0.4f + 0.05f * i, 0.7f, 0.9f, 1});
    OpenGallery();
    Frames(2);
    // Holding the old textures keeps them alive, so a new texture cannot turn up at a freed
    // address and pass for the old one.
    std::vector<std::shared_ptr<engine::Texture>> before;
    for (int i = 0; i < 10; ++i) before.push_back(FrameAt(i)->iPhoneXImage->texture());

    // 96 wide where the others are 64, so the width alone tells the late picture from the one it
    // replaces.
    engine::Bitmap late(96, 54);
    for (int y = 0; y < late.height; ++y)
      for (int x = 0; x < late.width; ++x) {
        uint8_t* p = late.pixel(x, y);
        p[0] = 250, p[1] = 200, p[2] = 60, p[3] = 255;
      }
    PictureRegistry::Save(late, "Zoravel_late", PictureRequest{std::make_shared<GameState>(), true, "Savana"});
    // Completes the pending save, so the slot can be checked right away.
    PictureRegistry::Flush();
    // The stored path is the data folder, one separator, then the file name. With a root of 20
    // characters the name must start at 21. A missing entry gives no match and fails too.
    ASSERT_EQ(GameStorage::Instance().getAPicture(StorageKeys::keyForNumber(c.slot)).value_or("").find("Zoravel_late"),
              engine::DataFolder::Root().string().size() + 1)
        << c.what;
    // A single frame is all the wall gets to notice the new picture.
    Frames(1);
    auto shown = FrameAt(c.slot)->iPhoneXImage->texture();
    ASSERT_TRUE(shown) << c.what;
    EXPECT_NE(shown, before[c.slot]) << c.what;
    EXPECT_EQ(shown->width(), 96) << c.what << ": the new picture";
    EXPECT_FLOAT_EQ(FrameAt(c.slot)->iPhoneXImage->color.r, 1) << c.what << ": not black";
    for (int i = 0; i < 10; ++i) {
      if (i == c.slot) continue;
      // Compared by identity, so even reloading an unchanged picture into another frame would
      // fail.
      EXPECT_EQ(FrameAt(i)->iPhoneXImage->texture(), before[i]) << c.what << ": frame " << i << " as it was";
    }
    Frames(10);
    if (c.filled < 10) Keep(Frame(), "gallery_late_picture");
  }
}

TEST_F(GalleryTest, TheMenuShowsTheGalleryButtonOnlyWhileTheFlagIsOn) {
  struct Case {
    bool set, value, shown;
  };
  // On, off and never set: the last one shows that the button is hidden by default.
  for (Case c : {Case{true, true, true}, Case{true, false, false}, Case{false, false, false}}) {
    engine::KeyValueStore::Instance().DeleteAll();
    if (c.set) Preferences::SetBool(TweakList::gallery, c.value);
    ASSERT_TRUE(world().LoadSceneNow("MainMenu"));
    Frames(1);
    // The search has to include inactive objects, because in two of the three cases the button is
    // switched off.
    engine::Object* button = world().FindIncludingInactive("Gallery");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->activeSelf(), c.shown) << c.set << c.value;
  }
}

// A fling decays by a factor of 0.8 each frame, and the body neither falls nor turns.
TEST_F(GalleryTest, ScrollableDampsAHorizontalFling) {
  engine::Object* o = world().CreateObject("Strip");
  auto* body = o->AddComponent<engine::Rigidbody2D>();
  o->AddComponent<Scrollable>();
  // The component puts its limits on the body during this frame; the fling has to come afterwards.
  Frames(1);
  EXPECT_TRUE(body->freezeRotation());
  EXPECT_NE(body->constraints & engine::kFreezePositionY, 0);
  body->SetVelocity({10, 0});
  world().Frame(1.0f / 60.0f);
  // One frame takes 10 to 8 and the next takes 8 to 6.4. After 30 more, 6.4 times 0.8 to the 30th
  // is about 0.008, just inside the last limit of 0.01.
  EXPECT_NEAR(body->velocity().x, 8, 0.05f);
  Frames(1);
  EXPECT_NEAR(body->velocity().x, 6.4f, 0.05f);
  const float y = o->transform().position().y;
  Frames(30);
  EXPECT_NEAR(o->transform().position().y, y, 1e-4f);
  EXPECT_NEAR(body->velocity().x, 0, 0.01f);
}

// Keeps images of three states to look at. Nothing is compared with stored pictures, so a changed
// look does not make this test fail.
TEST_F(GalleryTest, LooksLikeAWallOfPictures) {
  PutPicture(0, {0.95f, 0.6f, 0.45f, 1});
  PutPicture(1, {0.55f, 0.8f, 0.95f, 1});
  PutPicture(2, {0.7f, 0.9f, 0.55f, 1}, true);
  PutPicture(6, {0.8f, 0.7f, 0.95f, 1});
  OpenGallery();
  Frames(5);
  auto wall = Frame();
  Keep(wall, "gallery_wall");
  // A filled frame shows its picture's sky colour in its middle; an empty one is dark.
  TapTarget(1)->ShowBigPicture();
  Frames(80);  // after the flash
  Keep(Frame(), "gallery_large_view");
  Maker()->CancelDidPress();
  Buttons()->OnTrashButtonClicked(TrashButton());
  // Far enough into delete mode for the crosses to be full size and the wobble to have begun.
  Frames(40);
  Keep(Frame(), "gallery_delete_mode");
}

// Every frame and both buttons fit the screen, apart, on phones and tablets.
class GalleryScreens : public GalleryTest, public testing::WithParamInterface<std::pair<int, int>> {
 protected:
  // Replaces the 640 x 360 of the base class before SetUp runs, so the scene is laid out for this
  // size from the start.
  GalleryScreens() { Resize(GetParam().first, GetParam().second); }
};

TEST_P(GalleryScreens, FramesAndButtonsFitTheScreen) {
  PutPicture(0, {0.95f, 0.6f, 0.45f, 1});
  OpenGallery();
  Frames(2);
  const auto [w, h] = GetParam();
  std::vector<engine::Rect> rects;
  for (int i = 0; i < 10; ++i)
    rects.push_back(world().Find("Game Main Canvas/Pictures/Frame" + std::to_string(i))
                        ->GetComponent<engine::RectTransform>()
                        ->ScreenRect());
  // The buttons follow the ten frames in the list, so in a failure message 10 is Home and 11 is
  // the trash button.
  for (const char* b : {"Game Main Canvas/GalleryManager/HomeButton", "Game Main Canvas/GalleryManager/TrashButton"})
    rects.push_back(world().Find(b)->GetComponent<engine::RectTransform>()->ScreenRect());
  for (size_t i = 0; i < rects.size(); ++i) {
    const engine::Rect& r = rects[i];
    EXPECT_GE(r.x, 0) << i;
    EXPECT_GE(r.y, 0) << i;
    EXPECT_LE(r.x + r.width, w) << i;
    EXPECT_LE(r.y + r.height, h) << i;
    // Starting at i + 1 checks each pair once and never a rectangle against itself: 66 pairs for
    // 12 rectangles.
    for (size_t j = i + 1; j < rects.size(); ++j) {
      const engine::Rect& o = rects[j];
      // Two rectangles are apart if one ends before the other begins on either axis. Touching
      // edges count as apart: one from 0 to 100 and one starting at 100 pass.
      const bool apart = r.x + r.width <= o.x || o.x + o.width <= r.x || r.y + r.height <= o.y || o.y + o.height <= r.y;
      EXPECT_TRUE(apart) << i << " and " << j;
    }
  }
  Keep(Frame(), "gallery_" + std::to_string(w) + "x" + std::to_string(h));
}

// The shapes run from 4:3 (512 x 384) over 16:10 and 16:9 to a long phone of about 2.17:1 (780 x
// 360).
INSTANTIATE_TEST_SUITE_P(PhonesAndTablets, GalleryScreens,
                         testing::Values(std::make_pair(640, 360), std::make_pair(512, 384), std::make_pair(780, 360),
                                         std::make_pair(600, 375)));

}  // namespace

// A picture whose saved scene puts an object beyond the world reopens as a level that plays on: that
// object keeps the place the level gives it, and the rest of the scene comes back.
TEST_F(GalleryTest, APictureThatPutsAnObjectBeyondTheWorldReopensAsALevelThatPlaysOn) {
  ASSERT_TRUE(world().LoadSceneNow("Savana"));
  Frames(3);
  // Worked out once from the designed place, so every round saves and expects the same spot for
  // the Lion.
  const Vec3 lionAt = world().Find("Lion")->transform().position() + Vec3{2, 0.5f, 0};
  struct Case {
    const char* object;
    Vec3 at;
  };
  // All of these are finite floats, the Lion's x close to the largest there is, so a check for
  // infinity or NaN alone would let them through.
  const Case cases[] = {{"Main Camera", {1e30f, 1.7f, -10}}, {"Boat", {1e20f, -1.5f, 0}}, {"Lion", {3.4e38f, 0, 0}},
                        {"Zebra", {0, -1e9f, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.object);
    ASSERT_TRUE(world().LoadSceneNow("Savana"));
    Frames(3);
    // Read from a freshly loaded level in every round, before any picture is opened.
    const Vec3 designed = world().Find(c.object)->transform().position();
    GameState saved;
    ObjectSituation far;
    far.position = c.at;
    far.rotation = engine::Quat::identity();
    saved.positions.Set(c.object, far);
    // A second, ordinary entry shows that one bad place does not cost the whole scene. When the
    // Lion itself is the far object there is no second entry.
    if (std::string(c.object) != "Lion") {
      ObjectSituation lion;
      lion.position = lionAt;
      lion.rotation = engine::Quat::identity();
      saved.positions.Set("Lion", lion);
    }
    PutPicture(0, {0.6f, 0.8f, 0.9f, 1}, false, "Savana", saved);
    GameStateManager::Instance().currentGameState.reset();
    OpenGallery();
    TapTarget(0)->ShowBigPicture();
    Maker()->PlayDidPress();
    RunUntilScene("Savana");
    ASSERT_EQ(world().activeSceneName(), "Savana");
    // Two seconds' worth of frames for physics and cameras to act on the scene, so trouble that
    // spreads after loading shows as well.
    Frames(120);
    const Vec3 now = world().Find(c.object)->transform().position();
    // A wide margin, since objects may move while the level runs, yet tiny beside the saved
    // distances of 1e9 and more.
    EXPECT_LT(std::fabs(now.x - designed.x), 50.0f) << "stays in the level";
    EXPECT_LT(std::fabs(now.y - designed.y), 50.0f);
    const Vec3 camera = world().Find("Main Camera")->transform().position();
    // Asked in every round, not only for the camera's own entry, because a far object could also
    // draw the camera after it.
    EXPECT_TRUE(std::isfinite(camera.x) && std::fabs(camera.x) < 1000) << camera.x;
    if (std::string(c.object) != "Lion") {
      EXPECT_NEAR(world().Find("Lion")->transform().position().x, lionAt.x, 1e-3f) << "the sound entries come back";
    }
    engine::KeyValueStore::Instance().DeleteAll();
  }
}
