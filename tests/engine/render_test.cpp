// Drawing into a headless frame: sorting, cameras, pictures, meshes, lines, particles and text.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/render/draw.h"
#include "engine/render/fonts.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text_mesh.h"
#include "support/render_fixture.h"

using namespace engine;
using testing_support::RenderTest;
using testing_support::Rgba;

namespace {

SpriteRenderer* Square(const std::string& art, Vec3 at, const std::string& layer, int order, float size = 4) {
  Object* o = World::Get().CreateObject(art);
  o->transform().SetPosition(at);
  auto* s = o->AddComponent<SpriteRenderer>();
  s->sprite = "art/" + art + ".svg";
  s->size = {size, size};
  s->sortingLayerName = layer;
  s->sortingOrder = order;
  return s;
}

bool IsRed(Rgba p) { return p.r > 200 && p.g < 50 && p.b < 50; }
bool IsBlue(Rgba p) { return p.b > 200 && p.r < 50 && p.g < 50; }
bool IsGreen(Rgba p) { return p.g > 200 && p.r < 50 && p.b < 50; }

class Render : public RenderTest {};

TEST_F(Render, CameraBackgroundFillsItsViewport) {
  auto* cam = MakeCamera({0, 1, 0, 1});
  cam->viewport = {0.5f, 0, 0.5f, 1};
  Frames(1);
  auto img = Frame();
  EXPECT_TRUE(IsGreen(PixelAt(img, 120, 45)));
  Rgba left = PixelAt(img, 20, 45);
  EXPECT_EQ(left.g, 0);  // outside the viewport stays cleared
}

// One table: which of two overlapping squares ends up on top.
struct SortCase {
  const char* name;
  std::string redLayer;
  int redOrder;
  float redZ;
  std::string blueLayer;
  int blueOrder;
  float blueZ;
  bool redOnTop;
};

TEST_F(Render, SortingDecidesWhatIsOnTop) {
  const SortCase cases[] = {
      {"later sorting layer wins over a higher order", "Front", 0, 0, "Background", 50, 0, true},
      {"earlier layer loses", "Background", 9, 0, "Default", 0, 0, false},
      {"higher order within one layer", "Default", 2, 0, "Default", 1, 0, true},
      {"lower order within one layer", "Default", -3, 0, "Default", 1, 0, false},
      {"equal order: nearer to the camera on top", "Default", 0, -1, "Default", 0, 1, true},
      {"equal order: farther below", "Default", 0, 2, "Default", 0, 1, false},
      {"unknown layer counts as Default", "Nope", 1, 0, "Default", 0, 0, true},
  };
  MakeCamera();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* red = Square("red", {0, 0, c.redZ}, c.redLayer, c.redOrder);
    auto* blue = Square("blue", {0, 0, c.blueZ}, c.blueLayer, c.blueOrder);
    Frames(1);
    auto img = Frame();
    Rgba centre = PixelAt(img, 80, 45);
    EXPECT_EQ(IsRed(centre), c.redOnTop);
    EXPECT_EQ(IsBlue(centre), !c.redOnTop);
    world().DestroyImmediate(&red->object());
    world().DestroyImmediate(&blue->object());
  }
}

TEST_F(Render, RenderQueueComesBeforeSortingLayers) {
  MakeCamera();
  auto* red = Square("red", {0, 0, 0}, "Front", 100);
  red->renderQueue = 1000;  // drawn first, under everything of the default queue
  Square("blue", {0, 0, 0}, "Background", 0);
  Frames(1);
  EXPECT_TRUE(IsBlue(PixelAt(Frame(), 80, 45)));
}

