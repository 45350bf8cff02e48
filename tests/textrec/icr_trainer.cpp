#include "tests/textrec/icr_trainer.h"

#include <algorithm>
#include <cstdio>

#include "raster/textrec/icr_classifier.h"
#include "raster/textrec/icr_font_sets.h"
#include "tests/textrec/glyph_raster.h"

namespace {

// The text size of the font at the pixel size: the height of its capitals (max - min, as the
// classifier measures boxes), which a text entity's height means.
int CapitalHeight(const std::string& fontPath, int pixels) {
  const Drawing h = RenderText(fontPath, pixels, "H");
  return h.boxes.empty() ? pixels : std::max(1, h.boxes[0].ymax - h.boxes[0].ymin);
}

}  // namespace

bool TrainIcrFontFile(const std::string& fontPath, const std::vector<int>& pixelSizes,
                      const std::string& alphabet, bool allQuarterTurns, const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  std::fclose(f);
  int id = 0, chars = 0, detail = 0;
  if (icrOpen(path.c_str(), &id, &chars, &detail) != 0) return false;
  icrTrain(id, 1);
  const int angleOfTurns[] = {0, 270, 180, 90};
  for (int turns = 0; turns < (allQuarterTurns ? 4 : 1); ++turns) {
    for (std::size_t n = 0; n < pixelSizes.size() * alphabet.size(); ++n) {
      const int pixels = pixelSizes[n / alphabet.size()];
      const char ch = alphabet[n % alphabet.size()];
      const int textSize = CapitalHeight(fontPath, pixels);
      TPicture* p =
          ToPicture(TurnClockwise(RenderText(fontPath, pixels, std::string(1, ch)), turns));
      TextChar* list = nullptr;
      textFindCharacters(p, &list);
      FreeTPicture(p);
      int largest = 0;
      for (TextChar* c = list; c != nullptr; c = c->next) {
        const TextBox b = textCharacterBox(*c);
        largest = std::max({largest, b.xmax - b.xmin, b.ymax - b.ymin});
      }
      for (TextChar* c = list; c != nullptr; c = c->next) {
        IcrPattern* pattern;
        TextBox box;
        std::int32_t cx, cy;
        if (icrExtractPattern(*c, 0, 100000, &pattern, &box, &cx, &cy) != 1) continue;
        char id8[8] = {};
        if (std::max(box.xmax - box.xmin, box.ymax - box.ymin) == largest) id8[0] = ch;
        // A match then reports the text size of the line, whatever the letter's own extent.
        icrAddTrainedPattern(pattern, id8, textSize, angleOfTurns[turns]);
      }
      textFreeCharacters(list);
    }
  }
  int written = 0;
  const bool saved = icrSave(path.c_str(), id, &written) == 0;
  icrClose(&id);
  return saved;
}
