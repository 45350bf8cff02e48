// PNG through libpng. One-bit grey files are bitonal (0 is black in PNG, so the bits are
// inverted), palette files keep their palette with its transparency, other grey files take a grey
// palette, and everything else becomes 32-bit colour words.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/imaging/codecs.h"

namespace Ztil {
namespace {

struct PngMessages {
  char text[256] = "";
};

// libpng requires that an error handler not return, so this keeps the message, cut to 255
// characters, and jumps to the setjmp of the function then calling libpng.
void PngError(png_structp png, png_const_charp message) {
  auto* messages = static_cast<PngMessages*>(png_get_error_ptr(png));
  std::snprintf(messages->text, sizeof messages->text, "%s", message);
  png_longjmp(png, 1);
}

// Warnings are dropped, so a file with a flaw libpng can get past still reads, where the JPEG
// codec would fail.
void PngWarning(png_structp, png_const_charp) {}

// How a file's pixels become the image's.
enum class PngKind { kBitonal, kPalette, kGrey, kColour };

// Lives in readFile's frame, outside the functions that set jump points, so the handles can still
// be destroyed after a jump.
struct ReadState {
  std::FILE* file = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  PngMessages messages;
};

// The libpng calls between two points where it may jump back; only plain data lives here.
bool ReadHeader(ReadState& state, png_uint_32& width, png_uint_32& height, PngKind& kind,
                std::vector<RgbColor>& palette, png_size_t& rowBytes, PropertySet* density) {
  if (setjmp(png_jmpbuf(state.png))) return false;
  png_init_io(state.png, state.file);
  // Larger sides make png_read_info fail, which is why readFile does not test them again.
  png_set_user_limits(state.png, png_uint_32(kMaxImageSide), png_uint_32(kMaxImageSide));
  // Caps the memory one chunk may claim at 16 MiB.
  png_set_chunk_malloc_max(state.png, 16 << 20);
  png_read_info(state.png, state.info);
  width = png_get_image_width(state.png, state.info);
  height = png_get_image_height(state.png, state.info);
  const int depth = png_get_bit_depth(state.png, state.info);
  const int type = png_get_color_type(state.png, state.info);
  // Transparency decides as well as depth: a one-bit grey file with a tRNS chunk falls through to
  // the colour branch, where the transparency can become an alpha byte.
  if (type == PNG_COLOR_TYPE_GRAY && depth == 1 && !png_get_valid(state.png, state.info, PNG_INFO_tRNS)) {
    kind = PngKind::kBitonal;
  } else if (type == PNG_COLOR_TYPE_PALETTE) {
    kind = PngKind::kPalette;
    png_colorp colours = nullptr;
    int count = 0;
    png_get_PLTE(state.png, state.info, &colours, &count);
    png_bytep alpha = nullptr;
    int alphas = 0;
    if (png_get_valid(state.png, state.info, PNG_INFO_tRNS))
      png_get_tRNS(state.png, state.info, &alpha, &alphas, nullptr);
    // tRNS may list fewer entries than PLTE; the rest are opaque. With 16 colours and 3 alphas,
    // entries 3 to 15 get 255.
    for (int i = 0; i < count; ++i)
      palette.emplace_back(colours[i].red, colours[i].green, colours[i].blue,
                           i < alphas ? alpha[i] : 255);
    // Unpacks indexes of 1, 2 or 4 bits to a byte each, as the palette image's rows need: a byte
    // 0x1B of 2-bit indexes becomes 0, 1, 2, 3.
    png_set_packing(state.png);
  } else if (type == PNG_COLOR_TYPE_GRAY && !png_get_valid(state.png, state.info, PNG_INFO_tRNS)) {
    kind = PngKind::kGrey;
    // Scales the value to the full range of a byte instead of only widening it: a 2-bit 2 becomes
    // 170.
    png_set_expand_gray_1_2_4_to_8(state.png);
    png_set_strip_16(state.png);
  } else {
    kind = PngKind::kColour;
    // Together these calls bring the remaining layouts to four bytes a pixel: grey is tripled,
    // 16-bit samples keep their high byte, a tRNS colour becomes alpha, and the filler adds 255
    // only where there is no alpha yet.
    png_set_expand(state.png);
    png_set_strip_16(state.png);
    png_set_gray_to_rgb(state.png);
    png_set_filler(state.png, 0xFF, PNG_FILLER_AFTER);
  }
  png_set_interlace_handling(state.png);
  // Must follow the transformations above, as the row size read next has to describe the rows
  // after them.
  png_read_update_info(state.png, state.info);
  rowBytes = png_get_rowbytes(state.png, state.info);
  png_uint_32 x = 0, y = 0;
  int unit = 0;
  // pHYs counts pixels per metre and an inch is 0.0254 metres, so 11811 gives 299.9994 per inch.
  // The property is made where no later libpng call can jump past its destructor.
  if (density && png_get_pHYs(state.png, state.info, &x, &y, &unit) && unit == PNG_RESOLUTION_METER) {
    auto property = std::make_unique<FormatCodecDensity>();
    if (property->setDensity(x * 0.0254, y * 0.0254, FormatCodecDensity::kInch))
      density->add(std::move(property));
  }
  return true;
}

// png_read_image makes the interlace passes itself, which needs the rows of the whole image at
// once. Reading on to the end chunk makes a file cut off after its pixels fail as well.
bool ReadRows(ReadState& state, png_bytepp rows) {
  if (setjmp(png_jmpbuf(state.png))) return false;
  png_read_image(state.png, rows);
  png_read_end(state.png, nullptr);
  return true;
}

class Png : public FormatCodec {
 public:
  const wchar_t* name() const override { return L"PNG"; }

