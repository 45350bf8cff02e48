// The conversion dialogs, the pen-size table they open and the rasterize dialog: everything that
// edits line widths.
#include <cmath>
#include <cstdint>
#include <cwchar>
#include <limits>

#include "frame/dcl_dialogs.h"
#include "frame/dcl_dialogs_shared.h"
#include "platform/numbers/classic_numbers.h"
#include "frame/dialog_mode.h"
#include "frame/image_record.h"
#include "frame/pixel_coordinates.h"
#include "frame/prompt_tables.h"

namespace {

constexpr double kMillimetresPerInch = 25.4;
constexpr int kWidthRefusedPrompt = 14;

// The pen table the dialogs edit, copied from the current image record.
PenTableEntry OuterPens[kPenTableSize];

struct PenSizeWorking {
  PenTableEntry pens[kPenTableSize];
  int selected = -1;
  double defaultWidth = 0;
};
PenSizeWorking PenSize;
double PenSizeDefaultWidth = 0;  // the copy an OK of the pen-size table keeps

struct ConversionWorking {
  ConversionSettingsRecord values;
  int smoothIndex = 8;  // 10 - smoothing level
  double fixedWidth = 0;
  int dialogMode = 0;
};
ConversionWorking Conversion;

struct RasterizeWorking {
  RasterizeSettingsRecord values;
  double fixedWidth = 0;
};
RasterizeWorking Rasterize;

bool Is(const zds_callback_packet* packet, const wchar_t* key) {
  return std::wcscmp(packet->tile, key) == 0;
}

bool InchUnits() { return CurrentImageRecord != nullptr && CurrentImageRecord->units == 1; }
double DisplayWidth(double inches) { return InchUnits() ? inches : inches * kMillimetresPerInch; }

void CopyPensFromRecord() {
  if (CurrentImageRecord == nullptr) return;
  for (int i = 0; i < kPenTableSize; ++i) OuterPens[i] = CurrentImageRecord->penTable[i];
}
void CopyPensToRecord() {
  if (CurrentImageRecord == nullptr) return;
  for (int i = 0; i < kPenTableSize; ++i) CurrentImageRecord->penTable[i] = OuterPens[i];
}

// ---- Pen-size table ----

std::wstring PenRowText(int row) {
  const PenTableEntry& entry = PenSize.pens[row];
  const double width = DisplayWidth(entry.width);
  if (entry.pen >= 1 && entry.pen <= 7)
    return FormatDialogPrompt(22 + entry.pen, {row + 1, width});
  return FormatDialogPrompt(54, {row + 1, static_cast<int>(entry.pen), width});
}

void ReplaceSelectedRow(zds_hdlg dialog) {
  const std::wstring text = PenRowText(PenSize.selected);
  zds_start_list(dialog, L"width_select", LIST_CHANGE, PenSize.selected);
  zds_add_list(text.c_str());
  zds_end_list();
}

void OnPenSizeTile(zds_callback_packet* packet) {
  if (!HasValue(packet)) return;
  zds_hdlg dialog = packet->dialog;
  if (Is(packet, L"default_width")) {
    PenSize.defaultWidth = NumberValue(packet->value);
    return;
  }
  if (Is(packet, L"width_select")) {
    const long row = std::wcstol(packet->value, nullptr, 10);
    if (row < 0 || row >= kPenTableSize) return;
    PenSize.selected = static_cast<int>(row);
    const PenTableEntry& entry = PenSize.pens[row];
    SetTileText(dialog, L"p_width", L"%.3f", DisplayWidth(entry.width));
    SetTileInteger(dialog, L"color_number", entry.pen);
    FillColorImage(dialog, L"show_image_color", entry.pen, 1);
    return;
  }
  if (PenSize.selected < 0) return;
  PenTableEntry& entry = PenSize.pens[PenSize.selected];
  if (Is(packet, L"color_number")) {
    const double pen = NumberValue(packet->value);
    if (pen < 1 || pen > 255 || pen != std::floor(pen)) {
      WarningBox(DialogPromptText(kWidthRefusedPrompt));
      SetTileInteger(dialog, L"color_number", entry.pen);
      return;
    }
    entry.pen = static_cast<std::int32_t>(pen);
    FillColorImage(dialog, L"show_image_color", entry.pen, 1);
    ReplaceSelectedRow(dialog);
  } else if (Is(packet, L"p_width")) {
    const double width = NumberValue(packet->value);
    if (width == 0) {
      WarningBox(DialogPromptText(kWidthRefusedPrompt));
      SetTileText(dialog, L"p_width", L"%.3f", DisplayWidth(entry.width));
      return;
    }
    SetTileText(dialog, L"p_width", L"%.3f", width);
    entry.width = InchUnits() ? width : width / kMillimetresPerInch;
    ReplaceSelectedRow(dialog);
  }
}

// ---- Conversion dialogs ----

// A typed fixed width: one that is not a plain number above 0 is refused and the last good width
// shown again; a good one selects the fixed width mode.
void TakeFixedWidth(zds_callback_packet* packet, double& fixedWidth, std::int32_t& widthMode) {
  const double width = NumberValue(packet->value);
  if (width == 0) {
    WarningBox(DialogPromptText(kWidthRefusedPrompt));
    SetTileText(packet->dialog, L"fwidth", L"%.3f", fixedWidth);
    return;
  }
  fixedWidth = width;
  widthMode = 3;
  EnableTile(packet->dialog, L"size_table", false);
}

void ShowClusters(zds_hdlg dialog, int mode, bool contour) {
  EnableTile(dialog, L"rectify_box", !contour);
  EnableTile(dialog, L"contour_settings", contour);
  if (mode == 0) EnableTile(dialog, L"advanced", !contour);
  if (mode == 1) {
    EnableTile(dialog, L"smoothSettings", contour);
    EnableTile(dialog, L"size_table", Conversion.values.widthMode == 1);
    EnableTile(dialog, L"user_option", Conversion.values.widthMode == 3);
  }
}

void ShowWidthMode(zds_hdlg dialog) {
  const int widthMode = Conversion.values.widthMode;
  const wchar_t* radio = widthMode == 1 ? L"table" : widthMode == 2 ? L"average" : L"fixed";
  zds_set_tile(dialog, radio, L"1");
  EnableTile(dialog, L"size_table", widthMode == 1);
  EnableTile(dialog, L"user_option", widthMode == 0 || widthMode == 3 || widthMode == 4);
}

void ShowSmoothIndex(zds_hdlg dialog, int index) {
  SetTileInteger(dialog, L"smooth_indx", index);
  SetTileInteger(dialog, L"sliderNumElements", index);
}

void OnConversionTile(zds_callback_packet* packet) {
  zds_hdlg dialog = packet->dialog;
  ConversionSettingsRecord& work = Conversion.values;
  const int mode = Conversion.dialogMode;
  // Buttons carry no value.
  if (Is(packet, L"gappick")) {
    zds_done_dialog(dialog, kDialogMeasureGapJump);
    return;
  }
  if (Is(packet, L"box") || Is(packet, L"pick")) {
    const bool box = Is(packet, L"box");
    work.widthMode = box ? 0 : 4;
    work.widthModeChosen = ConversionSettings.widthModeChosen = 0;
    zds_done_dialog(dialog, box ? kDialogMeasureBox : kDialogMeasureRasterLine);
    return;
  }
  if (!HasValue(packet)) return;
  const bool on = std::wcscmp(packet->value, L"0") != 0;
  if (Is(packet, L"cad") || Is(packet, L"contour")) {
    work.mode = Is(packet, L"contour") ? 1 : 0;
    ShowClusters(dialog, mode, work.mode == 1);
  } else if (Is(packet, L"ortho") || Is(packet, L"none")) {
    work.snapMode = Is(packet, L"ortho") ? 0 : 1;
    work.referenceCount = ConversionSettings.referenceCount = 0;
    EnableTile(dialog, L"reference", false);
  } else if (Is(packet, L"ref")) {
    work.referenceCount = ConversionSettings.referenceCount = 0;
    work.snapMode = 2;
    zds_done_dialog(dialog, kDialogReferenceDirections);
  } else if (Is(packet, L"by_width")) {
    work.colorByWidth = on ? 1 : 0;
    EnableTile(dialog, L"size_table", on);
  } else if (Is(packet, L"arrowheads")) {
    work.junctionCleanup = on ? 1 : 0;
  } else if (Is(packet, L"linestyle")) {
    work.lineStyles = on ? 1 : 0;
  } else if (Is(packet, L"linear")) {
    work.linear = std::wcscmp(packet->value, L"1") == 0 ? 1 : 0;
  } else if (Is(packet, L"save_raster")) {
    work.saveRaster = std::wcscmp(packet->value, L"1") == 0 ? 1 : 0;
  } else if (Is(packet, L"gapjump")) {
    const double pixels = UcsLengthToPixel(ReadDecimal(packet->value));
    // Lengths beyond what the setting holds are kept at its ends.
    constexpr double kLow = std::numeric_limits<std::int32_t>::min();
    constexpr double kHigh = std::numeric_limits<std::int32_t>::max();
    work.gapJump = std::isnan(pixels) ? 0
                   : pixels < kLow    ? static_cast<std::int32_t>(kLow)
                   : pixels > kHigh   ? static_cast<std::int32_t>(kHigh)
                                      : static_cast<std::int32_t>(pixels);
    SetTileText(dialog, L"gapjump", L"%0.3f", PixelLengthToUcs(work.gapJump));
  } else if (Is(packet, L"table")) {
    work.widthMode = 1;
    work.widthModeChosen = ConversionSettings.widthModeChosen = -1;
    EnableTile(dialog, L"size_table", true);
    EnableTile(dialog, L"user_option", false);
  } else if (Is(packet, L"average")) {
    work.widthMode = 2;
    work.widthModeChosen = ConversionSettings.widthModeChosen = -1;
    EnableTile(dialog, L"size_table", false);
    EnableTile(dialog, L"user_option", false);
  } else if (Is(packet, L"fixed")) {
    work.widthMode = 3;
    EnableTile(dialog, L"size_table", false);
    EnableTile(dialog, L"user_option", true);
  } else if (Is(packet, L"fwidth")) {
    TakeFixedWidth(packet, Conversion.fixedWidth, work.widthMode);
  } else if (Is(packet, L"polyline") || Is(packet, L"spline")) {
    work.output = Is(packet, L"spline") ? 1 : 0;
  } else if (Is(packet, L"smooth_indx")) {
    const long index = std::wcstol(packet->value, nullptr, 10);
    if (index < 1 || index > 9) {
      WarningBox(DialogPromptText(kWidthRefusedPrompt));
      Conversion.smoothIndex = 10 - ConversionSettings.smoothingLevel;
    } else {
      Conversion.smoothIndex = static_cast<int>(index);
    }
    ShowSmoothIndex(dialog, Conversion.smoothIndex);
  } else if (Is(packet, L"sliderNumElements")) {
    long index = std::wcstol(packet->value, nullptr, 10);
    index = index < 1 ? 1 : index > 9 ? 9 : index;
    if (packet->reason == CBR_SELECT) Conversion.smoothIndex = static_cast<int>(index);
    ShowSmoothIndex(dialog, static_cast<int>(index));
  } else if (Is(packet, L"elevation")) {
    work.elevation = ReadDecimal(packet->value);
  }
}

constexpr const wchar_t* kConversionTiles[] = {
    L"cad",      L"contour",     L"ortho",   L"none",   L"ref",        L"by_width",
    L"arrowheads", L"linestyle", L"linear",  L"save_raster", L"gapjump", L"gappick",
    L"table",    L"average",     L"fixed",   L"fwidth", L"box",        L"pick",
    L"polyline", L"spline",      L"smooth_indx", L"sliderNumElements", L"elevation"};

void ShowConversionDialog(zds_hdlg dialog, int mode) {
  ConversionSettingsRecord& work = Conversion.values;
  zds_set_tile(dialog, work.mode == 1 ? L"contour" : L"cad", L"1");
  EnableTile(dialog, L"rectify_box", work.mode != 1);
  EnableTile(dialog, L"advanced", work.mode != 1);
  EnableTile(dialog, L"contour_settings", work.mode == 1);
  EnableTile(dialog, L"polyline_spline_smooth", work.mode == 1);
  EnableTile(dialog, L"smoothSettings", work.mode == 1);
  zds_set_tile(dialog, work.snapMode == 2 ? L"ref" : work.snapMode == 1 ? L"none" : L"ortho", L"1");
  EnableTile(dialog, L"reference", work.snapMode == 2);
  if (mode == 0) {
    EnableTile(dialog, L"line_widths", true);
    SetTileSwitch(dialog, L"by_width", work.colorByWidth);
    EnableTile(dialog, L"size_table", work.colorByWidth != 0);
    SetTileSwitch(dialog, L"arrowheads", work.junctionCleanup);
    SetTileSwitch(dialog, L"linestyle", work.lineStyles);
    SetTileSwitch(dialog, L"linear", work.linear);
    SetTileText(dialog, L"gapjump", L"%0.3f", PixelLengthToUcs(work.gapJump));
  }
  if (mode == 1) {
    zds_set_tile(dialog, L"line_widths", L"1");
    ShowWidthMode(dialog);
    SetTileText(dialog, L"fwidth", L"%.3f", Conversion.fixedWidth);
  }
  if (mode != 1) zds_set_tile(dialog, work.output == 1 ? L"spline" : L"polyline", L"1");
  ShowSmoothIndex(dialog, Conversion.smoothIndex);
  SetTileText(dialog, L"elevation", L"%f", work.elevation);
  SetTileSwitch(dialog, L"save_raster", work.saveRaster);
  for (const wchar_t* tile : kConversionTiles) zds_action_tile(dialog, tile, OnConversionTile);
  zds_action_tile(dialog, L"size_table", RunPenSizeTableDialog);
  zds_client_data_tile(dialog, L"size_table", reinterpret_cast<void*>(std::intptr_t{0}));
  SetOkCancel(dialog);
}

// ---- Rasterize ----

void OnRasterizeTile(zds_callback_packet* packet) {
  zds_hdlg dialog = packet->dialog;
  RasterizeSettingsRecord& work = Rasterize.values;
  if (Is(packet, L"box") || Is(packet, L"pick")) {
    ConversionSettings.widthModeChosen = 0;
    zds_done_dialog(dialog, Is(packet, L"box") ? kDialogMeasureBox : kDialogMeasureRasterLine);
    return;
  }
  if (!HasValue(packet)) return;
  const bool on = std::wcscmp(packet->value, L"1") == 0;
  if (Is(packet, L"table")) {
    work.widthMode = 1;
    ConversionSettings.widthModeChosen = -1;
    EnableTile(dialog, L"size_table", true);
    EnableTile(dialog, L"user_option", false);
  } else if (Is(packet, L"fixed")) {
    work.widthMode = 3;
    EnableTile(dialog, L"size_table", false);
    EnableTile(dialog, L"user_option", true);
    SetTileText(dialog, L"fwidth", L"%.3f", Rasterize.fixedWidth);
  } else if (Is(packet, L"fwidth")) {
    TakeFixedWidth(packet, Rasterize.fixedWidth, work.widthMode);
  } else if (Is(packet, L"dtext_shx_checkbox")) {
    work.textAsShx = on ? 1 : 0;
  } else if (Is(packet, L"ttf_linewidth_checkbox")) {
    work.trueTypeLineWidth = on ? 1 : 0;
  } else if (Is(packet, L"save_vector")) {
    work.saveVectors = on ? 1 : 0;
  }
}

}  // namespace