TEST_F(Render, SpritePlacementFlipAndAlpha) {
  MakeCamera();
  // 10 units of height over 90 px: 9 px per unit. A 4 x 2 unit sprite at (-4, 0).
  Object* o = world().CreateObject("halves");
  o->transform().SetPosition({-4, 0, 0});
  auto* s = o->AddComponent<SpriteRenderer>();
  s->sprite = "art/halves.svg";
  s->size = {4, 0};  // height from the picture's proportions: 2
  Frames(1);
  auto img = Frame();
  // Centre at x = 80 - 36 = 44; left half red, right half blue.
  EXPECT_TRUE(IsRed(PixelAt(img, 44 - 9, 45)));
  EXPECT_TRUE(IsBlue(PixelAt(img, 44 + 9, 45)));
  EXPECT_EQ(PixelAt(img, 44, 45 + 12).r, 0);  // above the sprite: 2 units tall, so 9 px up is outside
  s->flipX = true;
  Frames(1);
  img = Frame();
  EXPECT_TRUE(IsBlue(PixelAt(img, 44 - 9, 45)));
  EXPECT_TRUE(IsRed(PixelAt(img, 44 + 9, 45)));
  // A mirrored object (negative scale) still draws: no face is culled.
  s->flipX = false;
  o->transform().SetLocalScale({-1, 1, 1});
  Frames(1);
  img = Frame();
  EXPECT_TRUE(IsBlue(PixelAt(img, 44 - 9, 45)));
  // Half transparent over black.
  o->transform().SetLocalScale({1, 1, 1});
  s->color = {1, 1, 1, 0.5f};
  Frames(1);
  Rgba half = PixelAt(Frame(), 44 - 9, 45);
  EXPECT_NEAR(half.r, 128, 8);
}

TEST_F(Render, SpriteSwapAndBounds) {
  MakeCamera();
  auto* s = Square("red", {2, 1, 0}, "Default", 0, 2);
  Bounds b = s->bounds();
  EXPECT_NEAR(b.center.x, 2, 1e-4);
  EXPECT_NEAR(b.extents.x, 1, 1e-4);
  EXPECT_NEAR(b.extents.y, 1, 1e-4);
  s->SetSprite("art/green.svg");
  Frames(1);
  EXPECT_TRUE(IsGreen(PixelAt(Frame(), 80 + 18, 45 + 9)));
}

TEST_F(Render, MissingOrBrokenPicturesDrawNothingAndWarnOnce) {
  MakeCamera({0, 0, 0, 1});
  LogCapture log;
  for (const char* art : {"art/missing.svg", "art/broken.svg", "art/broken.png"}) {
    Object* o = world().CreateObject(art);
    auto* s = o->AddComponent<SpriteRenderer>();
    s->sprite = art;
    s->size = {4, 4};
    EXPECT_FALSE(s->hasPicture());
  }
  Frames(3);
  Rgba centre = PixelAt(Frame(), 80, 45);
  EXPECT_EQ(centre.r + centre.g + centre.b, 0);
  EXPECT_EQ(log.Count(LogLevel::Warning), 3) << log.Text();
}

TEST_F(Render, RuntimeTextureIsFreedWhenReplaced) {
  MakeCamera();
  Bitmap red(4, 4), blue(4, 4);
  for (int i = 0; i < 16; ++i) {
    red.rgba[i * 4] = 255, red.rgba[i * 4 + 3] = 255;
    blue.rgba[i * 4 + 2] = 255, blue.rgba[i * 4 + 3] = 255;
  }
  Object* o = world().CreateObject("photo");
  auto* s = o->AddComponent<SpriteRenderer>();
  s->size = {4, 4};
  auto first = Texture::FromImage(red);
  std::weak_ptr<Texture> watch = first;
  s->SetTexture(std::move(first));
  Frames(1);
  EXPECT_TRUE(IsRed(PixelAt(Frame(), 80, 45)));
  s->SetTexture(Texture::FromImage(blue));
  EXPECT_TRUE(watch.expired());
  Frames(1);
  EXPECT_TRUE(IsBlue(PixelAt(Frame(), 80, 45)));
  EXPECT_EQ(Texture::FromImage(Bitmap{}), nullptr);
}

TEST_F(Render, SvgIsRasterisedAtTheDrawnSizeInSteps) {
  EXPECT_EQ(SpriteCache::BucketHeight(100), 108);  // 2^(27/4)
  EXPECT_EQ(SpriteCache::BucketHeight(108), 108);
  EXPECT_EQ(SpriteCache::BucketHeight(3), 8);
  EXPECT_EQ(SpriteCache::BucketHeight(1e9f), 4096);
  EXPECT_EQ(SpriteCache::BucketHeight(std::nanf("")), 8);
  auto small = SpriteCache::Get("art/red.svg", 36);
  auto big = SpriteCache::Get("art/red.svg", 360);
  ASSERT_TRUE(small && big);
  EXPECT_GE(small->height(), 36);
  EXPECT_LT(small->height(), 44);
  EXPECT_GE(big->height(), 360);
  EXPECT_EQ(SpriteCache::Get("art/red.svg", 37).get(), small.get());  // the same step is reused
}

