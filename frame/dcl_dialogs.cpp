// Loading the dialog file, the shared tile helpers, the contour information dialog and the colour
// pickers.
#include "frame/dcl_dialogs.h"

#include <cwchar>
#include <cwctype>
#include <string>

#include "frame/dcl_dialogs_shared.h"
#include "platform/numbers/classic_numbers.h"
#include "frame/dialog_mode.h"
#include "frame/image_record.h"
#include "frame/prompt_tables.h"

ConversionSettingsRecord ConversionSettings;
RasterizeSettingsRecord RasterizeSettings;
ContourElevationSettingsRecord ContourElevationSettings;
int DclFileId = -1;
wchar_t ColorNames[256][kColorNameChars + 1];

namespace {

constexpr int kPaletteColumns = 24;
constexpr int kPaletteRows = 5;
constexpr int kFrameColor = 7;
constexpr int kPaletteLineColor = -15;
// The colour words, main prompts in the order of colours 0 to 7.
constexpr int kColorWordPrompts[] = {243, 241, 253, 247, 249, 245, 251, 255};
// Text of a colour edit box that the pickers read.
constexpr std::size_t kColorTextChars = 15;

}  // namespace

wchar_t DialogText[kDialogTextChars];

bool HasValue(const zds_callback_packet* packet) {
  return packet != nullptr && packet->value != nullptr && packet->value[0] != 0;
}

void SetTileText(zds_hdlg dialog, const wchar_t* key, const wchar_t* format, double value) {
  const ClassicNumbers classic;
  std::swprintf(DialogText, kDialogTextChars, format, value);
  zds_set_tile(dialog, key, DialogText);
}

void SetTileInteger(zds_hdlg dialog, const wchar_t* key, int value) {
  std::swprintf(DialogText, kDialogTextChars, L"%d", value);
  zds_set_tile(dialog, key, DialogText);
}

void SetTileSwitch(zds_hdlg dialog, const wchar_t* key, int on) {
  zds_set_tile(dialog, key, on != 0 ? L"1" : L"0");
}

void EnableTile(zds_hdlg dialog, const wchar_t* key, bool enabled) {
  zds_mode_tile(dialog, key, enabled ? MODE_ENABLE : MODE_DISABLE);
}

void AcceptDialog(zds_callback_packet* packet) { zds_done_dialog(packet->dialog, 1); }
void CancelDialog(zds_callback_packet* packet) { zds_done_dialog(packet->dialog, 0); }

void SetOkCancel(zds_hdlg dialog) {
  zds_action_tile(dialog, L"accept", AcceptDialog);
  zds_action_tile(dialog, L"cancel", CancelDialog);
}

zds_hdlg OpenDialog(const wchar_t* name) {
  zds_hdlg dialog = nullptr;
  if (zds_new_dialog(name, DclFileId, nullptr, &dialog) != RTNORM || dialog == nullptr) {
    std::wstring message = DialogPromptText(1);
    message += L"\"";
    message += name;
    message += L"\"\n";
    zcdbFail(message.c_str());
    return nullptr;
  }
  return dialog;
}

int RunDialog(zds_hdlg dialog) {
  int status = 0;
  if (zds_start_dialog(dialog, &status) != RTNORM) return 0;
  return status;
}

int LoadDclFile() {
  DialogSwitches = 0;
  if (zds_load_dialog(L"mova.dcl", &DclFileId) != RTNORM) {
    std::wstring message = DialogPromptText(0);
    message += L"mova.dcl";
    zcdbFail(message.c_str());
    return 0;
  }
  DialogSwitches = DialogModeFlags();
  for (int color = 0; color < 256; ++color) {
    if (color < 8)
      CopyField(ColorNames[color], DialogPromptText(2 + color));
    else
      std::swprintf(ColorNames[color], kColorNameChars + 1, L"%d", color);
  }
  return 1;
}

double NumberValue(const wchar_t* text) {
  if (text == nullptr || text[0] == 0) return 0;
  int dots = 0;
  for (const wchar_t* c = text; *c != 0; ++c) {
    if (*c == L'.') {
      if (++dots > 1) return 0;
    } else if (*c < L'0' || *c > L'9') {
      return 0;
    }
  }
  return ReadDecimal(text);
}

