/*
 * Runs the two modal steps of a colour separation. The first dialog keeps three answers in its own
 * members for the caller to read. The second edits the caller's model in place: drags and buttons
 * change which image owns a colour, then cells, previews and count are redrawn from the model.
 * Both grids share one cell array indexed by colour, and currentImage_ decides in which grid a
 * colour is drawn. LayOutCells has to run before painting or hit testing, since both read its
 * rectangles.
 */
#include "image/colour_separation_dialogs.h"

#include <algorithm>
#include <filesystem>
#include <utility>
#include <vector>

#include "frame/dialog_mode.h"
#include "frame/help_file.h"
#include "frame/main_prompts.h"
#include "frame/output_folder.h"
#include "frame/prompt_tables.h"
#include "image/engine_wrappers.h"
#include "image/file_type_tables.h"

namespace {

DialogControl Make(int id, ControlKind kind, std::wstring text = {}, DialogRect rect = {}) {
  DialogControl control;
  control.id = id;
  control.kind = kind;
  control.text = std::move(text);
  control.rect = rect;
  return control;
}

DialogControl Hidden(DialogControl control) {
  control.visible = false;
  return control;
}

// Empty text fails, so std::stoi after this test has a digit to read. Callers also cap the length
// at four, which keeps the value at 9999 or below and stoi from throwing on overflow.
bool AllDigits(const std::wstring& text) {
  return !text.empty() && text.find_first_not_of(L"0123456789") == std::wstring::npos;
}

// The error_code overload does not throw, so a path that cannot be examined counts as not
// existing.
bool FileExists(const std::wstring& path) {
  std::error_code error;
  return std::filesystem::exists(FileSystemPath(path), error);
}

// Dialog 102's controls; their places do not matter to anything drawn.
std::vector<DialogControl> AssignLayersControls() {
  using K = ControlKind;
  return {Make(1047, K::kStatic, L"Number of active colors in image:  "), Make(1012, K::kStatic, L"#colors"),
          Make(1048, K::kStatic, L"Number of bitonal images to create:"), Make(1008, K::kEdit),
          Make(1013, K::kStatic, L"(1-\?\?\?)"), Make(1049, K::kGroup, L"Assign bitonal images to Acad layers"),
          Make(1005, K::kRadio, L"Use current Acad layer"),
          Make(1006, K::kRadio, L"Use user defined image name as Acad layer name"),
          Make(1007, K::kRadio, L"Select from existing Acad layers"),
          Make(1050, K::kGroup, L"Bitonal Image Output Format:"), Make(1041, K::kDropList),
          Make(1051, K::kButton, L"Next"), Make(IDCANCEL, K::kButton, L"Cancel")};
}

// Dialog 103's controls. The places of the areas, the swatch and the preview frames are client
// pixels of a 472 x 369 dialog.
constexpr DialogRect kAvailableFrame{9, 39, 91, 201};
// Has the size and top edge of kAvailableFrame and lies 100 pixels to its right. LayOutCells
// places assigned cells by a horizontal shift alone, so the two frames have to keep equal sizes
// and tops.
constexpr DialogRect kAssignedFrame{109, 39, 191, 201};
constexpr DialogRect kSwatchFrame{209, 39, 251, 81};
constexpr DialogRect kColourPreviewFrame{209, 99, 275, 133};
constexpr DialogRect kImagePreviewFrame{289, 99, 355, 133};

std::vector<DialogControl> ColourDialogControls() {
  using K = ControlKind;
  std::vector<DialogControl> controls = {
      Make(1053, K::kStatic, L"Select Image & Name:"), Make(1023, K::kComboBox),
      Make(1033, K::kButton, L"Rename"), Make(1032, K::kButton, L"New"),
      Make(1034, K::kGroup, L"Acad Layer:  "), Hidden(Make(1024, K::kDropList)),
      Hidden(Make(1045, K::kStatic, L"Layer name")), Make(1057, K::kGroup, L"Instructions :  ")};
  for (int id = 1058; id <= 1066; ++id)
    controls.push_back(Make(id, K::kStatic, L"-Update filename " + std::to_wstring(id - 1057)));
  const std::vector<DialogControl> rest = {
      Make(1069, K::kStatic, L"-Update filename 10"), Make(1036, K::kButton, L"Apply Separation"),
      Hidden(Make(9, K::kButton, L"Help")), Make(IDCANCEL, K::kButton, L"Cancel"),
      Make(1054, K::kStatic, L"Available:"), Make(1021, K::kFrame, {}, kAvailableFrame),
      Make(1026, K::kButton, L">"), Make(1027, K::kButton, L">>"), Make(1038, K::kButton, L">>|"),
      Make(1028, K::kButton, L"<<"), Make(1029, K::kButton, L"<"), Make(1055, K::kStatic, L"Assigned:"),
      Make(1015, K::kFrame, {}, kAssignedFrame), Make(1035, K::kStatic, L"###"),
      Make(1056, K::kStatic, L"Properties:"), Hidden(Make(1039, K::kFrame, {}, kColourPreviewFrame)),
      Hidden(Make(1067, K::kStatic, L"Preview a color by placing the mouse cursor over the color and click the right mouse button")),
      Make(1016, K::kFrame, {}, kSwatchFrame), Make(1012, K::kStatic, L"[001/256]"),
      Make(1037, K::kStatic, L"# pixcount"), Make(1043, K::kStatic, L"RGB:"), Make(1025, K::kStatic, L" 255, 0, 0"),
      Make(1044, K::kStatic, L"Assigned Image name:"), Make(1030, K::kStatic, L"imagename"),
      Hidden(Make(1046, K::kFrame, {}, kImagePreviewFrame)),
      Hidden(Make(1068, K::kStatic, L"Preview of all the colors selected for the currently selected image file.  Selected pixels will show as white on a black background."))};
  controls.insert(controls.end(), rest.begin(), rest.end());
  return controls;
}

DialogRect Shrunk(DialogRect rect) { return {rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1}; }

ClrSepRect ToSep(const DialogRect& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }
DialogRect ToDialog(const ClrSepRect& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

// The preview draws into the dialog's canvas, as it would into its device context.
class CanvasContext : public ClrSepDeviceContext {
 public:
  explicit CanvasContext(DialogCanvas& canvas) : canvas_(canvas) {}
  void FillRectangle(const ClrSepRect& rect, std::uint32_t colour) override {
    canvas_.FillRect(ToDialog(rect), colour);
  }
  // Narrows each coordinate separately, so one beyond 32767 wraps: 32768 becomes -32768.
  // Rectangles are passed on at full width.
  void DrawLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                std::uint32_t colour) override {
    // Device coordinates are 16-bit.
    canvas_.Line(std::int16_t(x1), std::int16_t(y1), std::int16_t(x2), std::int16_t(y2), colour);
  }
  void FillFace(const ClrSepRect& rect) override { canvas_.FillRect(ToDialog(rect), kFaceColour); }

 private:
  DialogCanvas& canvas_;
};

constexpr int kAssignTitlePrompt = 192;
constexpr int kColourTitlePrompt = 202;
constexpr int kNoLayerPrompt = 223;
constexpr int kNameInUsePrompt = 224;
constexpr int kNoMoreImagesPrompt = 225;
constexpr int kFileExistsPrompt = 244;
constexpr int kOverwritePrompt = 245;

}  // namespace

