#include "platform/pdf/image_encoding.h"

#include <tiffio.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

namespace pdfimages {
namespace {

// A TIFF file in memory, with the messages libtiff gives about it.
struct MemoryFile {
  std::string data;
  toff_t position = 0;
  std::string firstProblem;
};

tmsize_t ReadProc(thandle_t handle, void* buffer, tmsize_t size) {
  auto* file = static_cast<MemoryFile*>(handle);
  if (size < 0 || file->position >= file->data.size()) return 0;
  const std::size_t count = std::min<std::size_t>(size, file->data.size() - file->position);
  std::memcpy(buffer, file->data.data() + file->position, count);
  file->position += count;
  return static_cast<tmsize_t>(count);
}

tmsize_t WriteProc(thandle_t handle, void* buffer, tmsize_t size) {
  auto* file = static_cast<MemoryFile*>(handle);
  if (size < 0) return -1;
  const std::size_t end = file->position + static_cast<std::size_t>(size);
  if (end > file->data.size()) file->data.resize(end);
  std::memcpy(file->data.data() + file->position, buffer, static_cast<std::size_t>(size));
  file->position = end;
  return size;
}

toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
  auto* file = static_cast<MemoryFile*>(handle);
  toff_t base = 0;
  if (whence == SEEK_CUR) base = file->position;
  if (whence == SEEK_END) base = file->data.size();
  file->position = base + offset;
  return file->position;
}

int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t handle) { return static_cast<MemoryFile*>(handle)->data.size(); }
int MapProc(thandle_t, void**, toff_t*) { return 0; }
void UnmapProc(thandle_t, void*, toff_t) {}

int Problem(TIFF*, void* user, const char*, const char* format, va_list arguments) {
  auto* file = static_cast<MemoryFile*>(user);
  if (file->firstProblem.empty()) {
    char text[256];
    std::vsnprintf(text, sizeof text, format, arguments);
    file->firstProblem = text[0] != 0 ? text : "TIFF problem";
  }
  return 1;  // handled: nothing goes to the process-wide handlers
}

TIFF* OpenMemory(MemoryFile& file, const char* mode) {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetErrorHandlerExtR(options, Problem, &file);
  TIFFOpenOptionsSetWarningHandlerExtR(options, Problem, &file);
  TIFF* tiff = TIFFClientOpenExt("page image", mode, &file, ReadProc, WriteProc, SeekProc,
                                 CloseProc, SizeProc, MapProc, UnmapProc, options);
  TIFFOpenOptionsFree(options);
  return tiff;
}

void SetCommonFields(TIFF* tiff, std::uint32_t width, std::uint32_t height, Resolution resolution) {
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  TIFFSetField(tiff, TIFFTAG_XRESOLUTION, float(resolution.x));
  TIFFSetField(tiff, TIFFTAG_YRESOLUTION, float(resolution.y));
}

// Reads every row of the TIFF; false with the first problem.
bool DecodesWhole(const std::string& bytes, std::string& reason) {
  MemoryFile file;
  file.data = bytes;
  TIFF* tiff = OpenMemory(file, "rm");
  if (tiff == nullptr) {
    reason = file.firstProblem.empty() ? "unreadable TIFF" : file.firstProblem;
    return false;
  }
  std::uint32_t height = 0;
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(TIFFScanlineSize64(tiff)) + 1);
  bool whole = true;
  for (std::uint32_t y = 0; y < height && whole; ++y)
    whole = TIFFReadScanline(tiff, row.data(), y, 0) == 1 && file.firstProblem.empty();
  TIFFClose(tiff);
  if (whole && file.firstProblem.empty()) return true;
  reason = file.firstProblem.empty() ? "the image data ends early" : file.firstProblem;
  return false;
}

struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX] = {};
};

void JpegFails(j_common_ptr info) {
  auto* errors = reinterpret_cast<JpegErrors*>(info->err);
  info->err->format_message(info, errors->message);
  std::longjmp(errors->jump, 1);
}

void JpegMessage(j_common_ptr info, int level) {
  auto* errors = reinterpret_cast<JpegErrors*>(info->err);
  // Warnings (level -1) mean damaged data: they count, and the first is kept.
  if (level < 0) {
    if (errors->manager.num_warnings++ == 0) info->err->format_message(info, errors->message);
  }
}

}  // namespace

