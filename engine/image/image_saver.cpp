#include "engine/image/image_saver.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include "engine/core/host.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/image/screen_capture.h"

namespace engine {

namespace {

struct Job {
  std::shared_ptr<const Bitmap> image;
  std::filesystem::path path;
  ImageFormat format;
  int quality;
  ImageSaver::Callback done;
  std::function<bool()> work;  // instead of a picture to save
  std::function<void()> alongside;  // while the picture is encoded, before its file is in place
};
struct Done {
  bool ok;
  std::filesystem::path path;
  ImageSaver::Callback done;
};

// One worker thread, started on first use and joined when the program ends. Where the host has no
// threads, each job is done when it is pushed; its completion is still delivered after the frame.
class Worker {
 public:
  ~Worker() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }
  void Push(Job job) {
    if (!Host::HasThreads()) {
      Done done = Do(job);
      std::lock_guard<std::mutex> lock(mutex_);
      finished_.push_back(std::move(done));
      return;
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      jobs_.push_back(std::move(job));
      ++outstanding_;
      if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    }
    wake_.notify_all();
  }
  std::deque<Done> TakeFinished() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::deque<Done> out;
    out.swap(finished_);
    return out;
  }
  void WaitIdle() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return outstanding_ == 0; });
  }
  int Pending() {
    std::lock_guard<std::mutex> lock(mutex_);
    return outstanding_ + static_cast<int>(finished_.size());
  }
  void DropFinished() {
    std::lock_guard<std::mutex> lock(mutex_);
    finished_.clear();
  }

 private:
  void Run() {
    for (;;) {
      Job job;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [this] { return quit_ || !jobs_.empty(); });
        if (jobs_.empty()) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      Done done = Do(job);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        finished_.push_back(std::move(done));
        --outstanding_;
      }
      idle_.notify_all();
    }
  }

  static Done Do(Job& job) {
    bool ok = false;
    if (job.work) ok = job.work();
    else if (auto bytes = EncodeAlongside(job)) ok = WriteFileAtomically(job.path, *bytes);
    else Log::Error("cannot encode the picture for ", job.path.string());
    return {ok, job.path, std::move(job.done)};
  }

  // The picture's bytes (none when it cannot be encoded), with the job's `alongside` work done by
  // the time they are returned: on a second thread during the encode where the host has threads
  // (they share nothing), else first.
  static std::optional<std::vector<uint8_t>> EncodeAlongside(Job& job) {
    std::thread beside;
    if (job.alongside && Host::HasThreads()) {
      try {
        beside = std::thread(job.alongside);
      } catch (const std::system_error& e) {
        Log::Warn("no second thread for the saving (", e.what(), "); one thing after the other");
      }
    }
    if (job.alongside && !beside.joinable()) job.alongside();
    auto bytes = job.image ? Encode(*job.image, job.format, job.quality) : std::nullopt;
    if (beside.joinable()) beside.join();
    return bytes;
  }

  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<Job> jobs_;
  std::deque<Done> finished_;
  int outstanding_ = 0;
  bool quit_ = false;
  std::thread thread_;
};

Worker& TheWorker() {
  static Worker w;
  return w;
}

// End of each frame: captures are served, then finished saves are reported.
class ImageSystem : public System {
 public:
  void EndOfFrame() override { ScreenCapture::ServeRequests(); }
  void AfterFrame() override { ImageSaver::DeliverCompletions(); }
  void Reset() override {
    ScreenCapture::Reset();
    ImageSaver::Reset();
  }
};
ImageSystem g_system;
const bool registered = (World::Get().AddSystem(&g_system, 35), true);

}  // namespace

void ImageSaver::Save(Bitmap image, std::filesystem::path path, ImageFormat format, Callback done, int quality) {
  Save(std::make_shared<const Bitmap>(std::move(image)), std::move(path), format, std::move(done), quality);
}

void ImageSaver::Save(std::shared_ptr<const Bitmap> image, std::filesystem::path path, ImageFormat format, Callback done,
                      int quality) {
  TheWorker().Push({std::move(image), std::move(path), format, quality, std::move(done), {}, {}});
}

void ImageSaver::SaveAlongside(std::shared_ptr<const Bitmap> image, std::filesystem::path path, ImageFormat format,
                               std::function<void()> alongside, Callback done, int quality) {
  TheWorker().Push({std::move(image), std::move(path), format, quality, std::move(done), {}, std::move(alongside)});
}

void ImageSaver::Run(std::function<bool()> work, std::function<void(bool ok)> done) {
  Callback callback;
  if (done) callback = [done = std::move(done)](bool ok, const std::filesystem::path&) { done(ok); };
  TheWorker().Push({nullptr, {}, ImageFormat::Jpeg, 0, std::move(callback), std::move(work), {}});
}

void ImageSaver::DeliverCompletions() {
  for (auto& d : TheWorker().TakeFinished())
    if (d.done) d.done(d.ok, d.path);
}

void ImageSaver::WaitIdle() { TheWorker().WaitIdle(); }

void ImageSaver::Finish() {
  while (TheWorker().Pending() > 0) {
    TheWorker().WaitIdle();
    DeliverCompletions();
  }
}
int ImageSaver::pendingCount() { return TheWorker().Pending(); }

void ImageSaver::Reset() {
  TheWorker().WaitIdle();
  TheWorker().DropFinished();
}

}  // namespace engine
