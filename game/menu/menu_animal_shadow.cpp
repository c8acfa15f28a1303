#include "game/menu/menu_animal_shadow.h"

#include "engine/anim/skeleton_animation.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"
#include "game/menu/menu_animal_animation.h"

namespace zoravel {

ZV_COMPONENT(MenuAnimalShadow) {
  t.field("ImTheChild", &MenuAnimalShadow::ImTheChild);
  t.field("offset", &MenuAnimalShadow::offset);
  t.method("GenerateShadow", &MenuAnimalShadow::GenerateShadow);
}

void MenuAnimalShadow::Start() {
  if (!ImTheChild) GenerateShadow();
}

void MenuAnimalShadow::GenerateShadow() {
  auto* figure = GetComponent<engine::SkeletonGraphic>();
  auto* rect = GetComponent<engine::RectTransform>();
  if (!figure || !rect) return;

  // The coloured copy: the same figure, standing where the animal stands.
  engine::Object* copy = engine::World::Get().CreateObject(object().name);
  copy->layer = object().layer;
  copy->transform().SetParent(&transform(), false);
  auto* copyRect = copy->AddComponent<engine::RectTransform>();
  copyRect->sizeDelta = rect->sizeDelta;
  copyRect->pivot = rect->pivot;
  copyRect->anchorMin = copyRect->anchorMax = rect->pivot;  // on this figure's own standing point
  auto* copyShadow = copy->AddComponent<MenuAnimalShadow>();
  copyShadow->ImTheChild = true;
  auto* copyFigure = copy->AddComponent<engine::SkeletonGraphic>();
  copyFigure->skeletonDataAsset = figure->skeletonDataAsset;
  copyFigure->animationName = figure->animationName;
  copyFigure->loop = figure->loop;
  copyFigure->color = figure->color;
  if (auto* animation = GetComponent<MenuAnimalAnimation>()) {
    auto* copyAnimation = copy->AddComponent<MenuAnimalAnimation>();
    copyAnimation->animationEnabled = animation->animationEnabled;
    copyAnimation->animationDelay = animation->animationDelay;
  }
  // This figure steps aside and turns black; the copy stays at the animal's first place (the
  // offset is in the parent's units, the copy's position in this figure's scaled ones).
  rect->anchoredPosition = rect->anchoredPosition + engine::Vec2{offset, -offset};
  const float scale = transform().localScale().x != 0 ? transform().localScale().x : 1.0f;
  copyRect->anchoredPosition = {-offset / scale, offset / scale};
  figure->color = engine::Color{0, 0, 0, 1};
}

}  // namespace zoravel
