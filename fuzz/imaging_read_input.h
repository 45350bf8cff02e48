// Any byte string read as an image file by the imaging library's codecs: refused with the
// library's exception, or read into a valid image of bounded size whose every row can be read.
// Answers 0 for either, 1 for anything else.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/imaging/ztil.h"

inline int ReadImageInput(const std::uint8_t* data, std::size_t size) {
  // The codecs read files: one scratch file per process, rewritten for every input.
  static const std::string path = [] {
    std::string pattern = "/tmp/ztil-fuzz-XXXXXX";
    int fd = mkstemp(pattern.data());
    if (fd >= 0) close(fd);
    std::atexit([] { unlink(path.c_str()); });
    return pattern;
  }();
  // A few hundred bytes may declare a large sparse page; a smaller bound keeps every input fast.
  struct SmallerBound {
    std::int64_t previous = Ztil::MaxImageBytes();
    SmallerBound() { Ztil::SetMaxImageBytes(std::int64_t(64) << 20); }
    ~SmallerBound() { Ztil::SetMaxImageBytes(previous); }
  } bound;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return 1;
  bool written = std::fwrite(data, 1, size, file) == size;
  if (std::fclose(file) != 0 || !written) return 1;
  try {
    Ztil::FileReadDescriptor reader(
        Ztil::FileSpecifier(Ztil::StringBuffer(path.size(), path.c_str(), Ztil::StringBuffer::kUtf8)));
    std::unique_ptr<Ztil::Image> image = reader.readImage();
    if (!image || !image->isValid() || image->size().width > Ztil::kMaxImageSide ||
        image->size().height > Ztil::kMaxImageSide)
      return 1;
    std::unique_ptr<Ztil::RowProviderInterface> rows(image->read(image->size(), Ztil::Offset(0, 0)));
    if (!rows) return 1;
    Ztil::DataBuffer row;
    unsigned sum = 0;
    while (rows->rowsRemaining() > 0) {
      rows->getNextRow(row);
      sum += row.dataPtr()[0];
    }
    return sum == 0xFFFFFFFFu ? 1 : 0;
  } catch (const Ztil::ZTILException&) {
    return 0;
  } catch (...) {
    return 1;
  }
}