void RunPenSizeTableDialog(zds_callback_packet* packet) {
  if (packet == nullptr) return;
  const bool fromRasterize = reinterpret_cast<std::intptr_t>(packet->client_data) != 0;
  zds_hdlg dialog = OpenDialog(L"pensize_table");
  if (dialog == nullptr) return;
  PenSize.defaultWidth = PenSizeDefaultWidth;
  EnableTile(dialog, L"default_width", fromRasterize);
  SetTileText(dialog, L"default_width", L"%.3f", PenSize.defaultWidth);
  zds_set_tile(dialog, L"width_guide", DialogPromptText(InchUnits() ? 21 : 22));
  for (int i = 0; i < kPenTableSize; ++i) PenSize.pens[i] = OuterPens[i];
  PenSize.selected = -1;
  zds_start_list(dialog, L"width_select", LIST_NEW, 0);
  for (int i = 0; i < kPenTableSize; ++i) zds_add_list(PenRowText(i).c_str());
  zds_end_list();
  for (const wchar_t* tile : {L"default_width", L"width_select", L"color_number", L"p_width"})
    zds_action_tile(dialog, tile, OnPenSizeTile);
  SetOkCancel(dialog);
  if (RunDialog(dialog) == 1) {
    for (int i = 0; i < kPenTableSize; ++i) OuterPens[i] = PenSize.pens[i];
    PenSizeDefaultWidth = PenSize.defaultWidth;
  }
}

