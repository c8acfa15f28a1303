// Saving pictures off the main thread: encoding and the file write run on a worker; the completion
// callback runs on the main thread after the frame in which the work finished (polled by the image
// system at the end of each frame). Where the host has no threads (Host::HasThreads), the same
// queue is worked through in slices on the main thread instead, a few milliseconds after each
// frame: a JPEG a band of rows at a time (engine/image/sliced_jpeg.h), a file write, one `Run` job.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

#include "engine/image/codecs.h"
#include "engine/image/bitmap.h"

namespace engine {

class ImageSaver {
 public:
  // ok is false when encoding or writing failed (already logged).
  using Callback = std::function<void(bool ok, const std::filesystem::path& path)>;
  // The picture is moved in, or shared with whoever else holds it (it is only read): the main
  // thread never copies it.
  static void Save(Bitmap image, std::filesystem::path path, ImageFormat format, Callback done, int quality = 90);
  static void Save(std::shared_ptr<const Bitmap> image, std::filesystem::path path, ImageFormat format, Callback done,
                   int quality = 90);
  // As Save, with `alongside` run while the picture is encoded: on a second thread beside the
  // worker's encode, or as a slice of its own before the encode where the work goes in slices. The
  // picture's file is put in place only after `alongside` has returned, so whatever it writes is
  // on disk before the picture is. Where a JPEG is encoded on the worker, the second thread then
  // syncs the picture's folder, for the names `alongside` put there and the picture's
  // "<name>.part", and the picture is renamed into place after its bytes are synced without a
  // folder sync of its own: until the folder's next sync, a device that stops may come back with
  // the whole picture under "<name>.part", which whoever lists the name puts in place.
  static void SaveAlongside(std::shared_ptr<const Bitmap> image, std::filesystem::path path, ImageFormat format,
                            std::function<void()> alongside, Callback done, int quality = 90);
  // Runs `work` on the same worker, after the pictures queued before it; `done` gets its result on
  // the main thread as a save's completion does. For what must follow a picture onto the disk.
  static void Run(std::function<bool()> work, std::function<void(bool ok)> done);

  // Delivers the completions that are ready (the image system calls it in AfterFrame).
  static void DeliverCompletions();
  // Waits until the worker has nothing left (tests, shutdown); completions still wait for delivery.
  static void WaitIdle();
  // Waits and delivers until nothing is left, also what the completions queue in turn (before the
  // program ends or goes to the background).
  static void Finish();
  static int pendingCount();
  // Forgets completions not yet delivered (after finishing the running work); the work goes where
  // the host's answer says again, with the slice's time of kSliceBudget.
  static void Reset();

  // What one frame's slice may take before it stops at the end of a piece of work.
  static constexpr std::chrono::microseconds kSliceBudget{4000};
  // Whether the work is done in slices on the main thread rather than on the worker thread: the
  // host's answer unless set (tests). What is queued is finished first.
  static void UseSlices(bool slices);
  static bool usesSlices();
  // The slice's time (kSliceBudget unless set; 0: one piece of work a frame).
  static void SetSliceBudget(std::chrono::microseconds budget);
  // One frame's slice: pieces of work in their order until the budget is spent, at least one piece
  // while there is work; nothing when the work has a thread. The image system calls it after each
  // frame, before the completions are delivered.
  static void AdvanceSlices();
};

}  // namespace engine