// The parent is ignored. imageCount_ starts at the colour count, but closing through Next takes
// the count from the edit field.
CClrSepAssignLayers::CClrSepAssignLayers(void*, std::int32_t colourCount, const std::wstring& imageName)
    : DialogWindow(L"Assign Image Layers", 275, 212, AssignLayersControls()),
      colourCount_(colourCount), imageCount_(colourCount), imageName_(imageName) {}

bool CClrSepAssignLayers::OnInitDialog() {
  SetTitle(std::wstring(DialogPromptText(kAssignTitlePrompt)) + L": " + imageName_);
  const std::pair<int, int> texts[] = {{1047, 193}, {1048, 194}, {1049, 195}, {1005, 199}, {1006, 198},
                                       {1007, 197}, {1050, 196}, {1051, 200}, {IDCANCEL, 240}};
  for (const auto& [id, prompt] : texts) SetText(id, DialogPromptText(prompt));
  SetText(1008, L"1");
  SetText(1012, std::to_wstring(colourCount_));
  SetText(1013, L"(1 - " + std::to_wstring(colourCount_) + L")");
  Check(1005, layerMode_ == 1);
  Check(1006, layerMode_ == 2);
  Check(1007, layerMode_ == 3);
  const CFileTypeTable& types = FileTypesSaveBitonal();
  for (int row = 0; types.formatAt(row) >= 0; ++row) {
    std::wstring description;
    if (types.descriptionFromFormat(types.formatAt(row), description) && !description.empty())
      AddItem(1041, description);
  }
  SelectItem(1041, 0);
  // Takes the first row's format now, so a user who never touches the list still leaves with one.
  outputFormat_ = types.formatAtOrZero(0);
  return true;
}

