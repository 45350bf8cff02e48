/*
 * Keeps the installed renderer without owning it; the FreeType one is made at first need and then
 * reused.
 */
#include "platform/gdi/text_renderer.h"

#include "platform/gdi/freetype_text_renderer.h"

namespace {
TextRenderer* Installed = nullptr;
}

TextRenderer& ActiveTextRenderer() {
  if (Installed != nullptr) return *Installed;
  static FreeTypeTextRenderer renderer;
  return renderer;
}

TextRenderer* SetTextRenderer(TextRenderer* renderer) {
  TextRenderer* before = Installed;
  Installed = renderer;
  return before;
}
