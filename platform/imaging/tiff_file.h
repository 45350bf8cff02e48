// One open TIFF file whose libtiff errors are collected in a text instead of being printed, as
// the codec and the page copy use it. A file opened for writing ("w") goes out through a buffer.
#pragma once

#include <tiffio.h>

#include <memory>
#include <string>

#include "platform/imaging/tiff_buffered_output.h"

namespace Ztil {

class TiffFile {
 public:
  // Throws ZTILException when the file cannot be opened in the mode.
  TiffFile(const std::string& path, const char* mode);
  ~TiffFile();
  TiffFile(const TiffFile&) = delete;
  TiffFile& operator=(const TiffFile&) = delete;
  TIFF* get() const { return tif_; }
  // Throws ZTILException saying what failed and what libtiff said.
  [[noreturn]] void fail(const char* what) const;
  // Flushes and closes; false when anything could not be written.
  bool close();

 private:
  std::unique_ptr<TiffBufferedOutput> output_;  // outlives tif_, which writes through it
  TIFF* tif_ = nullptr;
  std::string message_;
};

}  // namespace Ztil