void CClrSepAssignLayers::OnCommand(int id, DialogNotification code) {
  switch (id) {
    case 1005: case 1006: case 1007:
      // Turns the ids 1005, 1006 and 1007 into the modes 1, 2 and 3, so the three ids have to stay
      // consecutive.
      if (code == DialogNotification::kClicked) layerMode_ = id - 1004;
      return;
    case 1008:
      if (code == DialogNotification::kChanged) CountChanged();
      return;
    case 1041:
      if (code == DialogNotification::kSelectionChanged) {
        const int format = FileTypesSaveBitonal().formatAt(Selection(1041));
        if (format >= 0) outputFormat_ = format;
      }
      return;
    // IDOK is treated as Next, so it too passes the range check instead of reaching the base
    // class.
    case 1051: case IDOK:
      if (code == DialogNotification::kClicked) Next();
      return;
    default:
      DialogWindow::OnCommand(id, code);
  }
}

// Corrects the field while the user types. Empty text passes as 0 so that a number can be retyped,
// a number outside 1 to colourCount_ becomes 1, and any other text loses its last character. With
// 16 colours, 12 is kept, 123 turns into 1, and 12a goes back to 12.
void CClrSepAssignLayers::CountChanged() {
  std::wstring text = Text(1008);
  if (text.empty()) {
    imageCount_ = 0;
  } else if (AllDigits(text) && text.size() <= 4) {
    const int n = std::stoi(text);
    if (n >= 1 && n <= colourCount_) {
      imageCount_ = n;
    } else {
      imageCount_ = 1;
      SetText(1008, L"1");
    }
  } else {
    text.pop_back();
    SetText(1008, text);
  }
}

// Reads the field again, because imageCount_ is 0 while the field is empty. Only a number in range
// closes the dialog; otherwise the field goes back to 1 and the dialog stays open.
void CClrSepAssignLayers::Next() {
  const std::wstring text = Text(1008);
  if (AllDigits(text) && text.size() <= 4) {
    const int n = std::stoi(text);
    if (n >= 1 && n <= colourCount_) {
      imageCount_ = n;
      EndDialog(IDOK);
      return;
    }
  }
  imageCount_ = 1;
  SetText(1008, L"1");
}

// The dialog's help button.
void CClrSepAssignLayers::OnHelp() { OpenHelpFile(); }

// Keeps both pointers without taking ownership, so the model and the names must outlive the
// dialog. Changes go straight into the model and Cancel does not undo them, so the caller has to
// act on the DoModal result.
CClrSepColorDlg::CClrSepColorDlg(void*, CColorSepData* model, const ClrSepImageNames* names)
    : DialogWindow(L"Color Separation/Color Dialog", 472, 369, ColourDialogControls()),
      model_(model), names_(names) {}

// Counterpart of InstallPreview in OnInitDialog. It runs even when OnInitDialog returned before
// installing anything.
CClrSepColorDlg::~CClrSepColorDlg() { ReleasePreview(); }