TEST_F(Render, VertexColouredMesh) {
  MakeCamera();
  Object* o = world().CreateObject("mesh");
  auto* m = o->AddComponent<MeshRenderer>();
  // A quad over the left half of the view: red at the left edge, blue at its right edge.
  m->vertices = {{-8.9f, -5, 0}, {0, -5, 0}, {0, 5, 0}, {-8.9f, 5, 0}};
  m->colors = {{1, 0, 0, 1}, {0, 0, 1, 1}, {0, 0, 1, 1}, {1, 0, 0, 1}};
  m->triangles = {0, 1, 2, 0, 2, 3};
  Frames(1);
  auto img = Frame();
  Rgba nearLeft = PixelAt(img, 4, 45), nearMiddle = PixelAt(img, 76, 45), right = PixelAt(img, 120, 45);
  EXPECT_GT(nearLeft.r, 200);
  EXPECT_LT(nearLeft.b, 60);
  EXPECT_GT(nearMiddle.b, 200);
  EXPECT_EQ(right.r + right.b, 0);
  // A broken index list draws nothing instead of reading past the vertices.
  m->triangles = {0, 1, 7};
  Frames(1);
  EXPECT_EQ(PixelAt(Frame(), 40, 45).r, 0);
}

TEST_F(Render, LineRendererDrawsItsWidth) {
  MakeCamera();
  Object* o = world().CreateObject("line");
  auto* l = o->AddComponent<LineRenderer>();
  l->positions = {{-5, 0, 0}, {5, 0, 0}};
  l->startWidth = l->endWidth = 1;  // 9 px
  l->startColor = l->endColor = {0, 1, 0, 1};
  Frames(1);
  auto img = Frame();
  EXPECT_TRUE(IsGreen(PixelAt(img, 80, 45)));
  EXPECT_TRUE(IsGreen(PixelAt(img, 80, 48)));
  EXPECT_EQ(PixelAt(img, 80, 52).g, 0);
}

TEST_F(Render, ParticlesBurstAtRateWithGravityAndBornHook) {
  Object* o = world().CreateObject("confetti");
  auto* p = o->AddComponent<ParticleSystem>();
  p->rateOverTime = 0;
  p->bursts = {{0.0f, 12}, {0.5f, 5}};
  p->startLifetime = 1;
  p->startSpeed = 0;
  p->gravityModifier = 1;
  p->duration = 1;
  p->looping = false;
  int born = 0;
  p->onParticleBorn = [&born](Particle& part) {
    ++born;
    part.color = {1, 0, 0, 1};
  };
  Frames(1);
  EXPECT_EQ(p->particleCount(), 12);
  EXPECT_EQ(born, 12);
  Frames(30);
  EXPECT_EQ(born, 17);
  for (const Particle& q : p->particles()) EXPECT_LT(q.velocity.y, 0);  // falling
  Frames(70);  // past the lifetime of the last burst
  EXPECT_EQ(p->particleCount(), 0);
  EXPECT_FALSE(p->isAlive());
  // A steady rate: 30 per second for one second.
  p->rateOverTime = 30;
  p->bursts.clear();
  p->Play();
  Frames(60);
  EXPECT_NEAR(born - 17, 30, 1);
  // Asking for far too many stays within maxParticles.
  p->maxParticles = 50;
  p->Emit(2000000000);
  EXPECT_EQ(p->particleCount(), 50);
  p->Clear();
  p->rateOverTime = 1e30f;
  p->Play();
  Frames(1);
  EXPECT_EQ(p->particleCount(), 50);
}

