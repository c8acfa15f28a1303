/*
 * Turns raw finger events into one touch per finger and frame. The Finger calls only queue events;
 * BeginFrame works through each finger's queue, rebuilds the list of touches and derives the mouse
 * from one of them. The getters read what the last BeginFrame left, so an event is not visible
 * before the next one. All of it shares a single static state, which Reset replaces with a fresh
 * one.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <deque>
#include <map>

#include "engine/core/world.h"

namespace engine {

namespace {

enum class EventKind { Down, Move, Up, Cancel };
struct RawEvent {
  EventKind kind;
  Vec2 position;
};

struct Finger {
  int id = 0;
  bool down = false;  // reported as down (Began seen)
  Vec2 position;
  std::deque<RawEvent> queue;
  long order = 0;  // when it went down, to keep touches in that order
};

struct State {
  std::map<int, Finger> fingers;
  std::vector<Touch> touches;
  bool blocked = false;
  long nextOrder = 0;
  bool mouseDown = false, mouseDownThisFrame = false, mouseUpThisFrame = false;
  Vec2 mousePos;
};

State& S() {
  static State s;
  return s;
}

void Push(int id, EventKind kind, Vec2 p) {
  Finger& f = S().fingers[id];
  f.id = id;
  f.queue.push_back({kind, p});
}

class InputSystem : public System {
 public:
  void BeginFrame() override { Input::BeginFrame(); }
  void Reset() override { Input::Reset(); }
};
InputSystem g_system;
// Registers the system during static initialisation, which is what gets BeginFrame and Reset
// called by the world.
const bool registered = (World::Get().AddSystem(&g_system, 0), true);

}  // namespace

void Input::FingerDown(int id, Vec2 p) { Push(id, EventKind::Down, p); }
void Input::FingerMove(int id, Vec2 p) { Push(id, EventKind::Move, p); }
void Input::FingerUp(int id, Vec2 p) { Push(id, EventKind::Up, p); }
void Input::FingerCancel(int id) { Push(id, EventKind::Cancel, {}); }
void Input::SetBlocked(bool b) { S().blocked = b; }

// Ends fingers through the queue, so that a held one is still reported as Ended by the next
// BeginFrame. One that was never reported as down gets no Up, and its entry is erased there.
void Input::EndAllFingers() {
  for (auto& [id, f] : S().fingers) {
    // Whatever was still to come for this finger is dropped: it ends where it is.
    Vec2 at = f.position;
    // A cancel is queued with an empty position, which must not become the place where the finger
    // ends.
    for (const auto& e : f.queue)
      if (e.kind != EventKind::Cancel) at = e.position;
    f.queue.clear();
    if (f.down) f.queue.push_back({EventKind::Up, at});
  }
}

void Input::BeginFrame() {
  State& s = S();
  s.touches.clear();
  for (auto it = s.fingers.begin(); it != s.fingers.end();) {
    Finger& f = it->second;
    Touch t;
    t.fingerId = f.id;
    bool report = false;
    if (!f.down) {
      // Waiting for a down: anything before it means nothing.
      while (!f.queue.empty() && f.queue.front().kind != EventKind::Down) f.queue.pop_front();
      if (!f.queue.empty()) {
        Vec2 p = f.queue.front().position;
        f.queue.pop_front();
        // While blocked, the down is used up without being reported. The finger's later moves and
        // its up then find no down before them and are thrown away, even if the block has ended
        // meanwhile. A finger already down is not affected by blocking.
        if (!s.blocked) {
          f.down = true;
          f.position = p;
          // Only the down is taken in this frame. A tap whose down and up arrive together is
          // reported as Began now and as Ended in the next frame, so neither phase is lost.
          f.order = s.nextOrder++;
          t.phase = TouchPhase::Began;
          t.position = p;
          report = true;
        }
      }
    } else {
      Vec2 start = f.position;
      bool moved = false, ended = false, cancelled = false;
      while (!f.queue.empty()) {
        RawEvent e = f.queue.front();
        if (e.kind == EventKind::Move) {
          f.queue.pop_front();
          // Stays set once a move changed the position: a finger that goes out and back within a
          // frame is Moved with a delta of zero, not Stationary.
          moved = moved || !(e.position == f.position);
          f.position = e.position;
        } else if (e.kind == EventKind::Up) {
          f.queue.pop_front();
          f.position = e.position;
          ended = true;
          // What follows the up stays queued: a second tap with the same id begins in the next
          // frame.
          break;
        } else if (e.kind == EventKind::Cancel) {
          f.queue.pop_front();
          cancelled = true;
          break;
        } else {
          break;  // a new down while down: it waits until this finger has ended
        }
      }
      t.position = f.position;
      t.deltaPosition = f.position - start;
      t.phase = cancelled ? TouchPhase::Canceled : ended ? TouchPhase::Ended
                : moved ? TouchPhase::Moved : TouchPhase::Stationary;
      report = true;
      if (ended || cancelled) f.down = false;
    }
    if (report) s.touches.push_back(t);
    if (!f.down && f.queue.empty()) it = s.fingers.erase(it);
    else ++it;
  }
  // A finger erased above has no order left and counts as -1, so its last touch comes before those
  // of fingers still held. The count check keeps the lookup from creating the entry anew.
  std::stable_sort(s.touches.begin(), s.touches.end(), [&s](const Touch& a, const Touch& b) {
    auto oa = s.fingers.count(a.fingerId) ? s.fingers[a.fingerId].order : -1;
    auto ob = s.fingers.count(b.fingerId) ? s.fingers[b.fingerId].order : -1;
    return oa < ob;
  });

  // The mouse mirrors its finger.
  s.mouseDownThisFrame = s.mouseUpThisFrame = false;
  // Without a touch of the mouse's finger, position and held state stay as they were; only the two
  // flags for this frame are cleared.
  for (const Touch& t : s.touches)
    if (t.fingerId == kMouseFinger) {
      s.mousePos = t.position;
      if (t.phase == TouchPhase::Began) s.mouseDownThisFrame = s.mouseDown = true;
      if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
        s.mouseUpThisFrame = true;
        s.mouseDown = false;
      }
    }
}

int Input::touchCount() { return static_cast<int>(S().touches.size()); }
const Touch& Input::GetTouch(int i) { return S().touches.at(static_cast<size_t>(i)); }
const std::vector<Touch>& Input::touches() { return S().touches; }
bool Input::GetMouseButton(int b) { return b == 0 && S().mouseDown; }
bool Input::GetMouseButtonDown(int b) { return b == 0 && S().mouseDownThisFrame; }
bool Input::GetMouseButtonUp(int b) { return b == 0 && S().mouseUpThisFrame; }
Vec2 Input::mousePosition() { return S().mousePos; }

int Input::fingersDown() {
  int n = 0;
  for (auto& [id, f] : S().fingers) n += f.down;
  return n;
}

void Input::Reset() { S() = State{}; }

}  // namespace engine