bool CClrSepColorDlg::OnInitDialog() {
  // The other methods use model_ without a test of their own, so the dialog must not go on without
  // it.
  if (!model_ || !names_) return false;
  SetTitle(std::wstring(DialogPromptText(kColourTitlePrompt)) + L": " + names_->fileName);
  const std::pair<int, int> texts[] = {
      {1053, 204}, {1033, 209}, {1032, 210}, {1034, 208}, {1057, 213}, {1069, 246}, {1036, 211},
      {9, 239},    {IDCANCEL, 240}, {1054, 203}, {1055, 205}, {1056, 206}, {1067, 242}, {1044, 207},
      {1068, 243}};
  for (const auto& [id, prompt] : texts) SetText(id, DialogPromptText(prompt));
  // Prompts 214 to 222 go to the ids in order; 1060, for example, gets 216. The tenth line takes
  // 246 from the table above.
  for (int id = 1058; id <= 1066; ++id) SetText(id, DialogPromptText(214 + id - 1058));

  if (DialogControl* list = Control(1023)) list->textLimit = 128;
  for (int image = 0; image < model_->imageCount(); ++image) AddItem(1023, model_->ImageName(image));
  SelectItem(1023, 0);
  if (model_->colourCount() == model_->imageCount()) Enable(1032, false);

  const std::vector<std::wstring>& layers = model_->layerNames();
  // With at most one layer there is nothing to choose, so its name appears as plain text, or the
  // no-layer prompt when it is missing or empty. The list appears only for several layers when the
  // model keeps one per image.
  if (layers.size() <= 1) {
    const std::wstring single = layers.empty() ? std::wstring() : layers.front();
    SetText(1045, single.empty() ? DialogPromptText(kNoLayerPrompt) : single);
    Show(1045, true);
  } else if (model_->perImageLayers() == 1) {
    for (const std::wstring& layer : layers)
      if (!layer.empty()) AddItem(1024, layer);
    SelectItem(1024, 0);
    Show(1024, true);
  }

  LayOutCells();
  UpdateColourCount();

  // One run buffer serves both previews, so it is sized for the wider frame.
  const int widest = std::max(Shrunk(kColourPreviewFrame).width(), Shrunk(kImagePreviewFrame).width());
  colourPreview_.rect = ToSep(FittedPreviewArea(1039));
  imagePreview_.rect = ToSep(FittedPreviewArea(1046));
  // Without its run buffer (reported by InstallPreview) the dialog goes on; the previews then
  // stay empty.
  InstallPreview(widest);

  // OnPaint leaves the colour preview alone until this is 1. With no colour chosen yet, the hint
  // about the right mouse button shows.
  previewShown_ = 1;
  previewColour_ = -1;
  PaintColourPreview();

  // Release-all stays off until ColoursMoved or ApplySelection turns it on. Buttons 1026 and 1029
  // are hidden because a mouse release moves the selected colours at once; OnCommand has no case
  // for them.
  Enable(1028, false);
  Show(1026, false);
  Show(1029, false);
  if (model_->imageCount() >= model_->colourCount()) Enable(1032, false);
  return true;
}

// ReditFitAspect adjusts the width and height of the frame's inside, and both are then cut to
// whole pixels, so rounding never makes the area larger than the fit. The result keeps the top
// left corner rather than being centred.
DialogRect CClrSepColorDlg::FittedPreviewArea(int frame) {
  DialogRect area = Shrunk(ControlRect(frame));
  double width = area.width(), height = area.height();
  ReditFitAspect(0, width, height);
  area.right = area.left + int(width);
  area.bottom = area.top + int(height);
  return area;
}

