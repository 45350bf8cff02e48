// JPEG through libjpeg. Grey files take a grey palette; colour files become 32-bit colour
// words. Any warning of the decoder (a truncated or damaged file) fails the read.
#include <cstdio>
// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <vector>

#include "platform/imaging/codecs.h"

namespace Ztil {
namespace {

constexpr int kJpegMaxSide = 65500;

// The manager must stay the first member: libjpeg hands back only a pointer to it, and the
// handlers cast that pointer to the whole struct to reach the jump point and the text.
struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char text[JMSG_LENGTH_MAX] = "";
};

// libjpeg calls this for fatal errors and does not expect it to return. The jump lands in the
// setjmp of the step function that last set one, skipping destructors on the way, so that function
// must still be running.
void JpegFail(j_common_ptr info) {
  auto* errors = reinterpret_cast<JpegErrors*>(info->err);
  (*info->err->format_message)(info, errors->text);
  std::longjmp(errors->jump, 1);
}

// Keeps the first message only, though a later fatal error still overwrites it through JpegFail.
// Nothing goes to stderr, as it would with libjpeg's default handler.
void JpegMessage(j_common_ptr info) {
  auto* errors = reinterpret_cast<JpegErrors*>(info->err);
  if (errors->text[0] == 0) (*info->err->format_message)(info, errors->text);
}

void UseErrors(JpegErrors& errors) {
  jpeg_std_error(&errors.manager);
  errors.manager.error_exit = JpegFail;
  errors.manager.output_message = JpegMessage;
}

struct Header {
  JDIMENSION width = 0, height = 0;
  bool grey = false;
  int densityUnit = 0;
  UINT16 xDensity = 0, yDensity = 0;
};

// Runs the header part of a read under its own jump point. The model and the image are created
// after it returns, because a jump across live C++ objects would skip their destructors.
bool ReadHeader(jpeg_decompress_struct& info, JpegErrors& errors, std::FILE* file, Header& header) {
  if (setjmp(errors.jump)) return false;
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file);
  jpeg_read_header(&info, TRUE);
  header.width = info.image_width;
  header.height = info.image_height;
  header.grey = info.jpeg_color_space == JCS_GRAYSCALE;
  // The density fields mean something only when a JFIF marker was seen; a unit of 0 makes readFile
  // leave the density out.
  header.densityUnit = info.saw_JFIF_marker ? info.density_unit : 0;
  header.xDensity = info.X_density;
  header.yDensity = info.Y_density;
  // The output format must be chosen before jpeg_start_decompress. Grey gives one byte a pixel, an
  // index into the grey palette; colour gives four, with the fourth set to 255.
  info.out_color_space = header.grey ? JCS_GRAYSCALE : JCS_EXT_RGBA;
  return true;
}

