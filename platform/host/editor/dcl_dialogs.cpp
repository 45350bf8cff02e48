#include "platform/host/editor/dcl_dialogs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <cwchar>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/host/editor/command_line.h"
#include "platform/host/editor/dcl_file.h"
#include "platform/host/editor/file_search.h"
#include "platform/host/editor/script_answers.h"
#include "platform/numbers/classic_numbers.h"

using jovhost::DclDialog;
using jovhost::DclFile;
using jovhost::DclTile;

namespace {

// Image tiles are measured in character cells in DCL; the host draws 8 by 16 pixels a cell, at
// most this many pixels each way.
constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;
constexpr int kMaxImageSide = 1024;

struct TileState {
  std::wstring value;
  bool disabled = false;
  CLIENTFUNC action = nullptr;
  void* clientData = nullptr;
  std::vector<std::wstring> list;
  short width = 0, height = 0;  // image tiles
  std::vector<int> pixels;      // image tiles, row by row; -1 never drawn
};

}  // namespace

struct ZdsDialog {
  std::shared_ptr<const DclFile> file;
  const DclDialog* definition = nullptr;
  CLIENTFUNC defaultAction = nullptr;
  std::vector<TileState> tiles;
  int focus = -1;
  bool selected = false;  // the focused edit box has its text selected
  bool done = false;
  int status = 0;
};

namespace {

std::map<int, std::shared_ptr<const DclFile>>& LoadedFiles() {
  static std::map<int, std::shared_ptr<const DclFile>> files;
  return files;
}

// The list or image being written between a start and an end call.
struct Target {
  ZdsDialog* dialog = nullptr;
  int tile = -1;
  int operation = 0;
  int index = 0;
};
Target CurrentList;
Target CurrentImage;

int TileIndex(const ZdsDialog* dialog, const ZCHAR* key) {
  if (dialog == nullptr || key == nullptr) return -1;
  return dialog->definition->find(key);
}

bool IsDisabled(const ZdsDialog& dialog, int tile) {
  for (int at = tile; at >= 0; at = dialog.definition->tiles[at].parent)
    if (dialog.tiles[at].disabled) return true;
  return false;
}

int AttributeNumber(const DclTile& tile, const wchar_t* name, int fallback) {
  auto found = tile.attributes.find(name);
  if (found == tile.attributes.end()) return fallback;
  // Sizes far beyond any tile are cut before they become an int.
  const double value = ReadDecimal(found->second.c_str(), nullptr);
  return std::isfinite(value) ? static_cast<int>(std::clamp(value, -1e6, 1e6)) : fallback;
}

void Note(const ZdsDialog& dialog, const std::wstring& text) {
  jovhost::TranscriptNote(L"\n[dialog " + dialog.definition->name + L"] " + text);
}

// The user acts on a tile: its value changes as the tile's kind has it, then its callback runs.
void Act(ZdsDialog& dialog, int tile, const std::wstring* typed, int reason, int x, int y) {
  const DclTile& definition = dialog.definition->tiles[tile];
  if (IsDisabled(dialog, tile)) {
    Note(dialog, definition.key + L" is disabled");
    return;
  }
  TileState& state = dialog.tiles[tile];
  if (typed != nullptr) {
    state.value = *typed;
  } else if (definition.kind == L"toggle") {
    state.value = state.value == L"1" ? L"0" : L"1";
  } else if (definition.kind == L"radio_button") {
    state.value = L"1";
  }
  if (definition.kind == L"radio_button" && state.value == L"1") {
    for (std::size_t i = 0; i < dialog.tiles.size(); ++i)
      if (static_cast<int>(i) != tile && dialog.definition->tiles[i].parent == definition.parent &&
          dialog.definition->tiles[i].kind == L"radio_button")
        dialog.tiles[i].value = L"0";
  }
  CLIENTFUNC action = state.action != nullptr ? state.action : dialog.defaultAction;
  if (action == nullptr) {
    if (definition.key == L"accept") zds_done_dialog(&dialog, 1);
    if (definition.key == L"cancel") zds_done_dialog(&dialog, 0);
    return;
  }
  // The callback may set this very tile: it gets a copy of the value.
  std::wstring value = state.value;
  zds_callback_packet packet{&dialog, definition.key.c_str(), value.c_str(), state.clientData,
                             reason, x, y};
  action(&packet);
}

void Probe(const ZdsDialog& dialog, int tile, const std::wstring& point) {
  const TileState& state = dialog.tiles[tile];
  const std::wstring& key = dialog.definition->tiles[tile].key;
  std::wstring text = key;
  if (!state.pixels.empty()) {
    int x = state.width / 2, y = state.height / 2;
    if (!point.empty()) std::swscanf(point.c_str(), L"%d,%d", &x, &y);
    x = std::clamp(x, 0, state.width - 1);
    y = std::clamp(y, 0, state.height - 1);
    text += L" image " + std::to_wstring(state.width) + L"x" + std::to_wstring(state.height) +
            L", colour at " + std::to_wstring(x) + L"," + std::to_wstring(y) + L": " +
            std::to_wstring(state.pixels[static_cast<std::size_t>(y) * state.width + x]);
  } else {
    text += L" = \"" + state.value + L"\"";
  }
  for (std::size_t row = 0; row < state.list.size(); ++row)
    text += L"\n  " + std::to_wstring(row) + L": " + state.list[row];
  if (IsDisabled(dialog, tile)) text += L" (disabled)";
  if (dialog.focus == tile) text += dialog.selected ? L" (focus, selected)" : L" (focus)";
  Note(dialog, text);
}

// One word of the answer.
void RunWord(ZdsDialog& dialog, const std::wstring& word) {
  if (word == L"ok" || word == L"cancel") {
    int tile = dialog.definition->find(word == L"ok" ? L"accept" : L"cancel");
    if (tile >= 0) Act(dialog, tile, nullptr, CBR_SELECT, 0, 0);
    else zds_done_dialog(&dialog, word == L"ok" ? 1 : 0);
    return;
  }
  // "!CODE" closes the dialog with that code, as the host does for a dialog closed from outside.
  if (word.size() > 1 && word[0] == L'!' && word.size() <= 10 &&
      word.find_first_not_of(L"0123456789", 1) == std::wstring::npos) {
    zds_done_dialog(&dialog, static_cast<int>(std::wcstol(word.c_str() + 1, nullptr, 10)));
    return;
  }
  const bool probe = !word.empty() && word[0] == L'?';
  const std::wstring body = probe ? word.substr(1) : word;
  const std::size_t mark = body.find_first_of(L"=~@");
  const std::wstring key = body.substr(0, mark);
  const int tile = dialog.definition->find(key);
  if (key.empty() || tile < 0) {
    Note(dialog, L"no tile \"" + key + L"\"");
    return;
  }
  const std::wstring rest = mark == std::wstring::npos ? L"" : body.substr(mark + 1);
  if (probe) {
    Probe(dialog, tile, mark != std::wstring::npos && body[mark] == L'@' ? rest : L"");
    return;
  }
  if (mark == std::wstring::npos) {
    Act(dialog, tile, nullptr, CBR_SELECT, 0, 0);
  } else if (body[mark] == L'@') {
    int x = 0, y = 0;
    if (std::swscanf(rest.c_str(), L"%d,%d", &x, &y) != 2) {
      Note(dialog, L"a click needs X,Y: " + word);
      return;
    }
    Act(dialog, tile, nullptr, CBR_SELECT, x, y);
  } else {
    Act(dialog, tile, &rest, body[mark] == L'~' ? CBR_DRAG : CBR_SELECT, 0, 0);
  }
}

void Release(ZdsDialog* dialog) {
  if (CurrentList.dialog == dialog) CurrentList = {};
  if (CurrentImage.dialog == dialog) CurrentImage = {};
  delete dialog;
}

}  // namespace

