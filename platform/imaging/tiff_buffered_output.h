// A TIFF file written through a buffer: libtiff hands over every strip or tile as a write of its
// own, a few kilobytes each, so a large page would take thousands of system calls. Writes that
// follow each other are gathered and go out a mebibyte at a time; a seek elsewhere, a read or
// the close sends what was gathered first. The bytes of the file are those libtiff writes.
#pragma once

#include <tiffio.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Ztil {

class TiffBufferedOutput {
 public:
  // Creates the file or empties it; a failure is kept for error().
  explicit TiffBufferedOutput(const std::string& path);
  ~TiffBufferedOutput();
  TiffBufferedOutput(const TiffBufferedOutput&) = delete;
  TiffBufferedOutput& operator=(const TiffBufferedOutput&) = delete;

  // libtiff writing through this output, or null when the file did not open or libtiff refused;
  // TIFFClose of it closes the file.
  TIFF* open(const std::string& name, TIFFOpenOptions* options);
  // The system's error number of the first failure (opening, writing or closing), 0 while none.
  int error() const { return error_; }

 private:
  static tmsize_t Read(thandle_t handle, void* data, tmsize_t bytes);
  static tmsize_t Write(thandle_t handle, void* data, tmsize_t bytes);
  static toff_t Seek(thandle_t handle, toff_t offset, int whence);
  static int Close(thandle_t handle);
  static toff_t Size(thandle_t handle);
  static int Map(thandle_t handle, void** base, toff_t* size);
  static void Unmap(thandle_t handle, void* base, toff_t size);

  std::uint64_t gatheredEnd() const { return gatheredAt_ + gathered_.size(); }
  bool put(const char* data, std::size_t bytes, std::uint64_t at);
  bool flush();
  bool closeFile();

  int fd_ = -1;
  int error_ = 0;
  std::uint64_t position_ = 0;
  std::uint64_t fileEnd_ = 0;    // the end of what reached the file
  std::uint64_t gatheredAt_ = 0;  // where the gathered bytes belong
  std::vector<char> gathered_;
};

}  // namespace Ztil
