// The dialog definitions of a DCL file as the headless host needs them: each dialog's tiles with
// their kinds, keys, attributes and enclosing tile. Layout attributes are kept but never used.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace jovhost {

struct DclTile {
  std::wstring kind;  // "button", "edit_box", "radio_button", ...
  std::wstring key;   // empty for tiles without a key
  std::map<std::wstring, std::wstring> attributes;
  int parent = -1;  // index of the enclosing tile in the dialog, -1 for the dialog itself
};

struct DclDialog {
  std::wstring name;
  std::vector<DclTile> tiles;
  // Index of the tile with the key, -1 when there is none.
  int find(std::wstring_view key) const;
};

struct DclFile {
  std::vector<DclDialog> dialogs;
  const DclDialog* find(std::wstring_view name) const;
};

// Reads DCL text: comments, tile definitions "name : kind { ... }" with nested tiles, attributes
// "name = value;" and bare references such as "ok_cancel;" (which brings the "accept" and
// "cancel" buttons). Only definitions of kind "dialog" become dialogs. False with a reason and the
// line in `error` for text it cannot read; nothing of such text is kept.
bool ParseDcl(std::string_view text, DclFile& file, std::string& error);

}  // namespace jovhost
