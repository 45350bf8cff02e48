#include "fuzz/dcl_file_input.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/host/editor/dcl_file.h"

int ReadDclInput(const std::uint8_t* data, std::size_t size) {
  jovhost::DclFile file;
  std::string error;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!jovhost::ParseDcl(text, file, error)) {
    if (error.rfind("line ", 0) != 0 || !file.dialogs.empty()) std::abort();
    return 0;
  }
  for (const jovhost::DclDialog& dialog : file.dialogs) {
    if (file.find(dialog.name) == nullptr) std::abort();
    for (std::size_t i = 0; i < dialog.tiles.size(); ++i) {
      const jovhost::DclTile& tile = dialog.tiles[i];
      if (tile.parent >= static_cast<int>(i) || tile.parent < -1) std::abort();
      if (!tile.key.empty() && dialog.find(tile.key) < 0) std::abort();
    }
  }
  return 0;
}
