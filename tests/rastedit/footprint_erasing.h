// What erasing a conversion takes of a page: the entities handed to a conversion footprint, then
// the selection's pixels outside it given back.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "raster/rastedit/conversion_footprint.h"
#include "raster/rastedit/rast_images.h"
#include "tests/support/picture_model.h"

namespace footprint_erasing {

// One entity of the runs' kinds (1 a line, 2 an arc, 4 a filled triangle), its numbers in pixels.
struct Drawn {
  int kind;
  std::vector<double> numbers;
};

// The pixels erasing takes of `page` for the entities; with `drawRepeatedRays` the footprint
// draws every ray's pixels (its plain form).
inline BitPicture Taken(const BitPicture& page, const std::vector<Drawn>& entities,
                        bool drawRepeatedRays = false) {
  TPicture* selection = MakePicture(page);
  TPicture* work = rastAllocRegisterImage(selection);
  BitPicture taken;
  {
    ConversionFootprint footprint(selection);
    if (drawRepeatedRays) footprint.DrawRepeatedRays();
    for (const Drawn& d : entities) {
      std::vector<std::int32_t> words;
      for (const double n : d.numbers) words.push_back(std::int32_t(n * 1024));
      footprint.Draw(d.kind, words.data());
    }
    EXPECT_EQ(footprint.ReturnUnaccounted(selection, work), 1);
    taken = ReadPixels(selection);
  }
  rastFreeImage(work);
  rastFreeImage(selection);
  return taken;
}

}  // namespace footprint_erasing
