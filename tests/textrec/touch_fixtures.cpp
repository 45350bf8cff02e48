#include "tests/textrec/touch_fixtures.h"

#include <fstream>

#include "raster/textrec/text_characters.h"

std::string SrfEntry(const Drawing& d, const std::string& name) {
  std::string text(60, '-');
  text += "\n id: '" + name + "'\n orient:  0,  size:  0, cols=" + std::to_string(d.width) +
          ", rows=" + std::to_string(d.height) + "\n gorient: 0,  gsize: 0\n sumsqrs: 0\n";
  text += "  0123456789\n  0123456789\n";
  for (int y = 0; y < d.height; ++y) {
    std::string row = "|";
    for (int x = 0; x < d.width; ++x) row += d.cells[std::size_t(y * d.width + x)] ? '*' : ' ';
    text += row + "\n";
  }
  return text + "\n";
}

bool WriteSrfFile(const std::string& fontPath, int pixels, const std::string& glyphs,
                  const std::string& path) {
  std::ofstream out(path);
  for (char ch : glyphs)
    out << SrfEntry(RenderText(fontPath, pixels, std::string(1, ch), 0, 0), std::string(1, ch));
  out.close();
  return bool(out);
}

Drawing TouchingText(const std::string& fontPath, int pixels, const std::string& text) {
  for (int tracking = 0; tracking > -pixels / 3; --tracking) {
    Drawing d = RenderText(fontPath, pixels, text, tracking);
    TPicture* p = ToPicture(d);
    TextChar* list = nullptr;
    textFindCharacters(p, &list);
    FreeTPicture(p);
    const bool one = list != nullptr && list->next == nullptr;
    textFreeCharacters(list);
    if (one) return d;
  }
  return {};
}
