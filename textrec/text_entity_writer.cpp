#include "textrec/text_entity_writer.h"

#include <cstring>
#include <memory>

#include "frame/ansi_text.h"
#include "frame/ansi_text_alloc.h"
#include "frame/entity_makers.h"
#include "frame/pixel_coordinates.h"

namespace {

// Strings up to this length are widened on the stack; longer ones get a block of their own.
constexpr std::size_t kLocalTextChars = 256;

int textsMade = 0;
int textsRefused = 0;

}  // namespace

void WriteRecognizedText(int count, char** strings, double* heights, geoPoint* corners,
                         int orientation, int) {
  RunZoomCommand();
  if (strings == nullptr || heights == nullptr || corners == nullptr) return;
  for (int i = 0; i < count; ++i) {
    const char* text = strings[i];
    if (text == nullptr || text[0] == 0) continue;
    heights[i] = PixelLengthToUcs(heights[i]);
    double corner[2] = {corners[i].x, corners[i].y};
    CentredPixelToUcs(corner);
    corners[i].x = corner[0];
    corners[i].y = corner[1];
    wchar_t local[kLocalTextChars];
    std::unique_ptr<wchar_t[]> allocated;
    const wchar_t* wide = nullptr;
    if (std::strlen(text) < kLocalTextChars) {
      wide = AnsiToWide(text, local, kLocalTextChars);
    } else {
      allocated = AnsiToWideAlloc(text);
      wide = allocated.get();
    }
    if (wide != nullptr &&
        MakeTextEntity(heights[i], corner, static_cast<short>(orientation), wide, -1, nullptr) ==
            1) {
      ++textsMade;
    } else {
      // No text stands for these characters: emptied, they stay in the image.
      strings[i][0] = 0;
      ++textsRefused;
    }
  }
}

int RecognizedTextCount() { return textsMade; }

int RefusedTextCount() { return textsRefused; }

void ResetRecognizedTextCount() {
  textsMade = 0;
  textsRefused = 0;
}
