/*
 * Opens libtiff handles with handlers that append errors to message_ and drop warnings. Mode "w"
 * goes through TiffBufferedOutput, other modes through libtiff's own file access. Both fail and
 * close consult message_, so an error recorded earlier also makes close return false.
 */
#include "platform/imaging/tiff_file.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/imaging/codecs.h"

namespace Ztil {
namespace {

int ErrorToText(TIFF*, void* userData, const char* module, const char* format, va_list arguments) {
  auto* message = static_cast<std::string*>(userData);
  char text[512];
  std::vsnprintf(text, sizeof text, format, arguments);
  if (!message->empty()) message->append("; ");
  if (module && *module) message->append(module).append(": ");
  message->append(text);
  // Nonzero tells libtiff the error is dealt with, so its global handler prints nothing.
  return 1;
}

int Silence(TIFF*, void*, const char*, const char*, va_list) { return 1; }

}  // namespace

TiffFile::TiffFile(const std::string& path, const char* mode) {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, 256 << 20);
  TIFFOpenOptionsSetErrorHandlerExtR(options, ErrorToText, &message_);
  TIFFOpenOptionsSetWarningHandlerExtR(options, Silence, nullptr);
  if (std::strcmp(mode, "w") == 0) {
    output_ = std::make_unique<TiffBufferedOutput>(path);
    tif_ = output_->open(path, options);
    if (!tif_ && output_->error() != 0 && message_.empty())
      message_ = path + ": " + std::strerror(output_->error());
  } else {
    tif_ = TIFFOpenExt(path.c_str(), mode, options);
  }
  // libtiff has copied the options by now, so they are freed before fail can throw.
  TIFFOpenOptionsFree(options);
  if (!tif_) fail("cannot open the file");
}

TiffFile::~TiffFile() {
  if (tif_) TIFFClose(tif_);
}

void TiffFile::fail(const char* what) const {
  throw ZTILException(std::string("TIFF: ") + what + (message_.empty() ? "" : ": " + message_));
}

bool TiffFile::close() {
  bool flushed = TIFFFlush(tif_) == 1;
  TIFFClose(tif_);
  // Keeps the destructor from closing the handle a second time.
  tif_ = nullptr;
  if (output_ && output_->error() != 0) {
    flushed = false;
    // libtiff says only that its write failed; the system says why (a full disk, a size limit).
    message_ += (message_.empty() ? "" : ": ") + std::string(std::strerror(output_->error()));
  }
  return flushed && message_.empty();
}

}  // namespace Ztil