int zds_load_dialog(const ZCHAR* file, int* dclId) {
  if (file == nullptr || dclId == nullptr) return RTERROR;
  ZCHAR found[4096];
  if (zcedFindFile(file, found, sizeof found / sizeof found[0]) != RTNORM) return RTERROR;
  const std::string path = jovhost::WideToPathBytes(found);
  std::ifstream in(path, std::ios::binary);
  if (!in) return RTERROR;
  std::ostringstream text;
  text << in.rdbuf();
  auto parsed = std::make_shared<DclFile>();
  std::string error;
  if (!jovhost::ParseDcl(text.str(), *parsed, error)) {
    jovhost::TranscriptNote(L"\n[dialog file " + std::wstring(file) + L"] " +
                            jovhost::Utf8ToWide(error));
    return RTERROR;
  }
  static int nextId = 1;
  *dclId = nextId++;
  LoadedFiles()[*dclId] = std::move(parsed);
  return RTNORM;
}

int zds_unload_dialog(int dclId) { return LoadedFiles().erase(dclId) != 0 ? RTNORM : RTERROR; }

int zds_new_dialog(const ZCHAR* name, int dclId, CLIENTFUNC defaultAction, zds_hdlg* dialog) {
  if (dialog == nullptr) return RTERROR;
  *dialog = nullptr;
  auto file = LoadedFiles().find(dclId);
  if (name == nullptr || file == LoadedFiles().end()) return RTERROR;
  const DclDialog* definition = file->second->find(name);
  if (definition == nullptr) return RTERROR;
  auto made = new ZdsDialog;
  made->file = file->second;
  made->definition = definition;
  made->defaultAction = defaultAction;
  made->tiles.resize(definition->tiles.size());
  for (std::size_t i = 0; i < definition->tiles.size(); ++i) {
    const auto& attributes = definition->tiles[i].attributes;
    auto value = attributes.find(L"value");
    if (value != attributes.end()) made->tiles[i].value = value->second;
    auto enabled = attributes.find(L"is_enabled");
    made->tiles[i].disabled = enabled != attributes.end() && enabled->second == L"false";
  }
  *dialog = made;
  return RTNORM;
}