namespace {

void DrawImageFrame(int x, int y, int width, int height) {
  zds_vector_image(x, y, x, y + height - 1, kFrameColor);
  zds_vector_image(x, y + height - 1, x + width - 1, y + height - 1, kFrameColor);
  zds_vector_image(x + width - 1, y + height - 1, x + width - 1, y, kFrameColor);
  zds_vector_image(x + width - 1, y, x, y, kFrameColor);
}

}  // namespace

void FillColorImage(zds_hdlg dialog, const wchar_t* tile, int color, int framed) {
  short width = 0, height = 0;
  if (zds_dimensions_tile(dialog, tile, &width, &height) != RTNORM) return;
  zds_start_image(dialog, tile);
  zds_fill_image(0, 0, width, height, color);
  if (framed != 0) DrawImageFrame(0, 0, width, height);
  zds_end_image();
}

// ---- Contour information ----

namespace {

double WorkingBaseElevation = 0;
double WorkingContourInterval = 0;

void OnElevationValue(zds_callback_packet* packet) {
  if (!HasValue(packet)) return;
  const bool base = std::wcscmp(packet->tile, L"b_elev") == 0;
  double& value = base ? WorkingBaseElevation : WorkingContourInterval;
  value = ReadDecimal(packet->value);
  SetTileText(packet->dialog, packet->tile, L"%.2f", value);
}

}  // namespace

int RunContourInfoDialog() {
  WorkingBaseElevation = ContourElevationSettings.baseElevation;
  WorkingContourInterval = ContourElevationSettings.contourInterval;
  zds_hdlg dialog = OpenDialog(L"cinfo");
  if (dialog == nullptr) return 0;
  SetTileText(dialog, L"b_elev", L"%.2f", WorkingBaseElevation);
  SetTileText(dialog, L"c_int", L"%.2f", WorkingContourInterval);
  zds_action_tile(dialog, L"b_elev", OnElevationValue);
  zds_action_tile(dialog, L"c_int", OnElevationValue);
  SetOkCancel(dialog);
  const int status = RunDialog(dialog);
  if (status == 1) {
    ContourElevationSettings.baseElevation = WorkingBaseElevation;
    ContourElevationSettings.contourInterval = WorkingContourInterval;
  }
  return status;
}

// ---- Colour pickers ----

int PaletteColorAt(int x, int y, int width, int height, int low) {
  int column = width > 0 ? static_cast<int>(static_cast<double>(x) / width * kPaletteColumns) : 0;
  int row = height > 0 ? static_cast<int>(static_cast<double>(y) / height * kPaletteRows) : 0;
  // A click on the tile's last pixel line, or outside it, counts for the nearest cell.
  column = column < 0 ? 0 : column >= kPaletteColumns ? kPaletteColumns - 1 : column;
  row = row < 0 ? 0 : row >= kPaletteRows ? kPaletteRows - 1 : row;
  return low != 0 ? 10 * column + 2 * row + 11 : 10 * column - 2 * row + 18;
}

bool ColorFromText(const wchar_t* text, int* color) {
  if (text == nullptr || text[0] == 0) return false;
  bool digits = true;
  for (const wchar_t* c = text; *c != 0; ++c) digits = digits && *c >= L'0' && *c <= L'9';
  if (digits) {
    const long value = std::wcslen(text) > 3 ? 256 : std::wcstol(text, nullptr, 10);
    if (value > 255) return false;
    *color = static_cast<int>(value);
    return true;
  }
  for (int i = 0; i < 8; ++i) {
    const wchar_t* word = PromptText(kColorWordPrompts[i]);
    std::size_t at = 0;
    while (word[at] != 0 && text[at] != 0 && std::towupper(word[at]) == std::towupper(text[at]))
      ++at;
    if (word[at] == 0 && text[at] == 0) {
      *color = i;
      return true;
    }
  }
  return false;
}