int RunRasterConvertDialog(int mode, double* fixedWidth, int again) {
  static constexpr const wchar_t* kNames[] = {L"rasterconvert", L"rastersmooth", L"edgeconvert"};
  if (mode < 0 || mode > 2) return 0;
  ConversionSettingsRecord& work = Conversion.values;
  if (again == 0) {
    CopyPensFromRecord();
    if (CurrentImageRecord != nullptr) PenSizeDefaultWidth = CurrentImageRecord->secondLineWidth;
    work = ConversionSettings;
    if (work.widthModeChosen == 0) work.widthMode = 3;
    Conversion.smoothIndex = 10 - ConversionSettings.smoothingLevel;
  }
  if (again == 0 || again == 1) work.gapJump = ConversionSettings.gapJump;
  if (mode == 1 && fixedWidth != nullptr) Conversion.fixedWidth = *fixedWidth;
  Conversion.dialogMode = mode;
  zds_hdlg dialog = OpenDialog(kNames[mode]);
  if (dialog == nullptr) return 0;
  ShowConversionDialog(dialog, mode);
  const int status = RunDialog(dialog);
  if (status == 1) {
    // The count of reference directions and the width-mode-chosen switch were set at once.
    ConversionSettingsRecord written = work;
    written.referenceCount = ConversionSettings.referenceCount;
    written.widthModeChosen = ConversionSettings.widthModeChosen;
    written.smoothingLevel = 10 - Conversion.smoothIndex;
    ConversionSettings = written;
    CopyPensToRecord();
  }
  if (mode == 1 && fixedWidth != nullptr) *fixedWidth = Conversion.fixedWidth;
  return status;
}

