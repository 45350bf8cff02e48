// The printed score of the shared real pages (300 dpi), which tests of the conversion read whole.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/pbm_bridge.h"

namespace score_page {

inline std::string Path() { return std::string(JOV_SHARED_DIR) + "/testdata/real/lept-bois-3.tif"; }

// Whether the page and netpbm, which reads it, are there; else tests skip, saying so.
inline bool Available() { return std::filesystem::exists(Path()) && ToolAvailable("tifftopnm"); }

inline std::string Missing() {
  return "needs " + Path() + " (the shared sample pages) and netpbm";
}

// The page's pixels, or nothing when reading it failed.
inline std::optional<BitPicture> Read() {
  return PbmFromCommand("tifftopnm '" + Path() + "' 2>/dev/null");
}

}  // namespace score_page
