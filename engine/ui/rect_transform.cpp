/*
 * Computes where a canvas element lies by composing 2D mappings from the root canvas down to it.
 * Place does the work, and the screen queries and setters are built on its result. Nothing is
 * cached here: each query walks the parents again, so a change to an anchor or a transform shows
 * in the next call. A result whose ok is false has no usable canvas, so it is tested before the
 * canvas pointer is followed.
 */
#include "engine/ui/rect_transform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/registry.h"
#include "engine/input/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_space.h"

namespace engine {

ZV_COMPONENT(RectTransform) {
  t.field("anchorMin", &RectTransform::anchorMin);
  t.field("anchorMax", &RectTransform::anchorMax);
  t.field("pivot", &RectTransform::pivot);
  t.field("sizeDelta", &RectTransform::sizeDelta);
  t.field("anchoredPosition", &RectTransform::anchoredPosition);
}

void UiPlacement::Corners(Vec2 out[4]) const {
  out[0] = toCanvasSpace.Apply({rect.x, rect.y});
  out[1] = toCanvasSpace.Apply({rect.x + rect.width, rect.y});
  out[2] = toCanvasSpace.Apply({rect.x + rect.width, rect.y + rect.height});
  out[3] = toCanvasSpace.Apply({rect.x, rect.y + rect.height});
}

namespace {

// Both kinds of canvas get a rectangle in canvas units, but a world canvas takes its size and
// mapping from its own transform, while a screen canvas takes them from the screen. On a 1920 by
// 1080 screen at scale 2 the rectangle is 960 by 540 starting at (-480, -270), and that corner
// maps to pixel (0, 0).
UiPlacement RootPlacement(Canvas& canvas) {
  UiPlacement p;
  p.canvas = &canvas;
  p.ok = true;
  const Object& o = canvas.object();
  if (canvas.renderMode == RenderMode::WorldSpace) {
    Vec2 size{100, 100}, pivot{0.5f, 0.5f};
    if (auto* rt = o.GetComponent<RectTransform>()) size = rt->sizeDelta, pivot = rt->pivot;
    p.rect = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
    const Transform& t = o.transform();
    Vec3 pos = t.position(), s = t.lossyScale();
    p.toCanvasSpace = Affine2D::Translate(pos.xy()) * Affine2D::RotateDegrees(t.rotation().ZDegrees()) *
                      Affine2D::Scale({s.x, s.y});
    return p;
  }
  float s = canvas.scaleFactor();
  float w = static_cast<float>(Screen::width) / s, h = static_cast<float>(Screen::height) / s;
  p.rect = {-w / 2, -h / 2, w, h};
  p.toCanvasSpace = Affine2D::Translate({static_cast<float>(Screen::width) / 2, static_cast<float>(Screen::height) / 2}) *
                    Affine2D::Scale({s, s});
  return p;
}

}  // namespace

// Recurses up to the root canvas, then adds one mapping per level on the way back. A nested canvas
// that isn't a root is placed like an ordinary element. With no root canvas above, ok stays false.
UiPlacement RectTransform::Place(const Object& o) {
  if (auto* canvas = o.GetComponent<Canvas>(); canvas && canvas->isRootCanvas()) return RootPlacement(*canvas);
  const Transform* parent = o.transform().parent();
  if (!parent) return {};
  UiPlacement p = Place(parent->object());
  if (!p.ok) return p;
  const Transform& t = o.transform();
  Vec2 at;
  Rect r;
  if (const auto* rt = o.GetComponent<RectTransform>()) {
    const Rect& pr = p.rect;
    float ax0 = pr.x + pr.width * rt->anchorMin.x, ax1 = pr.x + pr.width * rt->anchorMax.x;
    float ay0 = pr.y + pr.height * rt->anchorMin.y, ay1 = pr.y + pr.height * rt->anchorMax.y;
    // With a parent 200 wide starting at -100, anchors 0 and 1, sizeDelta.x -20 and a centred
    // pivot, w is 180, the pivot lands at 0 and the rectangle starts at -90, leaving 10 units on
    // each side.
    float w = ax1 - ax0 + rt->sizeDelta.x, h = ay1 - ay0 + rt->sizeDelta.y;
    at = {ax0 + (ax1 - ax0) * rt->pivot.x + rt->anchoredPosition.x, ay0 + (ay1 - ay0) * rt->pivot.y + rt->anchoredPosition.y};
    r = {-rt->pivot.x * w, -rt->pivot.y * h, w, h};
  } else {
    // A plain object fills its parent, moved by its local position.
    at = t.localPosition().xy();
    r = p.rect;
  }
  Vec3 s = t.localScale();
  // Points are scaled, then rotated, then moved. Scale stays out of the rectangle, so children
  // resolve their anchors in unscaled units.
  p.toCanvasSpace = p.toCanvasSpace * Affine2D::Translate(at) * Affine2D::RotateDegrees(t.localRotation().ZDegrees()) *
                    Affine2D::Scale({s.x, s.y});
  p.rect = r;
  return p;
}

Rect RectTransform::ScreenRect() const {
  UiPlacement p = Place(object());
  if (!p.ok) return {};
  Vec2 c[4];
  p.Corners(c);
  // The bounds start inside out, so the first corner replaces both.
  Vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
  for (Vec2 k : c) {
    Vec2 s = UiSpace::CanvasToScreen(*p.canvas, k);
    lo = {std::min(lo.x, s.x), std::min(lo.y, s.y)};
    hi = {std::max(hi.x, s.x), std::max(hi.y, s.y)};
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

Vec2 RectTransform::ScreenPosition() const {
  UiPlacement p = Place(object());
  if (!p.ok) return {};
  return UiSpace::CanvasToScreen(*p.canvas, p.toCanvasSpace.Apply({0, 0}));
}

void RectTransform::SetScreenPosition(Vec2 screen) {
  const Transform* parent = object().transform().parent();
  if (!parent) return;
  UiPlacement pp = Place(parent->object());
  if (!pp.ok) return;
  Vec2 targetCanvas;
  if (!UiSpace::ScreenToCanvas(*pp.canvas, screen, targetCanvas)) return;
  UiPlacement mine = Place(object());
  Vec2 nowCanvas = mine.toCanvasSpace.Apply({0, 0});
  Affine2D inv;
  // A parent flattened by a zero scale has no inverse, so the element stays where it is.
  if (!pp.toCanvasSpace.Invert(inv)) return;
  // The difference in the parent's units (translation cancels).
  Vec2 a = inv.Apply(targetCanvas), b = inv.Apply(nowCanvas);
  anchoredPosition += a - b;
}

// The size is the anchors' span plus sizeDelta, so the span is taken off: for 150 units across a
// 200 wide parent with anchors 0 and 1, sizeDelta.x becomes -50. Without a placed parent the span
// counts as 0.
void RectTransform::SetSizeWithCurrentAnchors(bool horizontal, float size) {
  const Transform* parent = object().transform().parent();
  float span = 0;
  if (parent) {
    UiPlacement pp = Place(parent->object());
    if (pp.ok) span = horizontal ? pp.rect.width * (anchorMax.x - anchorMin.x) : pp.rect.height * (anchorMax.y - anchorMin.y);
  }
  (horizontal ? sizeDelta.x : sizeDelta.y) = size - span;
}

}  // namespace engine