// Divides the available area into four columns and as many rows as the colours need, then derives
// each assigned cell by shifting its twin sideways. Index i is the same colour in both grids.
// Colours beyond kCells get no rectangle.
void CClrSepColorDlg::LayOutCells() {
  available_ = Shrunk(ControlRect(1021));
  assigned_ = Shrunk(ControlRect(1015));
  swatch_ = Shrunk(ControlRect(1016));
  // Adding 0.999 before truncating rounds up: 4 colours give 1.999 and one row, 5 give 2.249 and
  // two. No colours give 0 rows, which the next line turns into 64 so that the height is not
  // divided by zero.
  int rows = int(model_->colourCount() / double(kColumns) + 0.999);
  if (rows <= 0 || rows > kCells / kColumns) rows = kCells / kColumns;
  const int cellWidth = int(available_.width() / double(kColumns));
  const int cellHeight = int(available_.height() / double(rows));
  // Splits the pixels lost to truncation between both sides. In an area 160 pixels high, 256
  // colours make 64 rows of height 2, using 128 pixels, so the grid starts 16 pixels down.
  const int xOffset = int((available_.width() - kColumns * cellWidth) / 2.0);
  const int yOffset = int((available_.height() - rows * cellHeight) / 2.0);
  const int shift = assigned_.left - available_.left;
  const int count = std::min(model_->colourCount(), kCells);
  for (int i = 0; i < count; ++i) {
    const int row = i / kColumns, column = i % kColumns;
    ClrSepRect& cell = cells_[std::size_t(i)].available;
    cell.left = available_.left + xOffset + column * cellWidth;
    cell.top = available_.top + yOffset + row * cellHeight;
    cell.right = cell.left + cellWidth;
    cell.bottom = cell.top + cellHeight;
    cells_[std::size_t(i)].assigned = {cell.left + shift, cell.top, cell.right + shift, cell.bottom};
  }
}

// Packs red into the lowest byte, then green, then blue: 255, 128, 0 gives 0x0080FF.
// PaintColourPreview unpacks the same order. A missing palette or an index outside it gives 0,
// which is black.
std::uint32_t CClrSepColorDlg::PaletteColour(int colour) const {
  const ClrSepPalette* palette = model_->palette();
  if (!palette || colour < 0 || std::size_t(colour) >= palette->entries.size()) return 0;
  const ClrSepPaletteEntry& entry = palette->entries[std::size_t(colour)];
  return std::uint32_t(entry.red) | std::uint32_t(entry.green) << 8 | std::uint32_t(entry.blue) << 16;
}

void CClrSepColorDlg::OnPaint() {
  PaintCells();
  PaintImagePreview();
  if (previewShown_ == 1) PaintColourPreview();
}

// Both areas are cleared first, because a colour is drawn in one grid only and its place in the
// other must look empty. Free colours and those of other images stay in the available grid.
void CClrSepColorDlg::PaintCells() {
  canvas().FillRect(available_, kDesktopColour);
  canvas().FillRect(assigned_, kDesktopColour);
  const int count = std::min(model_->colourCount(), kCells);
  for (int i = 0; i < count; ++i) {
    const std::int32_t image = model_->ImageOfColour(i);
    const CTile& cell = cells_[std::size_t(i)];
    const DialogRect place = ToDialog(image == currentImage_ ? cell.assigned : cell.available);
    canvas().FillRect(place, PaletteColour(i));
    if (image >= 0 && image != currentImage_) {
      // Taken by another image: sunken, with a mark in its lower right third.
      canvas().SunkenEdge(place);
      // In a cell 20 pixels wide the mark runs from 6 to 2 pixels before the right edge, which
      // leaves the sunken border visible.
      const DialogRect mark{place.right - place.width() / 3, place.bottom - place.height() / 3,
                            place.right - 2, place.bottom - 2};
      canvas().FillRect(mark, kDesktopColour);
      canvas().Line(mark.left, mark.top, mark.left, mark.bottom, 0);
      canvas().Line(mark.left, mark.top, mark.right, mark.top, 0);
    } else {
      canvas().EtchedEdge(place);
    }
  }
}

// Reads the image's colours from the model, so owners must be changed before this is called. An
// image without colours gets plain face colour and the explanatory text.
void CClrSepColorDlg::PaintImagePreview() {
  CanvasContext context(canvas());
  if (currentImage_ < 0 || model_->ColourCountOfImage(currentImage_) == 0) {
    FillPreviewFace(imagePreview_, &context);
    Show(1068, true);
    return;
  }
  Show(1068, false);
  PreviewImageColours(imagePreview_, &context, model_, currentImage_);
}

void CClrSepColorDlg::ShowProperties(bool shown) {
  for (int id : {1016, 1012, 1037, 1025, 1043, 1044, 1030}) Show(id, shown);
}

