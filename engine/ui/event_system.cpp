/*
 * Walks the root canvases in drawing order, and uses that one walk for drawing and hit testing, so
 * what is seen on top is what gets touched. Process then turns the frame's touches into presses,
 * drags and releases: a touch that begins stores its control by finger id, later phases look that
 * control up, and the end removes it. The selection and both finger maps live in one static State
 * shared by the whole process. Controls are kept there as handles and resolved again at each use,
 * so a null result must be expected.
 */
#include "engine/ui/event_system.h"

#include <map>

#include "engine/anim/skeleton_animation.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_space.h"

namespace engine {

namespace {

struct State {
  Handle<Selectable> selected;
  std::map<int, Handle<Selectable>> pressed;  // finger -> control it went down on
  std::map<int, bool> beganOverUi;
};
State& S() {
  static State s;
  return s;
}

using GraphicFn = std::function<void(Graphic&, const UiPlacement&, const GroupState&)>;
using FigureFn = std::function<void(SkeletonGraphic&, const UiPlacement&, const GroupState&)>;

// Graphics and skeleton figures of one object, in component order, then its children's.
void Walk(Object& o, const GraphicFn& fn, const FigureFn* figures) {
  // An inactive or destroyed object hides its whole subtree, since the children are not visited
  // either.
  if (!o.activeInHierarchy() || o.destroyed()) return;
  bool any = false;
  for (const auto& c : o.components()) {
    if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->enabled()) any = true;
    if (figures)
      if (auto* f = dynamic_cast<SkeletonGraphic*>(c.get()); f && f->enabled()) any = true;
  }
  // Placement and group state are worked out only for objects with something to show, as the group
  // state means a walk up all parents. If placement fails, this object is skipped but its children
  // are still tried.
  if (any) {
    UiPlacement at = RectTransform::Place(o);
    GroupState group = GroupState::Of(o);
    if (at.ok)
      for (size_t i = 0; i < o.components().size(); ++i) {
        // Fetched by index, with the size read again each turn, so a callback that adds a
        // component leaves no stale iterator here.
        Component* c = o.components()[i].get();
        if (auto* g = dynamic_cast<Graphic*>(c); g && g->enabled()) fn(*g, at, group);
        else if (figures)
          if (auto* f = dynamic_cast<SkeletonGraphic*>(c); f && f->enabled()) (*figures)(*f, at, group);
      }
  }
  auto kids = o.transform().children();
  for (Object* k : kids) Walk(*k, fn, figures);
}

void WalkCanvases(const GraphicFn& fn, const FigureFn* figures, bool world, bool screen) {
  auto roots = Canvas::Roots();
  // Pass 0 takes world canvases, pass 1 screen ones. sortingOrder therefore counts only within a
  // pass: a world canvas at 10 still comes before a screen canvas at 0.
  for (int pass = 0; pass < 2; ++pass)
    for (Canvas* c : roots) {
      bool isWorld = c->renderMode == RenderMode::WorldSpace;
      if ((pass == 0) != isWorld) continue;
      if ((isWorld && !world) || (!isWorld && !screen)) continue;
      Walk(c->object(), fn, figures);
    }
}

// Moves the point into the element's own space instead of moving the rectangle out, so rotated and
// scaled elements need only a plain range test. Edges count as inside; a transform that cannot be
// inverted is never hit.
bool Hits(const UiPlacement& at, Vec2 screen) {
  Vec2 p;
  if (!UiSpace::ScreenToCanvas(*at.canvas, screen, p)) return false;
  Affine2D inv;
  if (!at.toCanvasSpace.Invert(inv)) return false;
  Vec2 local = inv.Apply(p);
  const Rect& r = at.rect;
  return local.x >= r.x && local.x <= r.x + r.width && local.y >= r.y && local.y <= r.y + r.height;
}

// Lets a label or icon inside a button stand for the button. Disabled controls are passed over,
// but one that is merely not interactable is returned, so it stops the press from reaching a
// control further up.
Selectable* SelectableAbove(Object* o) {
  for (; o; o = o->transform().parent() ? &o->transform().parent()->object() : nullptr)
    for (const auto& c : o->components())
      if (auto* s = dynamic_cast<Selectable*>(c.get()); s && s->enabled()) return s;
  return nullptr;
}

}  // namespace

