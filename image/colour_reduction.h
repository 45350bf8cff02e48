// Colour reduction of a host image in place: the octree quantizer finds the colours to keep,
// then the image is rewritten row by row through an image filter that the host pastes over it.
// A target of at most 2 colours makes a new bitonal image instead, black where the pixel is
// nearest to the darker of the two reduced colours.
#pragma once

#include <cstdint>
#include <vector>

#include "image/colour_nearest.h"
#include "image/colour_row_pixels.h"
#include "image/octree_quantizer.h"
#include "platform/imaging/ztil.h"

class ZcDbRasterImageDef;

// Everything one reduction shares with its filters.
struct ColorReductionContext {
  ZcDbRasterImageDef* definition = nullptr;  // open for write
  Ztil::Image* image = nullptr;              // the definition's image, open
  RowPixelAccessor reader{32, false};
  RowPixelAccessor writer{32, false};
  double progressStep = 0;
  // The quantizer's colours and how many it made.
  std::vector<QuantizerColor> palette;
  std::int32_t paletteCount = 0;
  // The reduced colour that becomes black in a bitonal result.
  std::int32_t darkIndex = 0;
  bool bitonal = false;
  std::int32_t targetCount = 0;
  // For the bitonal filter: the source rows and the colours of a palette source.
  Ztil::DataBuffer rowBuffer;
  Ztil::RowProviderInterface* source = nullptr;
  Ztil::RgbColor sourcePalette[256];
};

// The rows of a reduction as the host pulls them: exactly as many as its input has.
class ReductionRowFilter : public Ztil::ImageFilter {
 public:
  std::int32_t rowsRemaining() const override { return rowsRemaining_; }

 protected:
  ReductionRowFilter(Ztil::RowProviderInterface* input, ColorReductionContext& context);

  std::int32_t width_;
  std::int32_t rowsRemaining_;
  std::int32_t rowCount_;
  ColorReductionContext& context_;
};

// Replaces every pixel of its input's rows by the nearest reduced colour: a palette row gets
// the index of that colour, any other row the colour itself.
class CGAReductionFilter : public ReductionRowFilter {
 public:
  CGAReductionFilter(Ztil::RowProviderInterface* source, ColorReductionContext& context);
  void getNextRow(Ztil::DataBuffer& row) override;

 private:
  Ztil::RgbColor palette_[256];
};

// Takes blank bitonal rows from its input and sets the pixels whose source colour (read from
// the context's source provider) is nearest to the dark reduced colour.
class CGABitonalFilter : public ReductionRowFilter {
 public:
  CGABitonalFilter(Ztil::RowProviderInterface* blank, ColorReductionContext& context);
  void getNextRow(Ztil::DataBuffer& row) override;
};

// Reduces the context's image (definition, image and target count filled). False after a
// message when it could not; QuantizerOutOfMemory and std::bad_alloc go to the caller.
bool ColorReduction(ColorReductionContext& context);
