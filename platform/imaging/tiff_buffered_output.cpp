/*
 * Serves libtiff's file callbacks from one descriptor and one run of pending bytes. libtiff's
 * place in the file is position_, which Read, Write and Seek move, so the descriptor's own offset
 * is unused and transfers name their position. Write extends the run or sends it through flush and
 * put; Read and Close flush first. The object is libtiff's handle, so it must outlive the TIFF
 * that open returns.
 */
#include "platform/imaging/tiff_buffered_output.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>

namespace Ztil {
namespace {

constexpr std::size_t kGatherBytes = std::size_t(1) << 20;

TiffBufferedOutput& Output(thandle_t handle) { return *static_cast<TiffBufferedOutput*>(handle); }

}  // namespace

TiffBufferedOutput::TiffBufferedOutput(const std::string& path) {
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) error_ = errno;
}

TiffBufferedOutput::~TiffBufferedOutput() { closeFile(); }

TIFF* TiffBufferedOutput::open(const std::string& name, TIFFOpenOptions* options) {
  if (fd_ < 0) return nullptr;
  return TIFFClientOpenExt(name.c_str(), "w", this, Read, Write, Seek, Close, Size, Map, Unmap,
                           options);
}

// Repeats pwrite because it may take just part of the bytes; fileEnd_ advances with what was
// taken, even if a later round fails.
bool TiffBufferedOutput::put(const char* data, std::size_t bytes, std::uint64_t at) {
  while (bytes > 0) {
    const ssize_t written = ::pwrite(fd_, data, bytes, off_t(at));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // A write of zero bytes sets no errno, so it is recorded as a full disk.
      if (error_ == 0) error_ = written < 0 ? errno : ENOSPC;
      return false;
    }
    data += written;
    bytes -= std::size_t(written);
    at += std::uint64_t(written);
    fileEnd_ = std::max(fileEnd_, at);
  }
  return true;
}

bool TiffBufferedOutput::flush() {
  if (gathered_.empty()) return true;
  const bool sent = put(gathered_.data(), gathered_.size(), gatheredAt_);
  // The run is dropped after a failure too, so a later flush returns true; error_ is what still
  // tells of the loss.
  gathered_.clear();
  return sent;
}

bool TiffBufferedOutput::closeFile() {
  // Reached again from the destructor after libtiff's Close, so a second call must not close the
  // descriptor twice.
  if (fd_ < 0) return error_ == 0;
  const bool flushed = flush();
  if (::close(fd_) != 0 && error_ == 0) error_ = errno;
  fd_ = -1;
  return flushed && error_ == 0;
}

tmsize_t TiffBufferedOutput::Read(thandle_t handle, void* data, tmsize_t bytes) {
  TiffBufferedOutput& out = Output(handle);
  if (!out.flush()) return -1;
  const ssize_t read = ::pread(out.fd_, data, std::size_t(bytes), off_t(out.position_));
  if (read > 0) out.position_ += std::uint64_t(read);
  return read;
}

tmsize_t TiffBufferedOutput::Write(thandle_t handle, void* data, tmsize_t bytes) {
  TiffBufferedOutput& out = Output(handle);
  const auto* from = static_cast<const char*>(data);
  const std::size_t count = std::size_t(bytes);
  // Only bytes that continue the gathered ones join them.
  if (!out.gathered_.empty() &&
      (out.position_ != out.gatheredEnd() || out.gathered_.size() + count > kGatherBytes)) {
    if (!out.flush()) return -1;
  }
  // A block this large gains nothing from gathering. The run is empty here, since any pending byte
  // plus count exceeds the limit and was flushed above.
  if (count >= kGatherBytes) {
    if (!out.put(from, count, out.position_)) return -1;
  } else {
    if (out.gathered_.empty()) {
      out.gathered_.reserve(kGatherBytes);
      out.gatheredAt_ = out.position_;
    }
    out.gathered_.insert(out.gathered_.end(), from, from + count);
  }
  out.position_ += count;
  return bytes;
}

toff_t TiffBufferedOutput::Seek(thandle_t handle, toff_t offset, int whence) {
  TiffBufferedOutput& out = Output(handle);
  if (whence == SEEK_CUR) out.position_ += offset;
  else if (whence == SEEK_END) out.position_ = Size(handle) + offset;
  else out.position_ = offset;
  return out.position_;
}

int TiffBufferedOutput::Close(thandle_t handle) { return Output(handle).closeFile() ? 0 : -1; }

toff_t TiffBufferedOutput::Size(thandle_t handle) {
  const TiffBufferedOutput& out = Output(handle);
  // The run may lie before the end, as when libtiff goes back to patch an offset, so the larger
  // end counts.
  return std::max(out.fileEnd_, out.gathered_.empty() ? 0 : out.gatheredEnd());
}

int TiffBufferedOutput::Map(thandle_t, void**, toff_t*) { return 0; }

void TiffBufferedOutput::Unmap(thandle_t, void*, toff_t) {}

}  // namespace Ztil
