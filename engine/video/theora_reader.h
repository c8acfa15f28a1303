// Reads a video clip: Theora pictures in an Ogg file held in memory, one picture at a time. Only the
// picture being handed out is kept, so a long clip costs no more than a short one. Anything the
// reader does not understand (not Ogg, no Theora stream, damaged headers, a picture too large) makes
// Open fail with a reason; a file that breaks off later simply ends early.
#pragma once

#include <memory>
#include <string>

#include "engine/image/bitmap.h"

namespace engine {

class TheoraReader {
 public:
  TheoraReader();
  ~TheoraReader();
  TheoraReader(const TheoraReader&) = delete;
  TheoraReader& operator=(const TheoraReader&) = delete;

  // Reads the headers of the file's first Theora stream. The bytes are kept by the reader.
  bool Open(std::string bytes, std::string& error);
  bool isOpen() const;
  // The picture's size and the clip's frames per second (after a successful Open).
  int width() const;
  int height() const;
  double framesPerSecond() const;

  // Decodes the next picture; false at the end of the clip (or where the file breaks off). With
  // `convert` false the picture is decoded (the next one depends on it) but not turned into RGBA.
  bool NextFrame(Bitmap& out, bool convert = true);
  // Back to the first picture.
  bool Rewind();
  // The whole file as kept (for the soundtrack reader).
  const std::string& bytes() const;

 private:
  struct State;
  std::unique_ptr<State> s_;
  std::string bytes_;
};

}  // namespace engine