  bool identify(const std::uint8_t* head, std::size_t length) const override {
    return length >= 8 && png_sig_cmp(head, 0, 8) == 0;
  }

  bool canWrite(const DataModel&, const Size& size) const override {
    return size.width > 0 && size.height > 0 && size.width <= kMaxImageSide &&
           size.height <= kMaxImageSide;
  }

  PropertySet writeProperties(const DataModel&) const override {
    PropertySet properties;
    properties.add(std::make_unique<PngCompression>(
        std::vector<int>{PngCompression::kStored, PngCompression::kDefault, PngCompression::kBest},
        PngCompression::kDefault, false));
    properties.add(std::make_unique<FormatCodecDensity>());
    return properties;
  }

  std::unique_ptr<Image> readFile(const std::string& path, PropertySet& properties) const override {
    ReadState state;
    state.file = std::fopen(path.c_str(), "rb");
    if (!state.file) throw ZTILException("PNG: cannot open the file");
    state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state.messages, PngError, PngWarning);
    if (state.png) state.info = png_create_info_struct(state.png);
    std::unique_ptr<Image> image;
    std::string failure;
    png_uint_32 width = 0, height = 0;
    PngKind kind = PngKind::kColour;
    std::vector<RgbColor> palette;
    png_size_t rowBytes = 0;
    // One test covers both allocations, since info stays null when png could not be made.
    if (!state.info) {
      failure = "out of memory";
    } else if (!ReadHeader(state, width, height, kind, palette, rowBytes, &properties)) {
      failure = state.messages.text;
    } else {
      std::unique_ptr<DataModel> model;
      if (kind == PngKind::kBitonal) model = std::make_unique<BitonalModel>();
      else if (kind == PngKind::kPalette) model = std::make_unique<RgbPaletteModel>(palette);
      else if (kind == PngKind::kGrey) model = std::make_unique<RgbPaletteModel>(RgbPaletteModel::GreyRamp());
      else model = std::make_unique<RgbModel>();
      image = std::make_unique<Image>(Size(int32_t(width), int32_t(height)), *model,
                                      ImagePixel(model->pixelType()));
      // libpng writes rowBytes bytes into each row, so a longer row would run into the next one or
      // past the block; it is refused before any pixel is read.
      if (!image->isValid()) {
        failure = "the image is too large";
      } else if (rowBytes > std::size_t(image->bytesPerRow())) {
        failure = "unexpected row size";
      } else {
        // Pointers into the image, so rows are decoded in place. The vector sits here and not in
        // ReadRows, to keep its destructor out of a jump's way.
        std::vector<png_bytep> rows(height);
        for (png_uint_32 y = 0; y < height; ++y) rows[y] = image->row(int32_t(y));
        if (!ReadRows(state, rows.data())) failure = state.messages.text;
      }
    }
    png_destroy_read_struct(state.png ? &state.png : nullptr, state.info ? &state.info : nullptr, nullptr);
    std::fclose(state.file);
    if (!failure.empty()) throw ZTILException("PNG: " + failure);
    if (kind == PngKind::kBitonal) {
      const std::size_t bytes = (std::size_t(width) + 7) / 8;
      for (png_uint_32 y = 0; y < height; ++y) {
        std::uint8_t* row = image->row(int32_t(y));
        for (std::size_t i = 0; i < bytes; ++i) row[i] = std::uint8_t(~row[i]);
        // Inverting also flipped the unused bits, so they are set to zero. At width 10 two bytes
        // are used, and the mask 0xFF << 6, cut to 0xC0, keeps the first two bits of the second.
        if (width % 8) row[bytes - 1] &= std::uint8_t(0xFF << (8 - width % 8));
      }
    }
    std::vector<int> all{PngCompression::kStored, PngCompression::kDefault, PngCompression::kBest};
    properties.add(std::make_unique<PngCompression>(all, PngCompression::kDefault, false));
    return image;
  }

  void writeFile(const std::string& path, RowProviderInterface& rows,
                 const PropertySet& properties) const override {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) throw ZTILException("PNG: cannot open the file for writing");
    PngMessages messages;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &messages, PngError, PngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool written = false;
    try {
      written = info && WriteAll(png, info, file, rows, properties);
    } catch (...) {
      png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
      std::fclose(file);
      throw;
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    // Closing flushes what is still buffered, so a full disk may show only here.
    bool closed = std::fclose(file) == 0;
    if (!written || !closed)
      throw ZTILException(std::string("PNG: cannot write the file") + (*messages.text ? ": " : "") +
                          messages.text);
  }