std::size_t PixelImage::rowBytes() const {
  switch (kind) {
    case kBilevel: return (static_cast<std::size_t>(width) + 7) / 8;
    case kGray: return width;
    case kRgb: return static_cast<std::size_t>(width) * 3;
  }
  return 0;
}

bool WrapFaxAsTiff(const std::string& fax, std::uint32_t width, std::uint32_t height,
                   const FaxParameters& parameters, Resolution resolution, std::string& bytes,
                   std::string& reason) {
  if (fax.empty()) {
    reason = "the fax stream holds no data";
    return false;
  }
  MemoryFile file;
  TIFF* tiff = OpenMemory(file, "w");
  if (tiff == nullptr) {
    reason = "cannot make a TIFF file";
    return false;
  }
  SetCommonFields(tiff, width, height, resolution);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
  if (parameters.k < 0) {
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
  } else {
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX3);
    TIFFSetField(tiff, TIFFTAG_GROUP3OPTIONS,
                 (parameters.k > 0 ? GROUP3OPT_2DENCODING : 0) |
                     (parameters.byteAligned ? GROUP3OPT_FILLBITS : 0));
  }
  // A fax reader gives black runs as 1 bits; the PDF shows them black unless BlackIs1 or an
  // inverted decode array (not both) turn them white.
  const bool blackRunsBlack = parameters.blackIs1 == parameters.decodeInverted;
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC,
               blackRunsBlack ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK);
  const bool written =
      TIFFWriteRawStrip(tiff, 0, const_cast<char*>(fax.data()), static_cast<tmsize_t>(fax.size())) ==
          static_cast<tmsize_t>(fax.size()) &&
      TIFFWriteDirectory(tiff) == 1;
  TIFFClose(tiff);
  if (!written) {
    reason = file.firstProblem.empty() ? "cannot write the TIFF file" : file.firstProblem;
    return false;
  }
  if (!DecodesWhole(file.data, reason)) return false;
  bytes = std::move(file.data);
  return true;
}

bool CheckJpeg(const std::string& jpeg, std::string& reason) {
  jpeg_decompress_struct info{};
  JpegErrors errors;
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = JpegFails;
  errors.manager.emit_message = JpegMessage;
  if (setjmp(errors.jump) != 0) {
    jpeg_destroy_decompress(&info);
    reason = errors.message;
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(jpeg.data()),
               static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&info, TRUE);
  jpeg_start_decompress(&info);
  // The row comes from the decoder's own pool: a jump out of it leaves nothing to free.
  JSAMPARRAY rows = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                              info.output_width * info.output_components, 1);
  while (info.output_scanline < info.output_height && errors.manager.num_warnings == 0)
    jpeg_read_scanlines(&info, rows, 1);
  const bool clean = errors.manager.num_warnings == 0;
  if (clean) jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  if (!clean) reason = errors.message;
  return clean;
}

bool EncodePixelsAsTiff(const PixelImage& image, Resolution resolution, std::string& bytes,
                        std::string& reason) {
  MemoryFile file;
  TIFF* tiff = OpenMemory(file, "w");
  if (tiff == nullptr) {
    reason = "cannot make a TIFF file";
    return false;
  }
  SetCommonFields(tiff, image.width, image.height, resolution);
  if (image.kind == PixelImage::kBilevel) {
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  } else {
    const bool rgb = image.kind == PixelImage::kRgb;
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, rgb ? 3 : 1);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, rgb ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
  }
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
  const std::size_t rowBytes = image.rowBytes();
  std::vector<std::uint8_t> row(rowBytes);
  bool written = true;
  for (std::uint32_t y = 0; y < image.height && written; ++y) {
    std::memcpy(row.data(), image.pixels.data() + y * rowBytes, rowBytes);
    written = TIFFWriteScanline(tiff, row.data(), y, 0) == 1;
  }
  written = written && TIFFWriteDirectory(tiff) == 1;
  TIFFClose(tiff);
  if (!written) {
    reason = file.firstProblem.empty() ? "cannot write the TIFF file" : file.firstProblem;
    return false;
  }
  bytes = std::move(file.data);
  return true;
}

}  // namespace pdfimages
