// The parameter dialogs of the plug-in, defined in the DCL file "mova.dcl": contour information,
// the three conversion dialogs with their pen-size table, rasterizing and the two colour pickers.
// Each dialog edits working copies of the settings it shows and writes them back only on OK; a
// measuring button ends a dialog with a code of its own, and the command measures and opens the
// dialog again with the working copies kept.
#pragma once

#include <cstdint>

#include "platform/host/editor/dcl_dialogs.h"

// Settings of the raster-to-vector commands.
struct ConversionSettingsRecord {
  std::int32_t mode = 0;      // 0 CAD, 1 contour
  std::int32_t snapMode = 0;  // 0 orthogonal, 1 none, 2 reference directions
  std::int32_t referenceCount = 0;
  std::int32_t colorByWidth = 0;
  std::int32_t linear = 0;
  std::int32_t saveRaster = 0;
  std::int32_t junctionCleanup = 0;  // the CAD junction clean-up pass (the dialog's "arrowheads")
  std::int32_t lineStyles = 0;
  std::int32_t output = 0;          // 0 polyline, 1 spline
  std::int32_t smoothingLevel = 2;  // shown as 10 - level
  std::int32_t gapJump = 18;        // pixels
  // 0 fixed from a measured box, 1 pen table, 2 average, 3 fixed, 4 fixed from a raster line.
  std::int32_t widthMode = 2;
  // -1 initially and after "table" or "average", 0 after a measurement; shared with rasterizing.
  std::int32_t widthModeChosen = -1;
  double elevation = 0;
  std::int32_t carried = 0;  // handed back unchanged
};
extern ConversionSettingsRecord ConversionSettings;

// Settings of the vector-to-raster command.
struct RasterizeSettingsRecord {
  std::int32_t widthMode = 3;  // 1 pen table, 3 fixed
  std::int32_t saveVectors = 0;
  std::int32_t trueTypeLineWidth = 0;
  std::int32_t textAsShx = 0;
};
extern RasterizeSettingsRecord RasterizeSettings;

// Settings of the contour elevation command.
struct ContourElevationSettingsRecord {
  double baseElevation = 0;
  double contourInterval = 1;
};
extern ContourElevationSettingsRecord ContourElevationSettings;

// Codes that end a dialog besides OK (1) and cancel (0).
inline constexpr int kDialogMeasureBox = 16;
inline constexpr int kDialogReferenceDirections = 32;
inline constexpr int kDialogMeasureRasterLine = 48;
inline constexpr int kDialogMeasureGapJump = 80;

// The host's id of the loaded "mova.dcl".
extern int DclFileId;
// The names of the 256 colours of the colour pickers: 0 to 7 from dialog prompts 2 to 9, the
// others their numbers.
inline constexpr int kColorNameChars = 9;
extern wchar_t ColorNames[256][kColorNameChars + 1];

// Loads "mova.dcl" once per process and fills the colour names; 0 after a report when the file
// cannot be loaded. Stores DialogModeFlags() in DialogSwitches.
int LoadDclFile();

// Each answers 1 for OK, 0 for cancel or a dialog that could not be opened (reported), or the
// code of a measuring button.
int RunContourInfoDialog();
// Mode 0 "rasterconvert", 1 "rastersmooth", 2 "edgeconvert". `again` is 0 at the first opening of
// a command run, 1 after the gap jump was measured (the command stored it in the settings), 2
// after any other measurement. In mode 1 the fixed width comes in and goes back at every opening.
int RunRasterConvertDialog(int mode, double* fixedWidth, int again);
// The action of the "size_table" buttons (client data 0 in the conversion dialogs, 1 in
// rasterizing).
void RunPenSizeTableDialog(zds_callback_packet* packet);
// The fixed width comes in and goes back whatever the answer.
int RunRasterizeDialog(double* fixedWidth);
// "Hcolordialog" when `highlight` is non-zero, else "Rcolordialog". Always writes the result,
// the chosen colour only when the result is not 0; answers the result.
int RunColorDialog(int color, int* chosen, int* result, int highlight);

// The value of a text made only of digits and at most one '.', else 0: signs, exponents and blanks
// make a width 0.
double NumberValue(const wchar_t* text);
// Fills the whole image tile with the colour; when framed, draws its edge in colour 7.
void FillColorImage(zds_hdlg dialog, const wchar_t* tile, int color, int framed);
// The colour of the palette cell under a click in a tile of the given size: 24 columns by 5 rows,
// "hiside" (low = 0) or "loside" (low = 1).
int PaletteColorAt(int x, int y, int width, int height, int low);
// A colour from the text of a colour edit box: a number 0 to 255 or a colour word; false for
// anything else.
bool ColorFromText(const wchar_t* text, int* color);
