#include "engine/image/image_saver.h"

#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "engine/core/host.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/image/part_file.h"
#include "engine/image/screen_capture.h"
#include "engine/image/sliced_jpeg.h"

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
// threads, the main thread works through the same queue in slices (Advance, after each frame), so
// that no frame carries a whole picture; WaitIdle then does what is left at once.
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
    {
      std::lock_guard<std::mutex> lock(mutex_);
      jobs_.push_back(std::move(job));
      ++outstanding_;
      if (slices_) return;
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
    if (slices_) {
      while (Step()) {
      }
      return;
    }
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
  bool slices() const { return slices_; }
  void UseSlices(bool slices) {
    if (slices == slices_) return;
    WaitIdle();
    std::lock_guard<std::mutex> lock(mutex_);
    slices_ = slices;
  }
  // Pieces of work until the budget is spent: each piece runs whole, so the slice ends at the end
  // of the first piece that finds the time gone.
  void Advance(std::chrono::microseconds budget) {
    if (!slices_) return;
    const auto deadline = std::chrono::steady_clock::now() + budget;
    while (Step() && std::chrono::steady_clock::now() < deadline) {
    }
  }

 private:
  void Run() {
    for (;;) {
      Job job;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        // A queue worked through in slices is the main thread's, even if this thread wakes.
        wake_.wait(lock, [this] { return quit_ || (!slices_ && !jobs_.empty()); });
        if (slices_ || jobs_.empty()) return;  // told to quit: what was queued is done first
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      Completed(Do(job));
    }
  }

  void Completed(Done done) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      finished_.push_back(std::move(done));
      --outstanding_;
    }
    idle_.notify_all();
  }

  static Done Do(Job& job) {
    bool ok = false;
    if (job.work) ok = job.work();
    else if (job.image && job.format == ImageFormat::Jpeg) ok = EncodeJpegIntoFile(job);
    else if (auto bytes = EncodeAlongside(job)) ok = WriteFileAtomically(job.path, *bytes);
    else Log::Error("cannot encode the picture for ", job.path.string());
    return {ok, job.path, std::move(job.done)};
  }

  // The job's `alongside` work on a second thread, to run during the encode (they share nothing);
  // done at once where the host has no threads or none can be started (nothing then to join).
  static std::thread StartAlongside(Job& job) {
    std::thread beside;
    if (job.alongside && Host::HasThreads()) {
      try {
        beside = std::thread(job.alongside);
      } catch (const std::system_error& e) {
        Log::Warn("no second thread for the saving (", e.what(), "); one thing after the other");
      }
    }
    if (job.alongside && !beside.joinable()) job.alongside();
    return beside;
  }

  // The picture's bytes (none when it cannot be encoded), with the job's `alongside` work done by
  // the time they are returned.
  static std::optional<std::vector<uint8_t>> EncodeAlongside(Job& job) {
    std::thread beside = StartAlongside(job);
    auto bytes = job.image ? Encode(*job.image, job.format, job.quality) : std::nullopt;
    if (beside.joinable()) beside.join();
    return bytes;
  }

  // A JPEG goes into its file piece by piece as it is encoded, so that the disk writes the first
  // pieces while the last are still being made and the sync at the end waits for little; the same
  // bytes as EncodeJpeg's. The file is put in place after `alongside` has returned.
  // Beside an `alongside`, the second thread also syncs the folder once that work has returned:
  // the one sync puts the names it wrote there and the picture's .part on the disk during the
  // encode, and the picture's rename waits for the folder's next sync (SaveAlongside).
  static bool EncodeJpegIntoFile(Job& job) {
    PartFile file(job.path);
    bool nameSynced = false;
    if (job.alongside && file.ok()) {
      job.alongside = [alongside = std::move(job.alongside), &file, &nameSynced] {
        alongside();
        nameSynced = file.SyncFolder();
      };
    }
    std::thread beside = StartAlongside(job);
    bool encoded = false;
    if (file.ok()) {
      SlicedJpegEncoder encoder(job.image, job.quality,
                                [&file](std::span<const uint8_t> bytes) { return file.Append(bytes); });
      encoded = encoder.Advance(std::numeric_limits<int>::max()) && encoder.finished();
    }
    if (beside.joinable()) beside.join();
    if (encoded) return file.PutInPlace(nameSynced ? PartFile::NameSync::Later : PartFile::NameSync::Now);
    // A file that could not be made or written has said why; else the encoder failed.
    if (file.ok()) Log::Error("cannot encode the picture for ", job.path.string());
    return false;
  }

  // One piece of the oldest job, in the main thread: a `Run` job, a band of a JPEG, a whole PNG,
  // or the file write once its bytes are there. False when there was nothing to do.
  bool Step() {
    if (!current_) {
      std::lock_guard<std::mutex> lock(mutex_);
      if (jobs_.empty()) return false;
      current_ = std::move(jobs_.front());
      jobs_.pop_front();
    }
    Job& job = *current_;
    if (job.work || !job.image) return EndJob(Do(job));
    // What goes beside the picture: a slice of its own, before the picture's first band.
    if (job.alongside) {
      auto alongside = std::move(job.alongside);
      job.alongside = nullptr;
      alongside();
      return true;
    }
    if (bytes_) return EndJob({WriteFileAtomically(job.path, *bytes_), job.path, std::move(job.done)});
    if (job.format == ImageFormat::Jpeg) {
      if (!encoder_) encoder_ = std::make_unique<SlicedJpegEncoder>(job.image, job.quality);
      if (!encoder_->Advance(1)) {
        Log::Error("cannot encode the picture for ", job.path.string());
        return EndJob({false, job.path, std::move(job.done)});
      }
      if (encoder_->finished()) {
        bytes_ = encoder_->TakeBytes();
        encoder_.reset();
      }
      return true;
    }
    bytes_ = EncodePng(*job.image);
    if (!bytes_) {
      Log::Error("cannot encode the picture for ", job.path.string());
      return EndJob({false, job.path, std::move(job.done)});
    }
    return true;
  }
  bool EndJob(Done done) {
    current_.reset();
    encoder_.reset();
    bytes_.reset();
    Completed(std::move(done));
    return true;
  }

  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<Job> jobs_;
  std::deque<Done> finished_;
  int outstanding_ = 0;
  bool quit_ = false;
  std::thread thread_;
  // Whether the main thread works through the queue: written by the main thread under the lock,
  // read by the worker under it. Only the main thread touches the slices' state below.
  bool slices_ = !Host::HasThreads();
  std::optional<Job> current_;
  std::unique_ptr<SlicedJpegEncoder> encoder_;
  std::optional<std::vector<uint8_t>> bytes_;
};

std::chrono::microseconds g_sliceBudget = ImageSaver::kSliceBudget;

Worker& TheWorker() {
  static Worker w;
  return w;
}

// End of each frame: captures are served; after the frame, a slice of the saving (where there is no
// worker thread), then the finished saves are reported.
class ImageSystem : public System {
 public:
  void EndOfFrame() override { ScreenCapture::ServeRequests(); }
  void AfterFrame() override {
    ImageSaver::AdvanceSlices();
    ImageSaver::DeliverCompletions();
  }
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
  TheWorker().UseSlices(!Host::HasThreads());
  g_sliceBudget = kSliceBudget;
}

void ImageSaver::UseSlices(bool slices) { TheWorker().UseSlices(slices); }
bool ImageSaver::usesSlices() { return TheWorker().slices(); }
void ImageSaver::SetSliceBudget(std::chrono::microseconds budget) { g_sliceBudget = budget; }
void ImageSaver::AdvanceSlices() { TheWorker().Advance(g_sliceBudget); }

}  // namespace engine