// Draws one of two states: a negative previewColour_ hides the properties and shows the hint, any
// other value does the reverse and fills the fields from the model.
void CClrSepColorDlg::PaintColourPreview() {
  CanvasContext context(canvas());
  if (previewColour_ < 0) {
    ShowProperties(false);
    FillPreviewFace(colourPreview_, &context);
    Show(1067, true);
    return;
  }
  ShowProperties(true);
  canvas().FillRect(swatch_, PaletteColour(previewColour_));
  canvas().SunkenEdge(swatch_);
  const std::uint32_t colour = PaletteColour(previewColour_);
  // Colours are counted from 1 for the user: index 0 of 16 reads [1-16].
  SetText(1012, L"[" + std::to_wstring(previewColour_ + 1) + L"-" + std::to_wstring(model_->colourCount()) + L"]");
  SetText(1025, std::to_wstring(colour & 0xFF) + L", " + std::to_wstring((colour >> 8) & 0xFF) + L", " +
                    std::to_wstring((colour >> 16) & 0xFF));
  const wchar_t* image = model_->ImageName(model_->ImageOfColour(previewColour_));
  SetText(1030, image ? image : L"");
  SetText(1037, L"#" + std::to_wstring(model_->PixelCount(previewColour_)));
  Show(1067, false);
  PreviewColour(colourPreview_, &context, model_, previewColour_);
}

void CClrSepColorDlg::ClearColourPreview() {
  previewColour_ = -1;
  PaintColourPreview();
}

void CClrSepColorDlg::UpdateColourCount() {
  SetText(1035, std::to_wstring(model_->ColourCountOfImage(currentImage_)));
}

// Full refresh after a button or an image change. The colour preview is dropped, since the owner
// it names may have changed.
void CClrSepColorDlg::ColoursMoved() {
  PaintCells();
  PaintImagePreview();
  ClearColourPreview();
  Enable(1027, true);
  Enable(1028, true);
  UpdateColourCount();
}

// Expects currentImage_ to be set already. Old selections are dropped, and the layer list follows
// the layer stored for the new image.
void CClrSepColorDlg::RefreshForCurrentImage() {
  for (CTile& cell : cells_) cell.selected = 0;
  ColoursMoved();
  const std::vector<std::int32_t>& layers = model_->imageLayers();
  // The cast below turns a negative index into a huge one, so the size test rejects it as well.
  if (model_->perImageLayers() == 1 && !model_->layerNames().empty() &&
      std::size_t(currentImage_) < layers.size()) {
    SelectItem(1024, layers[std::size_t(currentImage_)]);
  }
}

// Works by position alone: the empty place of a colour drawn in the other grid still answers with
// that colour. fromAvailable is set when the point lies in either area, even beside the cells
// where the result is -1, and is left untouched outside both.
int CClrSepColorDlg::HitTest(int x, int y, bool& fromAvailable) const {
  const int count = std::min(model_->colourCount(), kCells);
  if (available_.contains(x, y)) {
    fromAvailable = true;
    for (int i = 0; i < count; ++i)
      if (ToDialog(cells_[std::size_t(i)].available).contains(x, y)) return i;
  } else if (assigned_.contains(x, y)) {
    fromAvailable = false;
    for (int i = 0; i < count; ++i)
      if (ToDialog(cells_[std::size_t(i)].assigned).contains(x, y)) return i;
  }
  return -1;
}