// A burst reads where its object stands once; a born particle's handler that moves or turns the
// object is seen by the particles born after it. Every particle is checked against the object's
// transform at its birth.
TEST_F(Render, ParticlesAreBornWhereAndHowTheObjectStandsAtTheirBirth) {
  Object* holder = world().CreateObject("holder");
  holder->transform().SetPosition({2, 1, 0});
  holder->transform().SetRotation(Quat::FromEuler({0, 0, 30}));
  Object* o = world().CreateObject("fountain", &holder->transform());
  o->transform().SetLocalPosition({1, 0.5f, 0});
  o->transform().SetLocalRotation(Quat::FromEuler({0, 0, 45}));
  auto* p = o->AddComponent<ParticleSystem>();
  p->playOnAwake = false;
  p->startSpeed = 2;
  p->shapeAngle = 0;
  p->startLifetime = 10;
  struct Birth {
    Vec3 at, up;
  };
  std::vector<Birth> expected;
  auto expectBorn = [&](const char* what) {
    SCOPED_TRACE(what);
    ASSERT_EQ(p->particles().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      const Particle& q = p->particles()[i];
      EXPECT_NEAR(q.position.x, expected[i].at.x, 1e-5f) << i;
      EXPECT_NEAR(q.position.y, expected[i].at.y, 1e-5f) << i;
      EXPECT_NEAR(q.velocity.x, 2 * expected[i].up.x, 1e-5f) << i;
      EXPECT_NEAR(q.velocity.y, 2 * expected[i].up.y, 1e-5f) << i;
    }
  };
  auto now = [&] { return Birth{o->transform().position(), o->transform().TransformDirection({0, 1, 0})}; };
  // No handler: the whole burst from the same point, the same way.
  for (int i = 0; i < 4; ++i) expected.push_back(now());
  p->Emit(4);
  expectBorn("still");
  // Moved between bursts: the next burst starts from the new place.
  holder->transform().SetPosition({-3, 2, 0});
  for (int i = 0; i < 2; ++i) expected.push_back(now());
  p->Emit(2);
  expectBorn("moved between bursts");
  // A handler that moves and turns the object after every birth.
  p->onParticleBorn = [&](Particle&) {
    holder->transform().SetPosition(holder->transform().position() + Vec3{1, 0, 0});
    o->transform().SetLocalRotation(o->transform().localRotation() * Quat::FromEuler({0, 0, 20}));
    expected.push_back(now());
  };
  expected.push_back(now());
  p->Emit(5);
  expected.pop_back();  // the place after the last birth
  expectBorn("moved by the handler");
}

// Particles placed by the caller come out as if each had been emitted alone and then moved: the
// same random draws in the same order, the place asked for only for the ones there is room for.
TEST_F(Render, ParticlesPlacedByTheCallerDrawLikeOnesMovedAfterBirth) {
  auto make = [&](const char* name) {
    Object* o = world().CreateObject(name);
    o->transform().SetPosition({1, 2, 0});
    o->transform().SetRotation(Quat::FromEuler({0, 0, 15}));
    auto* p = o->AddComponent<ParticleSystem>();
    p->playOnAwake = false;
    p->shapeRadius = 0.5f;
    p->startSpeedMax = 9;
    p->startLifetimeMax = 7;
    p->startSizeMax = 3;
    p->startRotationMax = 40;
    p->angularVelocityMax = 20;
    p->startColor2 = {0, 0, 1, 1};
    p->maxParticles = 5;
    return p;
  };
  ParticleSystem* moved = make("moved");
  ParticleSystem* placed = make("placed");
  auto where = [] { return Vec3{Random::Range(-1.0f, 1.0f), 4, 0}; };
  Random::Seed(7);
  for (int i = 0; i < 8; ++i) {
    const int before = moved->particleCount();
    moved->Emit(1);
    if (moved->particleCount() > before) moved->mutableParticles().back().position = where();
  }
  const float nextMoved = Random::Value();
  Random::Seed(7);
  int asked = 0;
  placed->Emit(8, [&] {
    ++asked;
    return where();
  });
  EXPECT_EQ(asked, 5);
  EXPECT_EQ(Random::Value(), nextMoved);
  ASSERT_EQ(placed->particleCount(), moved->particleCount());
  for (int i = 0; i < placed->particleCount(); ++i) {
    const Particle &a = moved->particles()[i], &b = placed->particles()[i];
    EXPECT_EQ(a.position, b.position) << i;
    EXPECT_EQ(a.velocity, b.velocity) << i;
    EXPECT_EQ(a.remainingLifetime, b.remainingLifetime) << i;
    EXPECT_EQ(a.size, b.size) << i;
    EXPECT_EQ(a.rotation, b.rotation) << i;
    EXPECT_EQ(a.angularVelocity, b.angularVelocity) << i;
    EXPECT_EQ(a.color, b.color) << i;
  }
}

