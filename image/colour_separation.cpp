/*
 * Holds the colour separation model and draws its preview. In the model one array gives each
 * colour its image, or -1 while it is free, and the assigning, releasing and counting methods work
 * on that array alone. The preview lives in one file-wide state: InstallPreview allocates the run
 * buffer and registers the callbacks, a Preview call selects the layers and has the engine redraw,
 * and the engine's callbacks turn each row's runs into lines on the device context. InstallPreview
 * must succeed before anything is drawn, and ReleasePreview ends its use.
 */
#include "image/colour_separation.h"

#include <algorithm>
#include <new>

#include "frame/error_reporter.h"
#include "image/engine_wrappers.h"
#include "platform/host/editor/command_line.h"
#include "raster/rastedit/redit_answers.h"

CColorSepData::~CColorSepData() { Reset(); }

int CColorSepData::Init(std::int32_t colourCount, std::int32_t imageCount,
                        const std::int32_t* pixelCounts) {
  // Runs before the arguments are checked, so a refused call also leaves the model empty.
  Reset();
  if (colourCount < 0 || colourCount > kMaxColours || imageCount < 0) return 0;
  colourCount_ = colourCount;
  imageCount_ = imageCount;
  // Only the pointer is kept: the caller's array must hold colourCount values and outlive its use
  // here.
  pixelCounts_ = pixelCounts;
  perImageLayers_ = 0;
  try {
    palette_ = std::make_unique<ClrSepPalette>();
    palette_->entryCount = std::uint16_t(colourCount);
    palette_->entries.resize(std::size_t(colourCount));
    assignment_.assign(std::size_t(colourCount), -1);
    imageNames_.resize(std::size_t(imageCount));
    for (std::int32_t i = 0; i < imageCount; ++i)
      imageNames_[std::size_t(i)] = std::to_wstring(i + 1);
  } catch (const std::bad_alloc&) {
    // Memory may run out halfway, so whatever was already built is dropped.
    Reset();
    return 0;
  }
  return 1;
}

int CColorSepData::SetupImageLayers() {
  if (layerNames_.empty()) return 0;
  // With a single layer the switch stays at the 0 that Init set, and ImageLayerName answers that
  // layer for every image.
  if (layerNames_.size() == 1) return 1;
  perImageLayers_ = 1;
  imageLayers_.assign(std::size_t(imageCount_), 0);
  return 1;
}

// Emptying the assignment makes ValidColour refuse every colour, although colourCount_ keeps its
// value.
void CColorSepData::Reset() {
  palette_.reset();
  imageNames_.clear();
  layerNames_.clear();
  assignment_.clear();
  pixelCounts_ = nullptr;
}

int CColorSepData::AddImage(std::wstring& name) {
  if (MakeUniqueImageName(name) == 0) return 0;
  try {
    imageNames_.push_back(name);
    // The layer list has an entry per image only in per-image mode; a new image starts on the
    // first layer.
    if (perImageLayers_ == 1) imageLayers_.push_back(0);
  } catch (const std::bad_alloc&) {
    // If the second push_back fails the name is already in the list, so it is cut back to the
    // unchanged count.
    imageNames_.resize(std::size_t(imageCount_));
    return 0;
  }
  ++imageCount_;
  return 1;
}

// With three images named "1", "2" and "3", an empty name tries "3" first, finds it in use and
// becomes "4".
int CColorSepData::MakeUniqueImageName(std::wstring& name) const {
  if (!name.empty() && HasImageName(name) == 0) return 1;
  for (std::int32_t i = imageCount_; i < kNameNumberLimit; ++i) {
    name = std::to_wstring(i);
    if (HasImageName(name) == 0) return 1;
  }
  return 0;
}

int CColorSepData::HasImageName(const std::wstring& text) const {
  return std::find(imageNames_.begin(), imageNames_.end(), text) != imageNames_.end() ? 1 : 0;
}

const wchar_t* CColorSepData::ImageName(std::int32_t image) const {
  // The size is checked as well because Reset empties the names but leaves the image count.
  if (!ValidImage(image) || std::size_t(image) >= imageNames_.size()) return nullptr;
  return imageNames_[std::size_t(image)].c_str();
}

int CColorSepData::SetImageName(std::int32_t image, const std::wstring& name) {
  if (!ValidImage(image) || std::size_t(image) >= imageNames_.size()) return 0;
  imageNames_[std::size_t(image)] = name;
  return 1;
}

// The answer 0 is also the index of the first image, so it alone does not tell a caller that the
// colour was out of range.
std::int32_t CColorSepData::ImageOfColour(std::int32_t colour) const {
  return ValidColour(colour) ? assignment_[std::size_t(colour)] : 0;
}