// Turns one press and release into a move. Colours picked in the available area go to the current
// image, even from another owner; those picked in the assigned area become free. Pressing in one
// area and releasing in the other does nothing. Each false return comes before the model is
// changed.
bool CClrSepColorDlg::ApplySelection(int pressX, int pressY, int releaseX, int releaseY) {
  for (CTile& cell : cells_) cell.selected = 0;
  const bool pressAvailable = available_.contains(pressX, pressY);
  const bool pressAssigned = assigned_.contains(pressX, pressY);
  const bool releaseAvailable = available_.contains(releaseX, releaseY);
  const bool releaseAssigned = assigned_.contains(releaseX, releaseY);
  bool fromAvailable = false;
  // A press outside both areas makes the release count as a click. OnMouse resets the press to 0,
  // 0, which is outside both, so a release with no press before it is handled here too.
  const bool single = (releaseAvailable || releaseAssigned) && !pressAvailable && !pressAssigned;
  const bool range = (pressAvailable && releaseAvailable) || (pressAssigned && releaseAssigned);
  if (single || (range && pressX == releaseX && pressY == releaseY)) {
    const int hit = HitTest(releaseX, releaseY, fromAvailable);
    if (hit < 0) return false;
    cells_[std::size_t(hit)].selected = 1;
  } else if (range) {
    const int second = HitTest(releaseX, releaseY, fromAvailable);
    const int first = HitTest(pressX, pressY, fromAvailable);
    if (first < 0 || second < 0) return false;
    // The two cells are corners of a block. From 1 to 10 the columns are 1 and 2, which selects 1,
    // 2, 5, 6, 9 and 10.
    const int low = std::min(first, second), high = std::max(first, second);
    const int lowColumn = low % kColumns, highColumn = high % kColumns;
    bool any = false;
    for (int i = low; i <= high; ++i)
      if (i % kColumns >= lowColumn && i % kColumns <= highColumn) {
        cells_[std::size_t(i)].selected = 1;
        any = true;
      }
    if (!any) return false;
  } else {
    return false;
  }
  const int count = std::min(model_->colourCount(), kCells);
  for (int i = 0; i < count; ++i) {
    CTile& cell = cells_[std::size_t(i)];
    if (!cell.selected) continue;
    // Has to be read before the owner changes, because it tells which place to blank.
    const bool wasShownAssigned = model_->ImageOfColour(i) == currentImage_;
    model_->SetImageOfColour(i, fromAvailable ? currentImage_ : -1);
    canvas().FillRect(ToDialog(wasShownAssigned ? cell.assigned : cell.available), kDesktopColour);
    const DialogRect place = ToDialog(fromAvailable ? cell.assigned : cell.available);
    canvas().FillRect(place, PaletteColour(i));
    canvas().EtchedEdge(place);
  }
  // The moved cells are already redrawn one by one, so PaintCells is not needed here, unlike in
  // ColoursMoved.
  PaintImagePreview();
  ClearColourPreview();
  Enable(1027, true);
  Enable(1028, true);
  UpdateColourCount();
  return true;
}

bool CClrSepColorDlg::OnMouse(MouseAction action, int x, int y) {
  bool fromAvailable = false;
  switch (action) {
    case MouseAction::kRightUp: {
      const int hit = HitTest(x, y, fromAvailable);
      // A miss stores -1, so a right click beside the cells brings the hint back.
      previewColour_ = hit;
      PaintColourPreview();
      return hit >= 0;
    }
    case MouseAction::kLeftDown:
      pressX_ = x;
      pressY_ = y;
      return true;
    case MouseAction::kLeftUp: {
      const bool applied = ApplySelection(pressX_, pressY_, x, y);
      pressX_ = pressY_ = 0;
      return applied;
    }
    case MouseAction::kLeftDoubleClick:
      return false;
  }
  return false;
}

void CClrSepColorDlg::OnCommand(int id, DialogNotification code) {
  if (code == DialogNotification::kSelectionChanged) {
    // Skips a missing selection and the image already shown, so the refresh runs only on a real
    // change.
    if (id == 1023 && Selection(1023) >= 0 && Selection(1023) != currentImage_) {
      currentImage_ = Selection(1023);
      RefreshForCurrentImage();
    } else if (id == 1024 && model_->perImageLayers() == 1 && !model_->layerNames().empty() &&
               std::size_t(currentImage_) < model_->imageLayers().size()) {
      model_->imageLayers()[std::size_t(currentImage_)] = Selection(1024);
    }
    return;
  }
  if (code != DialogNotification::kClicked) return;
  switch (id) {
    case 1027:
      // The model's answer decides whether to repaint; zero leaves the screen alone.
      if (model_->AssignAllColours(currentImage_)) ColoursMoved();
      return;
    case 1038:
      if (model_->AssignFreeColours(currentImage_)) ColoursMoved();
      return;
    case 1028:
      if (model_->ReleaseImageColours(currentImage_)) ColoursMoved();
      return;
    case 1032:
      NewImage();
      return;
    // IDOK renames here instead of closing. The dialog ends with IDOK only through
    // ConfirmOverwrite.
    case 1033: case IDOK:
      RenameImage();
      return;
    case 1036:
      ConfirmOverwrite();
      return;
    case 9:
      OnHelp();
      return;
    case IDCANCEL:
      EndDialog(IDCANCEL);
      return;
    default:
      return;
  }
}