// Particles of different lifetimes die out of their birth order: those left are every frame the
// ones a plain list would keep (aged, moved, the dead taken out), in their order, however long
// the places of the dead are kept before they are given up.
TEST_F(Render, ParticlesThatDieLeaveTheLivingInTheirOrder) {
  Object* o = world().CreateObject("spray");
  auto* p = o->AddComponent<ParticleSystem>();
  p->rateOverTime = 90;
  p->startLifetime = 0.1f;
  p->startLifetimeMax = 0.6f;
  p->startSpeed = 1;
  p->startSpeedMax = 4;
  p->angularVelocityMax = 50;
  p->gravityModifier = 0.7f;
  p->shapeAngle = 60;
  std::vector<Particle> plain;
  p->onParticleBorn = [&plain](Particle& q) { plain.push_back(q); };
  Random::Seed(11);
  auto same = [&](const char* what, int frame) {
    SCOPED_TRACE(std::string(what) + " frame " + std::to_string(frame));
    ASSERT_EQ(p->particleCount(), static_cast<int>(plain.size()));
    // The box about them sees the living only.
    const Bounds b = p->bounds();
    if (plain.empty()) return;
    Vec3 lo = plain[0].position, hi = lo;
    for (const Particle& q : plain) {
      lo = {std::min(lo.x, q.position.x - q.size / 2), std::min(lo.y, q.position.y - q.size / 2), std::min(lo.z, q.position.z)};
      hi = {std::max(hi.x, q.position.x + q.size / 2), std::max(hi.y, q.position.y + q.size / 2), std::max(hi.z, q.position.z)};
    }
    EXPECT_EQ(b.center, (lo + hi) * 0.5f);
    EXPECT_EQ(b.extents, (hi - lo) * 0.5f);
  };
  const float dt = 1.0f / 60;
  for (int frame = 0; frame < 150; ++frame) {
    for (Particle& q : plain) {
      q.remainingLifetime -= dt;
      q.velocity.y += -9.81f * p->gravityModifier * dt;
      q.position += q.velocity * dt;
      q.rotation += q.angularVelocity * dt;
    }
    plain.erase(std::remove_if(plain.begin(), plain.end(), [](const Particle& q) { return q.remainingLifetime <= 0; }),
                plain.end());
    if (frame == 100) p->Stop();  // the rest die out
    p->Simulate(dt);
    same("count", frame);
    if (frame % 7 == 0) {
      // The list itself, asked for now and then (in between, the places of the dead may stay).
      const auto& list = p->particles();
      ASSERT_EQ(list.size(), plain.size());
      for (size_t i = 0; i < plain.size(); ++i) {
        EXPECT_EQ(list[i].position, plain[i].position) << frame << " " << i;
        EXPECT_EQ(list[i].velocity, plain[i].velocity) << frame << " " << i;
        EXPECT_EQ(list[i].rotation, plain[i].rotation) << frame << " " << i;
        EXPECT_EQ(list[i].remainingLifetime, plain[i].remainingLifetime) << frame << " " << i;
      }
    }
  }
  EXPECT_TRUE(plain.empty());
  EXPECT_FALSE(p->isAlive());
}

// Passes run in their order every frame; one added while the passes run (or between frames)
// takes its place from the next frame on, for the screen and for each camera.
TEST_F(Render, PassesAddedLaterRunInTheirOrderFromTheNextFrame) {
  // The passes stay for the rest of the run: they only write while this test looks.
  static std::string* heard = nullptr;
  std::string log;
  heard = &log;
  auto say = [](char c) {
    if (heard) heard->push_back(c);
  };
  MakeCamera();
  RenderPasses::AddScreenPass(1000, [say] {
    say('s');
    static bool added = false;
    if (added || !heard) return;
    added = true;
    RenderPasses::AddScreenPass(999, [say] { say('r'); });  // before this one, from the next frame
    RenderPasses::AddCameraPass(1000, [say](const Camera&, const View&) { say('c'); });
  });
  Frames(1);
  EXPECT_EQ(log, "s");
  log.clear();
  Frames(2);
  EXPECT_EQ(log, "crscrs");
  RenderPasses::AddCameraPass(999, [say](const Camera&, const View&) { say('b'); });
  log.clear();
  Frames(1);
  EXPECT_EQ(log, "bcrs");
  heard = nullptr;
}