bool Selectable::IsInteractable() const {
  // The group walk comes last, so the cheap tests can spare it.
  return interactable && enabled() && object().activeInHierarchy() && !object().destroyed() &&
         GroupState::Of(object()).interactable;
}

bool Selectable::isSelected() const { return EventSystem::selected() == this; }
void Selectable::Select() { EventSystem::SetSelected(this); }

void EventSystem::ForEachGraphic(const std::function<void(Graphic&, const UiPlacement&, const GroupState&)>& fn,
                                 bool world, bool screen) {
  WalkCanvases(fn, nullptr, world, screen);
}

void EventSystem::ForEachDrawn(const std::function<void(Graphic&, const UiPlacement&, const GroupState&)>& graphic,
                               const std::function<void(SkeletonGraphic&, const UiPlacement&, const GroupState&)>& figure,
                               bool world, bool screen) {
  WalkCanvases(graphic, &figure, world, screen);
}

Object* EventSystem::Raycast(Vec2 screen) {
  Object* top = nullptr;
  // There is no early exit: each later hit replaces the one before, and the last drawn is the
  // topmost.
  ForEachGraphic([&](Graphic& g, const UiPlacement& at, const GroupState& group) {
    // What a fully transparent group hides cannot be seen, so it cannot be touched either.
    if (g.raycastTarget && group.blocksRaycasts && group.alpha > 0 && Hits(at, screen)) top = &g.object();
  });
  return top;
}

bool EventSystem::IsPointerOverUI(Vec2 screen) { return Raycast(screen) != nullptr; }

bool EventSystem::IsPointerOverUI(int fingerId) {
  auto it = S().beganOverUi.find(fingerId);
  return it != S().beganOverUi.end() && it->second;
}

Selectable* EventSystem::selected() { return S().selected.get(); }
void EventSystem::SetSelected(Selectable* s) { S().selected = s; }
void EventSystem::Reset() { S() = State{}; }

void EventSystem::Process() {
  State& s = S();
  for (const Touch& t : Input::touches()) {
    if (t.phase == TouchPhase::Began) {
      Object* hit = Raycast(t.position);
      // Noted for a hit on any graphic, control or not, so a plain panel also makes
      // IsPointerOverUI(fingerId) true.
      s.beganOverUi[t.fingerId] = hit != nullptr;
      Selectable* target = SelectableAbove(hit);
      if (target && target->IsInteractable()) {
        s.pressed[t.fingerId] = target;
        // The pressed flag and the selection are set before OnPointerDown, so the handler already
        // sees them.
        target->pressed_ = true;
        SetSelected(target);
        target->OnPointerDown(t.position);
      }
      continue;
    }
    auto it = s.pressed.find(t.fingerId);
    Selectable* target = it != s.pressed.end() ? it->second.get() : nullptr;
    // Anything drawn on top that belongs to another control, or to none, makes this false even
    // inside the control's rectangle.
    bool over = target && SelectableAbove(Raycast(t.position)) == target;
    if (t.phase == TouchPhase::Moved || t.phase == TouchPhase::Stationary) {
      if (target) {
        // Sliding off releases the look and sliding back restores it; the finger keeps its control
        // meanwhile, and drags go on arriving outside it.
        target->pressed_ = over;
        if (t.phase == TouchPhase::Moved && target->IsInteractable()) target->OnDrag(t.position);
      }
      continue;
    }
    // Ended or cancelled.
    if (target) {
      target->pressed_ = false;
      // A cancelled touch gets no OnPointerUp. A finger lifted elsewhere does, with `over` false,
      // which Button ignores.
      if (t.phase == TouchPhase::Ended && target->IsInteractable()) target->OnPointerUp(t.position, over);
    }
    // Beginning on no control does not clear this entry, so without the erase a reused finger id
    // would go on driving the old control.
    if (it != s.pressed.end()) s.pressed.erase(it);
    s.beganOverUi.erase(t.fingerId);
  }
}

}  // namespace engine