int RunRasterizeDialog(double* fixedWidth) {
  Rasterize.fixedWidth = fixedWidth != nullptr ? *fixedWidth : 0;
  CopyPensFromRecord();
  RasterizeSettingsRecord& work = Rasterize.values;
  work = RasterizeSettings;
  if (ConversionSettings.widthModeChosen == 0) work.widthMode = 3;
  zds_hdlg dialog = OpenDialog(L"rasterize");
  if (dialog == nullptr) return 0;
  zds_set_tile(dialog, work.widthMode == 1 ? L"table" : L"fixed", L"1");
  EnableTile(dialog, L"size_table", work.widthMode == 1);
  EnableTile(dialog, L"user_option", work.widthMode == 3);
  SetTileSwitch(dialog, L"dtext_shx_checkbox", work.textAsShx);
  SetTileSwitch(dialog, L"ttf_linewidth_checkbox", work.trueTypeLineWidth);
  SetTileSwitch(dialog, L"save_vector", work.saveVectors);
  SetTileText(dialog, L"fwidth", L"%.3f", Rasterize.fixedWidth);
  PenSizeDefaultWidth = Rasterize.fixedWidth;
  for (const wchar_t* tile : {L"box", L"pick", L"table", L"fixed", L"fwidth",
                              L"dtext_shx_checkbox", L"ttf_linewidth_checkbox", L"save_vector"})
    zds_action_tile(dialog, tile, OnRasterizeTile);
  zds_action_tile(dialog, L"size_table", RunPenSizeTableDialog);
  zds_client_data_tile(dialog, L"size_table", reinterpret_cast<void*>(std::intptr_t{1}));
  SetOkCancel(dialog);
  const int status = RunDialog(dialog);
  if (status == 1) {
    RasterizeSettings = work;
    CopyPensToRecord();
  }
  if (fixedWidth != nullptr) *fixedWidth = Rasterize.fixedWidth;
  return status;
}