int zds_start_dialog(zds_hdlg dialog, int* status) {
  if (dialog == nullptr) return RTERROR;
  std::optional<std::wstring> answer = jovhost::TakeAnswer("dialog");
  if (!answer) {
    Note(*dialog, L"no answer: cancel");
    zds_done_dialog(dialog, 0);
  } else {
    // The answer may name its dialog first ("@dialog NAME ok"), as the other dialogs' answers
    // need not ("@dialog ok"); an answer naming another dialog of the file cancels this one.
    std::wistringstream words(*answer);
    std::wstring word;
    std::vector<std::wstring> actions;
    while (words >> word) actions.push_back(word);
    std::size_t first = 0;
    if (!actions.empty() && actions[0] == dialog->definition->name) {
      first = 1;
    } else if (!actions.empty() && dialog->file->find(actions[0]) != nullptr) {
      Note(*dialog, L"the answer is for \"" + actions[0] + L"\": cancel");
      zds_done_dialog(dialog, 0);
      first = 1;
    }
    std::size_t next = first;
    while (!dialog->done && next < actions.size()) RunWord(*dialog, actions[next++]);
    std::wstring unused;
    while (next < actions.size()) unused += L" " + actions[next++];
    if (!unused.empty()) Note(*dialog, L"ended before:" + unused);
    if (!dialog->done) {
      Note(*dialog, L"left open: cancel");
      zds_done_dialog(dialog, 0);
    }
  }
  Note(*dialog, L"-> " + std::to_wstring(dialog->status));
  if (status != nullptr) *status = dialog->status;
  Release(dialog);
  return RTNORM;
}

int zds_done_dialog(zds_hdlg dialog, int status) {
  if (dialog == nullptr) return RTERROR;
  if (!dialog->done) {
    dialog->done = true;
    dialog->status = status;
  }
  return RTNORM;
}

int zds_set_tile(zds_hdlg dialog, const ZCHAR* key, const ZCHAR* value) {
  const int tile = TileIndex(dialog, key);
  if (tile < 0) return RTERROR;
  dialog->tiles[tile].value = value != nullptr ? value : L"";
  return RTNORM;
}

int zds_get_tile(zds_hdlg dialog, const ZCHAR* key, ZCHAR* value, std::size_t length) {
  const int tile = TileIndex(dialog, key);
  if (tile < 0 || value == nullptr || length == 0) return RTERROR;
  const std::wstring& text = dialog->tiles[tile].value;
  const std::size_t count = std::min(text.size(), length - 1);
  std::wmemcpy(value, text.data(), count);
  value[count] = 0;
  return RTNORM;
}

int zds_mode_tile(zds_hdlg dialog, const ZCHAR* key, int mode) {
  const int tile = TileIndex(dialog, key);
  if (tile < 0) return RTERROR;
  switch (mode) {
    case MODE_ENABLE:
    case MODE_DISABLE:
      dialog->tiles[tile].disabled = mode == MODE_DISABLE;
      return RTNORM;
    case MODE_SETFOCUS:
    case MODE_SETSEL:
      dialog->focus = tile;
      dialog->selected = mode == MODE_SETSEL;
      return RTNORM;
    default:
      return RTERROR;
  }
}

int zds_action_tile(zds_hdlg dialog, const ZCHAR* key, CLIENTFUNC action) {
  const int tile = TileIndex(dialog, key);
  if (tile < 0) return RTERROR;
  dialog->tiles[tile].action = action;
  return RTNORM;
}

int zds_client_data_tile(zds_hdlg dialog, const ZCHAR* key, void* data) {
  const int tile = TileIndex(dialog, key);
  if (tile < 0) return RTERROR;
  dialog->tiles[tile].clientData = data;
  return RTNORM;
}