bool ReadRows(jpeg_decompress_struct& info, JpegErrors& errors, Image& image) {
  // The jump point of ReadHeader ended with its return, so a new one is set before the next
  // libjpeg call.
  if (setjmp(errors.jump)) return false;
  jpeg_start_decompress(&info);
  while (info.output_scanline < info.output_height) {
    // Decodes straight into the image. The row must hold a full line of one-byte or four-byte
    // pixels, which is why readFile picks the model by the same grey flag as the output format.
    JSAMPROW row = image.row(int32_t(info.output_scanline));
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  return true;
}

// The buffers are passed in by writeFile rather than made here, so a jump back to the setjmp skips
// no destructor that would free them. Exceptions of the row provider pass through to writeFile.
bool WriteRows(jpeg_compress_struct& info, JpegErrors& errors, std::FILE* file, const Size& size,
               const DataModel& model, RowProviderInterface& rows, int quality,
               const FormatCodecDensity* density, DataBuffer& buffer, std::vector<JSAMPLE>& rgb) {
  if (setjmp(errors.jump)) return false;
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file);
  info.image_width = JDIMENSION(size.width);
  info.image_height = JDIMENSION(size.height);
  const bool palette = model.dataModelType() == DataModel::kRgbPalette;
  // Whatever is not a palette image is read as four-byte pixels with the fourth byte ignored, so
  // bitonal images must be kept out with canWrite beforehand.
  info.input_components = palette ? 3 : 4;
  info.in_color_space = palette ? JCS_RGB : JCS_EXT_RGBX;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  if (density && density->unit() != FormatCodecDensity::kNoUnit) {
    info.density_unit = density->unit() == FormatCodecDensity::kInch ? 1 : 2;
    // Adding 0.5 before the cut to an integer rounds: 299.7 becomes 300.2 and is stored as 300.
    // The cap keeps the value within the 16-bit field.
    info.X_density = UINT16(std::min(65535.0, density->xDensity() + 0.5));
    info.Y_density = UINT16(std::min(65535.0, density->yDensity() + 0.5));
  }
  jpeg_start_compress(&info, TRUE);
  const auto* entries = palette ? &static_cast<const RgbPaletteModel&>(model).entries() : nullptr;
  while (info.next_scanline < info.image_height) {
    rows.getNextRow(buffer);
    JSAMPROW row = buffer.dataPtr();
    if (entries) {
      for (int32_t x = 0; x < size.width; ++x) {
        std::size_t index = buffer.dataPtr()[x];
        // An index past the palette's end becomes black: with 16 entries, byte 20 gives 0, 0, 0.
        RgbColor c = index < entries->size() ? (*entries)[index] : RgbColor(0, 0, 0);
        rgb[3 * x] = c.red;
        rgb[3 * x + 1] = c.green;
        rgb[3 * x + 2] = c.blue;
      }
      row = rgb.data();
    }
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  return true;
}

class Jpeg : public FormatCodec {
 public:
  const wchar_t* name() const override { return L"JPEG"; }

  bool identify(const std::uint8_t* head, std::size_t length) const override {
    return length >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
  }

  // JPEG holds no bitonal images.
  bool canWrite(const DataModel& model, const Size& size) const override {
    return model.dataModelType() != DataModel::kBitonal && size.width > 0 && size.height > 0 &&
           size.width <= kJpegMaxSide && size.height <= kJpegMaxSide;
  }

  PropertySet writeProperties(const DataModel&) const override {
    PropertySet properties;
    properties.add(std::make_unique<FormatCodecIntProperty>(kPropertyCompression, 1, 100, 75, true));
    properties.add(std::make_unique<FormatCodecDensity>());
    return properties;
  }

  std::unique_ptr<Image> readFile(const std::string& path, PropertySet& properties) const override {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) throw ZTILException("JPEG: cannot open the file");
    jpeg_decompress_struct info{};
    JpegErrors errors;
    UseErrors(errors);
    info.err = &errors.manager;
    Header header;
    std::unique_ptr<Image> image;
    // Stays empty on success. Failures are gathered here rather than thrown at once, so that the
    // one cleanup below runs for them too.
    std::string failure;
    if (!ReadHeader(info, errors, file, header)) {
      failure = errors.text;
    } else if (header.width == 0 || header.height == 0 || header.width > kMaxImageSide ||
               header.height > kMaxImageSide) {
      failure = "the image size is out of bounds";
    } else {
      std::unique_ptr<DataModel> model;
      if (header.grey) model = std::make_unique<RgbPaletteModel>(RgbPaletteModel::GreyRamp());
      else model = std::make_unique<RgbModel>();
      image = std::make_unique<Image>(Size(int32_t(header.width), int32_t(header.height)), *model,
                                      ImagePixel(model->pixelType()));
      if (!image->isValid()) failure = "the image is too large";
      else if (!ReadRows(info, errors, *image)) failure = errors.text;
      else if (errors.manager.num_warnings > 0) failure = errors.text;
    }
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    if (!failure.empty()) throw ZTILException("JPEG: " + failure);
    properties.add(std::make_unique<FormatCodecIntProperty>(kPropertyCompression, 1, 100, 75, false));
    if (header.densityUnit == 1 || header.densityUnit == 2) {
      auto density = std::make_unique<FormatCodecDensity>();
      if (density->setDensity(header.xDensity, header.yDensity,
                              header.densityUnit == 1 ? FormatCodecDensity::kInch
                                                      : FormatCodecDensity::kCentimeter))
        properties.add(std::move(density));
    }
    return image;
  }

  void writeFile(const std::string& path, RowProviderInterface& rows,
                 const PropertySet& properties) const override {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) throw ZTILException("JPEG: cannot open the file for writing");
    jpeg_compress_struct info{};
    JpegErrors errors;
    UseErrors(errors);
    info.err = &errors.manager;
    const auto* quality = properties.get<FormatCodecIntProperty>(kPropertyCompression);
    DataBuffer buffer(std::size_t(rows.bytesPerRow()));
    std::vector<JSAMPLE> rgb(std::size_t(rows.size().width) * 3);
    bool written = false;
    // The row provider may throw between libjpeg calls; the compressor and the file are released
    // before the exception goes on.
    try {
      written = WriteRows(info, errors, file, rows.size(), rows.dataModel(), rows,
                          quality ? quality->getValue() : 75,
                          properties.get<FormatCodecDensity>(kPropertyDensity), buffer, rgb);
    } catch (...) {
      jpeg_destroy_compress(&info);
      std::fclose(file);
      throw;
    }
    jpeg_destroy_compress(&info);
    bool closed = std::fclose(file) == 0;
    if (!written || !closed) throw ZTILException(std::string("JPEG: cannot write the file: ") + errors.text);
  }
};

}  // namespace

const FormatCodec& JpegCodec() {
  static const Jpeg codec;
  return codec;
}

}  // namespace Ztil
