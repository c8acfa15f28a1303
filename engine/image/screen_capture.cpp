/*
 * Collects picture requests in one static queue and answers them together. ServeRequests empties
 * the queue, reads the frame once through readFrame and hands each callback its own crop of it.
 * Without a frame the requests are dropped and their callbacks are not called.
 */
#include "engine/image/screen_capture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/log.h"

namespace engine {

namespace {
struct Pending {
  ScreenCapture::Callback done;
  Rect area;
};
std::vector<Pending>& Queue() {
  static std::vector<Pending> q;
  return q;
}
}  // namespace

void ScreenCapture::Request(Callback done, Rect area) { Queue().push_back({std::move(done), area}); }
int ScreenCapture::pendingCount() { return static_cast<int>(Queue().size()); }
void ScreenCapture::Reset() { Queue().clear(); }

Bitmap ScreenCapture::Crop(const Bitmap& full, Rect area) {
  if (area.width <= 0 || area.height <= 0) return full;
  int x0 = std::clamp(static_cast<int>(std::floor(area.x)), 0, full.width);
  int x1 = std::clamp(static_cast<int>(std::floor(area.x + area.width)), 0, full.width);
  // Screen y grows upwards; image rows go down.
  int yTop = std::clamp(full.height - static_cast<int>(std::floor(area.y + area.height)), 0, full.height);
  // With a picture 100 rows high, an area at y 10 of height 20 gives yTop 70 and yBottom 90: rows
  // 70 to 89.
  int yBottom = std::clamp(full.height - static_cast<int>(std::floor(area.y)), 0, full.height);
  // An area wholly outside the picture is clamped to nothing and gives an empty bitmap.
  if (x1 <= x0 || yBottom <= yTop) return Bitmap{};
  Bitmap out(x1 - x0, yBottom - yTop);
  for (int y = 0; y < out.height; ++y)
    std::memcpy(out.pixel(0, y), full.pixel(x0, yTop + y), static_cast<size_t>(out.width) * 4);
  return out;
}

void ScreenCapture::ServeRequests() {
  if (Queue().empty()) return;
  std::vector<Pending> requests;
  // The list is taken out first: a callback that makes a new request adds to the emptied queue,
  // served by the next call, and not to the vector being walked.
  requests.swap(Queue());
  std::optional<Bitmap> frame = readFrame ? readFrame() : std::nullopt;
  if (!frame) {
    Log::Warn("screen capture: there is no drawn frame to read; ", requests.size(), " request(s) dropped");
    return;
  }
  for (size_t i = 0; i < requests.size(); ++i) {
    Pending& r = requests[i];
    const bool whole = r.area.width <= 0 || r.area.height <= 0;
    // The last request for the whole screen takes the frame itself.
    Bitmap picture = whole && i + 1 == requests.size() ? std::move(*frame) : Crop(*frame, r.area);
    if (r.done) r.done(std::move(picture));
  }
}

}  // namespace engine
