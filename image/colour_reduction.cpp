/*
 * Reduces an image in two passes over its rows. ColorReduction first feeds every pixel to the
 * quantizer, then opens a second provider whose rows are rewritten with the colours the quantizer
 * returned. The context carries the pixel accessors, both palettes and the image to the filters,
 * so it must be filled before a filter is built. The host's paste then pulls rows through the
 * filter's getNextRow. A target above 2 is pasted over the image itself, a smaller one into a new
 * bitonal image whose pixels then replace the old ones.
 */
#include "image/colour_reduction.h"

#include <algorithm>
#include <memory>
#include <new>

#include "frame/main_prompts.h"
#include "frame/prompt_tables.h"
#include "image/colour_validity.h"
#include "image/image_files.h"
#include "platform/host/database/raster_image.h"
#include "platform/host/editor/command_line.h"
#include "platform/host/editor/progress_meter.h"

namespace {

// The weights add up to 100, so the result stays in the range of the channels: pure green 255
// gives 150, pure blue 28.
int Luminance(const QuantizerColor& colour) {
  return (colour.green * 59 + colour.blue * 11 + colour.red * 30) / 100;
}

// Restores the status bar however the pass ends.
class ProgressMeter {
 public:
  // ColorReduction calls start() again for the second pass, having restored the status bar after
  // the first.
  ProgressMeter() { start(); }
  ~ProgressMeter() { zcedRestoreStatusBar(); }
  void start() { zcedSetStatusBarProgressMeter(PromptText(prompt::kReducingColours), 0, 50); }
};

struct DeleteProvider {
  void operator()(Ztil::RowProviderInterface* provider) const { delete provider; }
};
using ProviderPtr = std::unique_ptr<Ztil::RowProviderInterface, DeleteProvider>;

// The bits a row accessor of the depth reads per pixel: one, a byte, or a colour word.
int AccessorBits(int depth) { return depth == 1 || depth == 8 ? depth : 32; }

// The accessor reads the definition's colour depth from rows the image delivers; a depth that
// would read beyond the image's rows is refused.
bool RowsHoldDepth(const Ztil::RowProviderInterface& provider, int depth) {
  // A depth of 24 is measured as 32 bits, so a row of 100 pixels needs 400 bytes and a provider
  // that delivers 300 is refused.
  return Ztil::RowBytes(AccessorBits(depth), provider.size().width) <= provider.bytesPerRow();
}

bool ReduceToBitonal(ColorReductionContext& context, ProviderPtr& source) {
  try {
    context.writer = RowPixelAccessor(1, false);
    // Entry 0 is taken when both are equally dark.
    context.darkIndex = Luminance(context.palette[1]) < Luminance(context.palette[0]) ? 1 : 0;
    const Ztil::Size size = context.image->size();
    Ztil::Image* blankImage = nullptr;
    if (!IsmCreateBitonalImage(blankImage, size.width, size.height)) return false;
    std::unique_ptr<Ztil::Image> bitonal(blankImage);
    ProviderPtr blank(bitonal->read(size, Ztil::Offset(0, 0)));
    if (!IsmCheckRowProvider(blank.get(), L" Reduce2Bitonal")) return false;
    // A borrowed pointer: the filter pulls the source rows through it while the paste runs, so the
    // provider must live until the paste is over.
    context.source = source.get();
    auto filter = std::make_unique<CGABitonalFilter>(blank.get(), context);
    if (!IsmCheckRowProvider(filter.get(), L" Reduce2Bitonal")) return false;
    bitonal->paste(*filter, Ztil::Offset(0, 0));
    context.source = nullptr;
    // The provider was opened on the image whose pixels are replaced next, so it is released
    // first.
    source.reset();
    IsmReplaceImagePixels(*context.image, *bitonal);
    return true;
  } catch (const Ztil::ZTILException& error) {
    zcutPrintf(L"\n\n %hs\n", error.getMessage());
  } catch (const QuantizerOutOfMemory&) {
    // Rethrown ahead of the catch-all below, which would turn a lack of memory into a plain
    // message and a false result.
    throw;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    zcutPrintf(L"\n Unknown error in ColorReduction while processing bitonal image\n");
  }
  // Reached after a caught exception. The provider is destroyed when ColorReduction returns, so
  // the context must not keep pointing at it.
  context.source = nullptr;
  return false;
}

bool ReduceInPlace(ColorReductionContext& context, ProviderPtr& source, bool paletteImage) {
  // The nothrow form gives null when memory is short, which ends in a message and false here
  // instead of std::bad_alloc.
  std::unique_ptr<CGAReductionFilter> filter(new (std::nothrow)
                                                 CGAReductionFilter(source.get(), context));
  if (!filter) {
    zcutPrintf(L"\n ColorReduction - Cannot reduce image\n");
    return false;
  }
  if (!filter->isValid()) {
    zcutPrintf(L"\n ColorReduction - Cannot paste updated image\n");
    return false;
  }
  context.image->paste(*filter, Ztil::Offset(0, 0));
  // Only once the pixels hold the new indices may the palette change: the old pixels would
  // otherwise show the new colours.
  if (paletteImage) {
    // An image without an RGB palette model keeps its data model, and the reduction still counts
    // as done.
    const auto* model = dynamic_cast<const Ztil::RgbPaletteModel*>(context.image->dataModel());
    if (model != nullptr) {
      // The image hands out its model as const, so a copy is changed and set back. Entries from
      // paletteCount on keep their old colours, and no pixel written by the filter refers to them.
      Ztil::RgbPaletteModel reduced(*model);
      for (int i = 0; i < context.paletteCount; ++i) {
        const QuantizerColor& c = context.palette[std::size_t(i)];
        const Ztil::RgbColor colour(c.red, c.green, c.blue, c.alpha);
        reduced.setEntries(i, 1, &colour);
      }
      context.image->setDataModel(reduced);
    }
  }
  return true;
}

}  // namespace