namespace {

int WorkingColor = 0;

void DrawPalette(zds_hdlg dialog, const wchar_t* tile, int low) {
  short width = 0, height = 0;
  if (zds_dimensions_tile(dialog, tile, &width, &height) != RTNORM) return;
  const int cellWidth = width / kPaletteColumns;
  const int cellHeight = height / kPaletteRows;
  zds_start_image(dialog, tile);
  for (int column = 0; column < kPaletteColumns; ++column)
    for (int row = 0; row < kPaletteRows; ++row)
      zds_fill_image(column * cellWidth, row * cellHeight, cellWidth, cellHeight,
                     low != 0 ? 10 * column + 2 * row + 11 : 10 * column - 2 * row + 18);
  for (int row = 1; row < kPaletteRows; ++row)
    zds_vector_image(0, row * cellHeight, width - 1, row * cellHeight, kPaletteLineColor);
  for (int column = 1; column < kPaletteColumns; ++column)
    zds_vector_image(column * cellWidth, 0, column * cellWidth, height - 1, kPaletteLineColor);
  zds_end_image();
}

void UpdateColorImage(zds_hdlg dialog) {
  wchar_t text[kColorTextChars + 1];
  if (zds_get_tile(dialog, L"color_edit", text, kColorTextChars + 1) != RTNORM) return;
  int color = WorkingColor;
  if (ColorFromText(text, &color)) {
    WorkingColor = color;
    zds_set_tile(dialog, L"invalid", L"");
  } else {
    zds_set_tile(dialog, L"invalid", DialogPromptText(53));
  }
  FillColorImage(dialog, L"color_image", WorkingColor, 0);
}

void OnPaletteClick(zds_callback_packet* packet) {
  short width = 0, height = 0;
  if (zds_dimensions_tile(packet->dialog, packet->tile, &width, &height) != RTNORM) return;
  const int low = std::wcscmp(packet->tile, L"loside") == 0 ? 1 : 0;
  SetTileInteger(packet->dialog, L"color_edit",
                 PaletteColorAt(packet->x, packet->y, width, height, low));
  UpdateColorImage(packet->dialog);
}

void OnSwatch(zds_callback_packet* packet) {
  wchar_t text[16];
  if (zds_get_attr_string(packet->dialog, packet->tile, L"color", text, 16) != RTNORM) return;
  int color = 0;
  if (!ColorFromText(text, &color)) return;
  zds_set_tile(packet->dialog, L"color_edit", ColorNames[color]);
  UpdateColorImage(packet->dialog);
}

void OnColorEdit(zds_callback_packet* packet) {
  if (!HasValue(packet)) return;
  int color = 0;
  if (!ColorFromText(packet->value, &color)) {
    WarningBox(DialogPromptText(53));
    zds_set_tile(packet->dialog, L"color_edit", ColorNames[WorkingColor]);
    return;
  }
  WorkingColor = color;
  zds_set_tile(packet->dialog, L"color_edit", ColorNames[color]);
  FillColorImage(packet->dialog, L"color_image", color, 0);
}

constexpr const wchar_t* kSwatches[] = {L"001", L"002", L"003", L"004", L"005",
                                        L"006", L"007", L"008", L"009", L"250",
                                        L"251", L"252", L"253", L"254", L"255"};

}  // namespace

int RunColorDialog(int color, int* chosen, int* result, int highlight) {
  WorkingColor = color < 0 || color > 255 ? 0 : color;
  zds_hdlg dialog = OpenDialog(highlight != 0 ? L"Hcolordialog" : L"Rcolordialog");
  int status = 0;
  if (dialog != nullptr) {
    zds_set_tile(dialog, L"color_edit", ColorNames[WorkingColor]);
    zds_mode_tile(dialog, L"color_edit", MODE_SETFOCUS);
    zds_mode_tile(dialog, L"color_edit", MODE_SETSEL);
    FillColorImage(dialog, L"color_image", WorkingColor, 0);
    DrawPalette(dialog, L"hiside", 0);
    DrawPalette(dialog, L"loside", 1);
    zds_action_tile(dialog, L"hiside", OnPaletteClick);
    zds_action_tile(dialog, L"loside", OnPaletteClick);
    for (const wchar_t* swatch : kSwatches) {
      wchar_t text[16];
      int swatchColor = 0;
      if (zds_get_attr_string(dialog, swatch, L"color", text, 16) == RTNORM &&
          ColorFromText(text, &swatchColor))
        FillColorImage(dialog, swatch, swatchColor, 0);
      zds_action_tile(dialog, swatch, OnSwatch);
    }
    zds_action_tile(dialog, L"color_edit", OnColorEdit);
    SetOkCancel(dialog);
    status = RunDialog(dialog);
  }
  if (result != nullptr) *result = status;
  if (status != 0 && chosen != nullptr) *chosen = WorkingColor;
  return status;
}