// Storing -1 sets the colour free again.
int CColorSepData::SetImageOfColour(std::int32_t colour, std::int32_t image) {
  if (!ValidColour(colour)) return 0;
  assignment_[std::size_t(colour)] = image;
  return 1;
}

std::int32_t CColorSepData::ColourCountOfImage(std::int32_t image) const {
  if (!ValidImage(image)) return 0;
  return std::int32_t(std::count(assignment_.begin(), assignment_.end(), image));
}

std::int32_t CColorSepData::PixelCount(std::int32_t colour) const {
  if (pixelCounts_ == nullptr || !ValidColour(colour)) return 0;
  return pixelCounts_[colour];
}

int CColorSepData::AssignAllColours(std::int32_t image) {
  if (!ValidImage(image)) return 0;
  std::fill(assignment_.begin(), assignment_.end(), image);
  return 1;
}

// For image 2, the assignment {-1, 0, -1, 1} becomes {2, 0, 2, 1}.
int CColorSepData::AssignFreeColours(std::int32_t image) {
  if (!ValidImage(image)) return 0;
  std::replace(assignment_.begin(), assignment_.end(), -1, image);
  return 1;
}

// The image itself and its name stay; only its colours become free for AssignFreeColours.
int CColorSepData::ReleaseImageColours(std::int32_t image) {
  if (!ValidImage(image)) return 0;
  std::replace(assignment_.begin(), assignment_.end(), image, -1);
  return 1;
}

int CColorSepData::ImageLayerName(std::int32_t image, std::wstring& text) const {
  if (!ValidImage(image) || layerNames_.empty()) return 0;
  if (perImageLayers_ == 0) {
    text = layerNames_.front();
    return 1;
  }
  if (std::size_t(image) >= imageLayers_.size()) return 0;
  const std::int32_t k = imageLayers_[std::size_t(image)];
  // Callers can write any index through imageLayers(), so it is checked here before use.
  if (k < 0 || std::size_t(k) >= layerNames_.size()) return 0;
  text = layerNames_[std::size_t(k)];
  return 1;
}

// An empty name passes too, as it holds none of the characters.
int IsValidImageName(const std::wstring& name) {
  return name.find_first_of(L"\\/:*?<>\"|") == std::wstring::npos ? 1 : 0;
}

std::wstring SeparatedImagePath(const std::wstring& folder, const std::wstring& imageName,
                                const std::wstring& baseName, const std::wstring& extension) {
  return folder + SeparatedImageLabel(imageName, baseName, extension);
}

// Image "2" of base "map" with extension "tif" gives "2_map.tif"; the extension comes without its
// dot.
std::wstring SeparatedImageLabel(const std::wstring& imageName, const std::wstring& baseName,
                                 const std::wstring& extension) {
  return imageName + L"_" + baseName + L"." + extension;
}

namespace {

constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kWhite = 0xFFFFFF;
// The engine writes a run list of at most width + 1 values and its end mark; a little more room.
constexpr std::int32_t kRunBufferSlack = 5;

// What the engine hands back to the callbacks: the row being delivered and the run buffer.
struct PreviewRowContext {
  // Counted from the top of the preview area; ClrSepDrawRow moves it on after each row.
  std::int32_t row = 0;
  // Points into the run buffer of the preview state, which owns it.
  std::int32_t* runs = nullptr;
};

// One preview at a time: the dialog installs it when it opens and releases it when it closes.
struct PreviewState {
  std::vector<std::int32_t> runs;
  // 0 means that no preview is installed, and BeginPreview then refuses to draw.
  std::int32_t width = 0;
  PreviewRowContext rowContext;
  // Set only while a Preview call runs; with null here ClrSepDrawRow draws nothing.
  ClrSepDeviceContext* context = nullptr;
  std::int32_t originX = 0;
  std::int32_t originY = 0;
};

PreviewState preview;

// Does nothing, since ClrSepDrawRow draws all runs in kWhite.
void EmptyColourCallback(std::int32_t, std::int32_t) {}

// The area black and the preview's drawing target set; false when nothing can be drawn.
bool BeginPreview(const CDrawRasterImage& area, ClrSepDeviceContext* context,
                  const CColorSepData* model) {
  if (model == nullptr || context == nullptr || preview.width == 0) return false;
  // The engine writes a run list as wide as the canvas into the buffer.
  if (area.rect.width() > preview.width) return false;
  context->FillRectangle(area.rect, kBlack);
  preview.context = context;
  preview.originX = area.rect.left;
  preview.originY = area.rect.top;
  return true;
}

// The engine layers carry the same numbers as the palette colours, so this covers one layer per
// colour.
void HideColourLayers(const CColorSepData& model) {
  for (std::int32_t layer = 0; layer < model.colourCount(); ++layer)
    ReditSetLayerVisible(layer, 0);
}

void ShowLayerInArea(std::int32_t layer, const CDrawRasterImage& area) {
  ReditSetLayerVisible(layer, 1);
  ReditZoomLayerCanvas(layer, area.rect.width(), area.rect.height(), 0, 0);
}

}  // namespace