ReductionRowFilter::ReductionRowFilter(Ztil::RowProviderInterface* input,
                                       ColorReductionContext& context)
    : width_(input->size().width),
      rowsRemaining_(input->size().height),
      rowCount_(input->size().height),
      context_(context) {
  connectInput(input);
}

// The source palette is copied into the filter, where getNextRow looks up the old indices while
// the new ones are being written.
CGAReductionFilter::CGAReductionFilter(Ztil::RowProviderInterface* source,
                                       ColorReductionContext& context)
    : ReductionRowFilter(source, context) {
  const Ztil::Size size = source->size();
  const auto* paletteModel = dynamic_cast<const Ztil::RgbPaletteModel*>(&source->dataModel());
  if (paletteModel != nullptr) {
    std::copy(std::begin(context.sourcePalette), std::end(context.sourcePalette), palette_);
    init(size, *paletteModel);
  } else {
    init(size);
  }
}

// Works in the caller's buffer: the input fills it with source pixels, and each is read before its
// own place is overwritten, so no second row is needed.
void CGAReductionFilter::getNextRow(Ztil::DataBuffer& row) {
  if (rowsRemaining_ <= 0) return;
  input()->getNextRow(row);
  const std::int32_t rowIndex = rowCount_ - rowsRemaining_;
  std::uint8_t* pixels = row.dataPtr();
  const ColorReductionContext& c = context_;
  for (std::int32_t x = 0; x < width_; ++x) {
    Ztil::RgbColor colour = ColourOfWord(c.reader.getColor(pixels, x, palette_));
    // This also changes colour to the palette entry but leaves its alpha, so a row without a
    // palette keeps each pixel's own alpha.
    const int index = NearestPaletteColor(colour, c.palette.data(), c.paletteCount);
    c.writer.put(pixels, x, c.writer.hasPalette() ? std::uint32_t(index) : ColourWord(colour));
  }
  // True on the first row and every eighth after it: with 20 rows, at 20, 12 and 4 remaining,
  // which are rows 0, 8 and 16.
  if (rowCount_ % 8 == rowsRemaining_ % 8)
    zcedSetStatusBarProgressMeterPos(int(c.progressStep * rowIndex));
  --rowsRemaining_;
}

CGABitonalFilter::CGABitonalFilter(Ztil::RowProviderInterface* blank,
                                   ColorReductionContext& context)
    : ReductionRowFilter(blank, context) {
  init(blank->size());
}