 private:
  // What the writer decided before libpng runs; kept in memory that a jump back cannot clobber.
  struct WriteSettings {
    Size size;
    int kind = 0;
    std::vector<png_color> colours;
    // The entries' opacities up to the last one that is not opaque; empty when all are.
    std::vector<png_byte> opacities;
    // A negative level leaves libpng's default compression in place.
    int level = -1;
    const FormatCodecDensity* density = nullptr;
  };

  static bool WriteAll(png_structp png, png_infop info, std::FILE* file, RowProviderInterface& rows,
                       const PropertySet& properties) {
    WriteSettings settings;
    settings.size = rows.size();
    const DataModel& model = rows.dataModel();
    settings.kind = model.dataModelType();
    if (settings.kind == DataModel::kRgbPalette) {
      for (const RgbColor& c : static_cast<const RgbPaletteModel&>(model).entries()) {
        settings.colours.push_back(png_color{c.red, c.green, c.blue});
        // With opacities 0, 128, 255, 255 the loop below keeps 0, 128, and ReadHeader takes the
        // missing ones as 255.
        settings.opacities.push_back(c.alpha);
      }
      while (!settings.opacities.empty() && settings.opacities.back() == 255) settings.opacities.pop_back();
      // PNG demands at least one palette entry, so an empty palette is written with a single black
      // one.
      if (settings.colours.empty()) settings.colours.push_back(png_color{0, 0, 0});
    }
    // zlib levels, indexed by the compression type: 0 stores, 9 packs hardest.
    static const int kLevels[] = {0, 6, 9};
    if (const auto* compression = properties.get<PngCompression>(kPropertyCompression))
      settings.level = kLevels[compression->getCompressionType()];
    settings.density = properties.get<FormatCodecDensity>(kPropertyDensity);
    // Allocated before WriteRows sets its jump point, so both are freed on return from here even
    // after a jump.
    DataBuffer buffer(std::size_t(rows.bytesPerRow()));
    std::vector<std::uint8_t> inverted(std::size_t(rows.bytesPerRow()));
    return WriteRows(png, info, file, rows, settings, buffer, inverted);
  }

  static bool WriteRows(png_structp png, png_infop info, std::FILE* file, RowProviderInterface& rows,
                        const WriteSettings& settings, DataBuffer& buffer,
                        std::vector<std::uint8_t>& inverted) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    const png_uint_32 width = png_uint_32(settings.size.width);
    const png_uint_32 height = png_uint_32(settings.size.height);
    const int depth = settings.kind == DataModel::kBitonal ? 1 : 8;
    const int type = settings.kind == DataModel::kBitonal      ? PNG_COLOR_TYPE_GRAY
                     : settings.kind == DataModel::kRgbPalette ? PNG_COLOR_TYPE_PALETTE
                                                               : PNG_COLOR_TYPE_RGB;
    png_set_IHDR(png, info, width, height, depth, type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!settings.colours.empty())
      png_set_PLTE(png, info, settings.colours.data(), int(settings.colours.size()));
    // A palette's transparency is kept, as the reader takes it.
    if (!settings.opacities.empty())
      png_set_tRNS(png, info, settings.opacities.data(), int(settings.opacities.size()), nullptr);
    if (settings.level >= 0) png_set_compression_level(png, settings.level);
    if (settings.density && settings.density->unit() != FormatCodecDensity::kNoUnit) {
      // 300 per inch is 11811.02 per metre, stored as 11811 after rounding; for centimetres the
      // factor is 100.
      const double perMetre = settings.density->unit() == FormatCodecDensity::kInch ? 1 / 0.0254 : 100.0;
      png_set_pHYs(png, info, png_uint_32(settings.density->xDensity() * perMetre + 0.5),
                   png_uint_32(settings.density->yDensity() * perMetre + 0.5), PNG_RESOLUTION_METER);
    }
    png_write_info(png, info);
    // On writing, this makes libpng skip the fourth byte of each pixel. It has to come after
    // png_write_info, which gives the writer the colour type this call depends on.
    if (settings.kind == DataModel::kRgb) png_set_filler(png, 0, PNG_FILLER_AFTER);
    for (png_uint_32 y = 0; y < height; ++y) {
      rows.getNextRow(buffer);
      // Inverted into a buffer of its own, leaving the provider's row as it was. The padding bytes
      // are flipped too, but libpng takes only as many bytes as the width needs.
      if (settings.kind == DataModel::kBitonal) {
        for (std::size_t i = 0; i < inverted.size(); ++i) inverted[i] = std::uint8_t(~buffer.dataPtr()[i]);
        png_write_row(png, inverted.data());
      } else {
        png_write_row(png, buffer.dataPtr());
      }
    }
    png_write_end(png, info);
    return true;
  }
};

}  // namespace

const FormatCodec& PngCodec() {
  static const Png codec;
  return codec;
}

}  // namespace Ztil