// The dialog's help button.
void CClrSepColorDlg::OnHelp() { OpenHelpFile(); }

std::wstring CClrSepColorDlg::OutputPath(const std::wstring& imageName) const {
  return SeparatedImagePath(names_->folder, imageName, names_->baseName, names_->extension);
}

void CClrSepColorDlg::NewImage() {
  if (model_->imageCount() + 1 >= model_->colourCount()) {
    AppMessageBox(nullptr, DialogPromptText(kNoMoreImagesPrompt), MB_OK);
    Enable(1032, false);
    return;
  }
  std::wstring name = Text(1023);
  // A name in use is replaced by an empty one, and the validity test below then judges that.
  if (!name.empty() && model_->HasImageName(name)) name.clear();
  if (!IsValidImageName(name)) {
    AppMessageBox(nullptr, PromptText(prompt::kInvalidImageName), MB_OK);
    return;
  }
  if (!model_->AddImage(name)) return;
  AddItem(1023, name);
  currentImage_ = model_->imageCount() - 1;
  SelectItem(1023, currentImage_);
  RefreshForCurrentImage();
}

// The file test precedes the unchanged-name test, so confirming the current name still gives a
// message when its file exists. The model and the list change only after all tests have passed.
void CClrSepColorDlg::RenameImage() {
  const std::wstring name = Text(1023);
  if (name.empty()) return;
  if (IsValidImageName(name) && FileExists(OutputPath(name))) {
    AppMessageBox(nullptr, FormatDialogPrompt(kFileExistsPrompt, {OutputPath(name)}).c_str(), MB_OK);
    return;
  }
  const wchar_t* current = model_->ImageName(currentImage_);
  if (current && name == current) return;
  if (!IsValidImageName(name)) {
    AppMessageBox(nullptr, PromptText(prompt::kInvalidImageName), MB_OK);
    return;
  }
  if (model_->HasImageName(name)) {
    AppMessageBox(nullptr, DialogPromptText(kNameInUsePrompt), MB_OK);
    return;
  }
  if (!model_->SetImageName(currentImage_, name)) return;
  // Replaces the row at the same position, because list rows double as image indices in OnCommand.
  DeleteItem(1023, currentImage_);
  InsertItem(1023, currentImage_, name);
  SelectItem(1023, currentImage_);
  if (previewColour_ >= 0) {
    const wchar_t* image = model_->ImageName(model_->ImageOfColour(previewColour_));
    SetText(1030, image ? image : L"");
  }
}

// Closes with IDOK when no output file exists, when overwriting needs no question, or when the
// user says yes. Any other answer leaves the dialog open with the assignments as they are.
void CClrSepColorDlg::ConfirmOverwrite() {
  std::wstring list;
  int existing = 0;
  for (int image = 0; image < model_->imageCount(); ++image) {
    const wchar_t* name = model_->ImageName(image);
    if (!name || !FileExists(OutputPath(name))) continue;
    // Names at most four files: six existing ones read a, b, c, d, ... and the sixth is only
    // counted.
    if (existing < 4) {
      list += SeparatedImageLabel(name, names_->baseName, names_->extension) + L", ";
    } else if (existing == 4) {
      list += L"...";
    }
    ++existing;
  }
  if (existing == 0 || OverwriteWithoutAsking()) {
    EndDialog(IDOK);
    return;
  }
  const std::wstring text = DialogPromptText(kOverwritePrompt) + list;
  if (AppMessageBox(nullptr, text.c_str(), MB_YESNO | MB_ICONINFORMATION) == IDYES) EndDialog(IDOK);
}