// Each call takes one row from the blank image and one from the source, so both providers must
// start at the same row and stay in step.
void CGABitonalFilter::getNextRow(Ztil::DataBuffer& row) {
  if (rowsRemaining_ <= 0) return;
  input()->getNextRow(row);
  ColorReductionContext& c = context_;
  c.source->getNextRow(c.rowBuffer);
  const std::uint8_t* source = c.rowBuffer.dataPtr();
  std::uint8_t* target = row.dataPtr();
  for (std::int32_t x = 0; x < width_; ++x) {
    Ztil::RgbColor colour = ColourOfWord(c.reader.getColor(source, x, c.sourcePalette));
    // Only the dark pixels are written; the others keep the value the blank row came with.
    if (NearestPaletteColor(colour, c.palette.data(), c.paletteCount) == c.darkIndex)
      c.writer.put(target, x, BlackWord());
  }
  --rowsRemaining_;
}

// The image is left as it was until the second pass, since the first only reads.
bool ColorReduction(ColorReductionContext& context) {
  try {
    context.bitonal = context.targetCount <= 2;
    Ztil::Image& image = *context.image;
    const Ztil::Size size = image.size();
    ProviderPtr provider(image.read(size, Ztil::Offset(0, 0)));
    if (!IsmCheckRowProvider(provider.get(), L" ColorReduction")) return false;
    const int depth = context.definition->colorDepth();
    if (!RowsHoldDepth(*provider, depth)) {
      zcutPrintf(L"\n ColorReduction - Cannot reduce image\n");
      return false;
    }

    CQuantizer quantizer(context.targetCount, 8);
    // Each pass fills the meter's whole range of 50: at a height of 200 a row counts 0.25, so row
    // 100 stands at 25.
    context.progressStep = 50.0 / size.height;
    ProgressMeter meter;

    const bool paletteImage = context.definition->organization() == 1;
    // Cleared first, so that entries beyond a shorter palette hold a defined colour instead of one
    // from an earlier use of the context.
    std::fill(std::begin(context.sourcePalette), std::end(context.sourcePalette), Ztil::RgbColor());
    if (paletteImage) {
      if (const auto* model = dynamic_cast<const Ztil::RgbPaletteModel*>(image.dataModel()))
        model->getEntries(0, std::min(model->numEntries(), 256), context.sourcePalette);
    }
    context.reader = RowPixelAccessor(depth, paletteImage);
    // Pixels go back in the layout they were read in; ReduceToBitonal replaces the writer by a
    // 1-bit one.
    context.writer = context.reader;

    Ztil::DataBuffer row(std::size_t(provider->bytesPerRow()));
    for (std::int32_t y = 0; y < size.height; ++y) {
      provider->getNextRow(row);
      for (std::int32_t x = 0; x < size.width; ++x) {
        const Ztil::RgbColor colour =
            ColourOfWord(context.reader.getColor(row.dataPtr(), x, context.sourcePalette));
        quantizer.AddColor(colour.red, colour.green, colour.blue, colour.alpha);
      }
      if (y % 5 == 0) zcedSetStatusBarProgressMeterPos(int(context.progressStep * y));
    }
    zcedRestoreStatusBar();
    provider.reset();

    // The first provider has delivered all its rows, so the second pass needs a new one that
    // starts at the top.
    provider.reset(image.read(size, Ztil::Offset(0, 0)));
    if (!IsmCheckRowProvider(provider.get(), L" ColorReduction")) return false;
    // Room for the table and for the two entries a bitonal result compares, zero when the
    // quantizer made fewer.
    context.palette.assign(std::max<std::size_t>(std::max(context.targetCount, 16), 2),
                           QuantizerColor{});
    // The count can be below the target, and the filters search only this many entries.
    context.paletteCount = std::int32_t(quantizer.GetColorTable(context.palette.data()));
    meter.start();

    if (context.bitonal) return ReduceToBitonal(context, provider);
    return ReduceInPlace(context, provider, paletteImage);
  } catch (const Ztil::ZTILException& error) {
    // Only host imaging exceptions end here. Others pass to the caller, and the meter's destructor
    // still restores the status bar.
    zcutPrintf(L"\n\n ColorReduction : %hs\n", error.getMessage());
    return false;
  }
}