TEST_F(Render, TextMeshInEveryScriptOfTheGame) {
  MakeCamera({0.2f, 0.2f, 0.3f, 1});
  struct Line {
    const char* text;
    const char* lang;
  } lines[] = {{"Ñandú ¿sí? ß", "es"}, {"Привет, жираф", "ru"}, {"长颈鹿和大象", "cn"}, {"きりんとぞう", "jp"}};
  float y = 3.5f;
  std::vector<TextMesh*> meshes;
  for (const auto& l : lines) {
    Object* o = world().CreateObject(l.text);
    o->transform().SetPosition({0, y, 0});
    y -= 2.2f;
    auto* t = o->AddComponent<TextMesh>();
    t->text = l.text;
    t->language = l.lang;
    t->characterSize = 1.6f;
    meshes.push_back(t);
  }
  Frames(1);
  auto img = Frame();
  Keep(img, "text_scripts");
  // Every line drew light pixels around its centre (glyphs, not boxes of nothing).
  for (size_t i = 0; i < meshes.size(); ++i) {
    int cy = 45 + static_cast<int>(std::lround(meshes[i]->transform().position().y * 9));
    int light = 0;
    for (int x = 20; x < 140; ++x)
      for (int dy = -5; dy <= 5; ++dy)
        if (PixelAt(img, x, cy + dy).r > 180) ++light;
    EXPECT_GT(light, 20) << lines[i].text;
    EXPECT_GT(meshes[i]->bounds().extents.x, 0.5f);
  }
  EXPECT_EQ(Fonts::FamilyFor("きりん", "en"), "Noto Sans CJK JP");
  EXPECT_EQ(Fonts::FamilyFor("长颈鹿", "cn"), "Noto Sans CJK SC");
  EXPECT_EQ(Fonts::FamilyFor("漢字", "jp"), "Noto Sans CJK JP");
  EXPECT_EQ(Fonts::FamilyFor("Жираф", "ru"), "Andika");
}