int zds_get_attr_string(zds_hdlg dialog, const ZCHAR* key, const ZCHAR* attribute, ZCHAR* value,
                        std::size_t length) {
  const int tile = TileIndex(dialog, key);
  if (tile < 0 || attribute == nullptr || value == nullptr || length == 0) return RTERROR;
  const auto& attributes = dialog->definition->tiles[tile].attributes;
  auto found = attributes.find(attribute);
  if (found == attributes.end()) return RTERROR;
  const std::size_t count = std::min(found->second.size(), length - 1);
  std::wmemcpy(value, found->second.data(), count);
  value[count] = 0;
  return RTNORM;
}

int zds_start_list(zds_hdlg dialog, const ZCHAR* key, int operation, int index) {
  const int tile = TileIndex(dialog, key);
  if (tile < 0 || operation < LIST_CHANGE || operation > LIST_NEW) return RTERROR;
  CurrentList = {dialog, tile, operation, index};
  if (operation == LIST_NEW) dialog->tiles[tile].list.clear();
  return RTNORM;
}

int zds_add_list(const ZCHAR* text) {
  if (CurrentList.dialog == nullptr || text == nullptr) return RTERROR;
  std::vector<std::wstring>& list = CurrentList.dialog->tiles[CurrentList.tile].list;
  if (CurrentList.operation == LIST_CHANGE) {
    if (CurrentList.index < 0 || CurrentList.index >= static_cast<int>(list.size()))
      return RTERROR;
    list[CurrentList.index++] = text;
  } else {
    list.emplace_back(text);
  }
  return RTNORM;
}

int zds_end_list() {
  if (CurrentList.dialog == nullptr) return RTERROR;
  CurrentList = {};
  return RTNORM;
}

int zds_dimensions_tile(zds_hdlg dialog, const ZCHAR* key, short* width, short* height) {
  const int tile = TileIndex(dialog, key);
  if (tile < 0 || width == nullptr || height == nullptr) return RTERROR;
  const DclTile& definition = dialog->definition->tiles[tile];
  *width = static_cast<short>(
      std::clamp(AttributeNumber(definition, L"width", 1) * kCellWidth, 1, kMaxImageSide));
  *height = static_cast<short>(
      std::clamp(AttributeNumber(definition, L"height", 1) * kCellHeight, 1, kMaxImageSide));
  return RTNORM;
}

int zds_start_image(zds_hdlg dialog, const ZCHAR* key) {
  const int tile = TileIndex(dialog, key);
  if (tile < 0) return RTERROR;
  TileState& state = dialog->tiles[tile];
  if (state.pixels.empty()) {
    zds_dimensions_tile(dialog, key, &state.width, &state.height);
    state.pixels.assign(static_cast<std::size_t>(state.width) * state.height, -1);
  }
  CurrentImage = {dialog, tile, 0, 0};
  return RTNORM;
}

int zds_fill_image(int x, int y, int width, int height, int color) {
  if (CurrentImage.dialog == nullptr) return RTERROR;
  TileState& state = CurrentImage.dialog->tiles[CurrentImage.tile];
  const int left = std::max(x, 0), top = std::max(y, 0);
  const long right = std::min<long>(static_cast<long>(x) + width, state.width);
  const long bottom = std::min<long>(static_cast<long>(y) + height, state.height);
  for (long row = top; row < bottom; ++row)
    for (long column = left; column < right; ++column)
      state.pixels[static_cast<std::size_t>(row) * state.width + column] = color;
  return RTNORM;
}

int zds_vector_image(int x1, int y1, int x2, int y2, int color) {
  if (CurrentImage.dialog == nullptr) return RTERROR;
  TileState& state = CurrentImage.dialog->tiles[CurrentImage.tile];
  // Points outside the tile are clipped one by one; a line is at most a few thousand steps.
  const long dx = std::labs(static_cast<long>(x2) - x1), dy = std::labs(static_cast<long>(y2) - y1);
  const long steps = std::min<long>(std::max(dx, dy), 4L * kMaxImageSide);
  for (long i = 0; i <= steps; ++i) {
    const double t = steps == 0 ? 0 : static_cast<double>(i) / steps;
    const long x = std::lround(x1 + t * (static_cast<double>(x2) - x1));
    const long y = std::lround(y1 + t * (static_cast<double>(y2) - y1));
    if (x >= 0 && y >= 0 && x < state.width && y < state.height)
      state.pixels[static_cast<std::size_t>(y) * state.width + x] = color;
  }
  return RTNORM;
}

int zds_end_image() {
  if (CurrentImage.dialog == nullptr) return RTERROR;
  CurrentImage = {};
  return RTNORM;
}

void zcdbFail(const ZCHAR* message) {
  jovhost::TranscriptNote(L"\n[failure] " + std::wstring(message != nullptr ? message : L""));
}