int InstallPreview(std::int32_t width) {
  preview.runs.clear();
  preview.width = 0;
  if (width < 0) return 0;
  try {
    // A width of 640 gives 645 values.
    preview.runs.assign(std::size_t(width) + kRunBufferSlack, 0);
  } catch (const std::bad_alloc&) {
    ReportEditError(kReditEngineShutDown);
    return 0;
  }
  // Set only once the buffer exists, so a failed allocation leaves the preview uninstalled.
  preview.width = width;
  // The engine and the row context both hold the buffer's address, so the vector must not be
  // resized while the preview is installed.
  preview.rowContext = {0, preview.runs.data()};
  if (ReditInstallDisplay(0, preview.runs.data(), &preview.rowContext, EmptyColourCallback,
                          ClrSepDrawingInitializer, ClrSepDrawRow, ClrSepDrawEnd) != 0) {
    // A nonzero answer is a refusal; the buffer is freed and the engine's callbacks are reset.
    ReleasePreview();
    return 0;
  }
  return 1;
}

void ReleasePreview() {
  preview.runs.clear();
  preview.runs.shrink_to_fit();
  preview.width = 0;
  preview.rowContext = {};
  ReditResetFunctions();
}

int PreviewColour(const CDrawRasterImage& area, ClrSepDeviceContext* context,
                  const CColorSepData* model, std::int32_t colour) {
  // Checked before BeginPreview paints, so a bad colour leaves the area as it was.
  if (model == nullptr || colour < 0 || colour >= model->colourCount()) return 0;
  if (!BeginPreview(area, context, model)) return 0;
  // Layers shown by an earlier preview would otherwise be drawn along with this one.
  HideColourLayers(*model);
  ShowLayerInArea(colour, area);
  ReditForegroundRedraw();
  // The device context belongs to the caller, so it is not kept for callbacks that come after this
  // call.
  preview.context = nullptr;
  return 1;
}

// An image without colours still answers 1 and leaves the area black.
int PreviewImageColours(const CDrawRasterImage& area, ClrSepDeviceContext* context,
                        const CColorSepData* model, std::int32_t image) {
  if (model == nullptr || image < 0 || image >= model->imageCount()) return 0;
  if (!BeginPreview(area, context, model)) return 0;
  HideColourLayers(*model);
  bool shown = false;
  for (std::int32_t colour = 0; colour < model->colourCount(); ++colour) {
    if (model->ImageOfColour(colour) != image) continue;
    ShowLayerInArea(colour, area);
    shown = true;
  }
  // With nothing shown the engine's canvas is still the last one set, possibly not this area's.
  if (shown) ReditForegroundRedraw();
  preview.context = nullptr;
  return 1;
}

int FillPreviewFace(const CDrawRasterImage& area, ClrSepDeviceContext* context) {
  if (context == nullptr) return 0;
  context->FillFace(area.rect);
  return 1;
}

int ClrSepDrawingInitializer(void* context, int rowOffset, int, int, int) {
  if (context == nullptr) {
    zcutPrintf(L"Error: DrawingInitializer() Context is NULL\n");
    return 0;
  }
  // The rows that follow are counted from this offset.
  static_cast<PreviewRowContext*>(context)->row = rowOffset;
  return 1;
}

std::int32_t* ClrSepDrawRow(void* context) {
  auto* row = static_cast<PreviewRowContext*>(context);
  // Without a row context nothing is drawn, but the engine still gets the run buffer if there is
  // one.
  if (row == nullptr) return preview.runs.empty() ? nullptr : preview.runs.data();
  if (preview.context != nullptr) {
    // With an origin of 10, the runs {2, 5, -1} draw columns 12 to 14; the first -1 ends the list.
    const std::int32_t y = preview.originY + row->row;
    // Runs are {first column, end column exclusive}, as the line's end point is.
    for (const std::int32_t* run = row->runs; run[0] != -1 && run[1] != -1; run += 2)
      preview.context->DrawLine(preview.originX + run[0], y, preview.originX + run[1], y, kWhite);
  }
  // Advances even when nothing was drawn, so the count keeps pace with the engine.
  ++row->row;
  // Hands the same buffer back for the next row, which is why the runs are drawn before returning.
  return row->runs;
}

int ClrSepDrawEnd(void* context) {
  if (context != nullptr) static_cast<PreviewRowContext*>(context)->row = 0;
  return 1;
}