// What lies wholly outside the camera's view is not drawn at all, whatever draws it; what shows
// partly is drawn and counted for the part on screen.
TEST_F(Render, NothingOffScreenIsDrawnAndTheFillCountsWhatIsOnScreen) {
  struct Case {
    const char* what;
    std::function<void(Object&)> make;
  };
  const Case cases[] = {
      {"sprite", [](Object& o) { o.AddComponent<SpriteRenderer>()->sprite = "art/red.svg"; }},
      {"mesh",
       [](Object& o) {
         auto* m = o.AddComponent<MeshRenderer>();
         m->vertices = {{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}};
         m->triangles = {0, 1, 2};
       }},
      {"line",
       [](Object& o) {
         auto* l = o.AddComponent<LineRenderer>();
         l->useWorldSpace = false;
         l->positions = {{-1, 0, 0}, {1, 0, 0}};
       }},
      {"particles",
       [](Object& o) {
         auto* p = o.AddComponent<ParticleSystem>();
         p->startSpeed = 0;
         p->Emit(5);
       }},
      {"text", [](Object& o) { o.AddComponent<TextMesh>()->text = "far"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (Vec3 at : {Vec3{40, 0, 0}, Vec3{0, -30, 0}, Vec3{-12, 9, 0}, Vec3{0, 0, 0}}) {
      world().Reset();
      MakeCamera();
      Object* o = world().CreateObject(c.what);
      o->transform().SetPosition(at);
      c.make(*o);
      Frames(1);  // text is measured on its first drawing
      Draw::ResetCounters();
      Frames(1);
      if (at.x == 0 && at.y == 0) {
        EXPECT_GE(Draw::drawCallCount(), 2) << "on screen it is drawn";
        EXPECT_GT(Draw::pixelsDrawn(), 160.0 * 90.0);
      } else {
        EXPECT_EQ(Draw::drawCallCount(), 1) << "only the background, with the " << c.what << " at " << at.x << ", " << at.y;
        EXPECT_NEAR(Draw::pixelsDrawn(), 160.0 * 90.0, 1.0);
      }
    }
  }
}

TEST_F(Render, FillIsTheAreaOnScreenAndOpaquePicturesAreKnown) {
  MakeCamera();
  // 10 units tall on a 90 px screen: 4x4 units are 36x36 px; half of it off the left edge.
  SpriteRenderer* s = Square("red", {-8.8889f, 0, 0}, "Default", 0);
  Draw::ResetCounters();
  Frames(1);
  EXPECT_NEAR(Draw::pixelsDrawn() - 160.0 * 90.0, 36.0 * 36.0 / 2, 40.0);
  ASSERT_TRUE(s->hasPicture());
  Bitmap solid(2, 2), holed(2, 2);
  for (int i = 0; i < 4; ++i) solid.rgba[i * 4 + 3] = 255, holed.rgba[i * 4 + 3] = i ? 255 : 0;
  auto a = Texture::FromImage(solid), b = Texture::FromImage(holed);
  ASSERT_TRUE(a->sdl() && b->sdl());
  EXPECT_TRUE(a->opaque());
  EXPECT_FALSE(b->opaque());
}

TEST_F(Render, OpaquePicturesHideWhatIsDrawnBeforeThemAcrossTheView) {
  MakeCamera({0, 1, 0, 1});
  Square("red", {0, 0, 0}, "Default", 0, 20);  // the whole view: no background fill is needed
  SpriteRenderer* band = Square("blue", {0, -1, 0}, "Default", 1, 20);
  band->size = {20, 4};  // 36 rows across the whole width
  Draw::ResetCounters();
  Frames(1);
  EXPECT_LT(Draw::pixelsDrawn(), 160.0 * 90.0 * 1.05) << "each pixel drawn about once";
  const Bitmap img = Frame();
  EXPECT_TRUE(IsBlue(PixelAt(img, 80, 36)));
  EXPECT_TRUE(IsRed(PixelAt(img, 80, 70)));
  EXPECT_TRUE(IsRed(PixelAt(img, 80, 5)));
  band->color.a = 0.5f;  // no longer hides anything
  Draw::ResetCounters();
  Frames(1);
  EXPECT_GT(Draw::pixelsDrawn(), 160.0 * 90.0 * 1.2);
}

TEST_F(Render, PicturesMuchLargerThanTheViewAreRasterisedAtMostTwiceItsSize) {
  const Vec2 view{1920, 1080};
  EXPECT_FLOAT_EQ(SpriteCache::RasterHeight(500, 900, view), 500);    // as drawn
  EXPECT_FLOAT_EQ(SpriteCache::RasterHeight(1400, 2300, view), 1400);  // a little larger than the view
  EXPECT_FLOAT_EQ(SpriteCache::RasterHeight(6480, 100, view), 2160);  // six screens tall
  EXPECT_FLOAT_EQ(SpriteCache::RasterHeight(1000, 7680, view), 500);  // four screens wide
  EXPECT_FLOAT_EQ(SpriteCache::RasterHeight(0, 10, view), 0);
}

TEST_F(Render, NothingIsDrawnOnAScreenWithoutArea) {
  MakeCamera({0, 1, 0, 1});
  Square("red", {0, 0, 0}, "Default", 0);
  Frames(1);
  Screen::SetSize(0, 0);
  Frames(2);  // no division by zero, no crash
  Screen::SetSize(160, 90);
  Frames(1);
  EXPECT_TRUE(IsRed(PixelAt(Frame(), 80, 45)));
}

TEST_F(Render, PicturesSurviveANewRendererAfterAResize) {
  MakeCamera();
  Square("red", {0, 0, 0}, "Default", 0);
  Frames(1);
  EXPECT_TRUE(IsRed(PixelAt(Frame(), 80, 45)));
  const uint64_t before = RenderDevice::generation();
  Screen::SetSize(200, 100);  // the headless surface is made again, and its renderer with it
  Frames(1);
  EXPECT_NE(RenderDevice::generation(), before);
  auto img = Frame();
  EXPECT_EQ(img.width, 200);
  EXPECT_TRUE(IsRed(PixelAt(img, 100, 50)));
}

}  // namespace
