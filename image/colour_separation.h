// Colour separation: the model that gives each palette colour of a colour image to at most one
// named output image, the names of the separated files, and the preview that draws one colour's
// engine layer (or all colours of one output image) white on black into an area of a dialog.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A rectangle in dialog client coordinates; right and bottom lie just outside it.
struct ClrSepRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;

  std::int32_t width() const { return right - left; }
  std::int32_t height() const { return bottom - top; }
};

struct ClrSepPaletteEntry {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  std::uint8_t flags = 0;
};

// The logical palette the dialog shows the colours with: one entry per colour.
struct ClrSepPalette {
  static constexpr std::uint16_t kVersion = 0x300;
  std::uint16_t version = kVersion;
  std::uint16_t entryCount = 0;
  std::vector<ClrSepPaletteEntry> entries;
};

// One separation run: the palette, the output image of every colour (-1 for none), the output
// images' names and the drawing layers they may go on. Indices are 0-based; operations answer 1
// when done and 0 when refused.
class CColorSepData {
 public:
  // Palettes of more colours are refused.
  static constexpr std::int32_t kMaxColours = 256;
  // Generated names are the numbers below this one.
  static constexpr std::int32_t kNameNumberLimit = 512;

  CColorSepData() = default;
  virtual ~CColorSepData();
  CColorSepData(const CColorSepData&) = delete;
  CColorSepData& operator=(const CColorSepData&) = delete;

  // Every colour unassigned, images named "1", "2", ...; the pixel counts stay the caller's.
  int Init(std::int32_t colourCount, std::int32_t imageCount, const std::int32_t* pixelCounts);
  // After the caller added the layer names: 0 without any; with several, each image starts on
  // the first.
  int SetupImageLayers();
  // Frees the palette and empties the names and the assignment; counts, the per-image layer
  // switch and the image layers stay until the next Init and SetupImageLayers.
  void Reset();

  // Appends an image of the name, made unique first (the name is changed in place).
  int AddImage(std::wstring& name);
  // An empty name or one in use becomes the first number from the image count on that is not
  // in use; 0 when every number below kNameNumberLimit is.
  int MakeUniqueImageName(std::wstring& name) const;
  int HasImageName(const std::wstring& text) const;
  // Null out of range; valid until the names change.
  const wchar_t* ImageName(std::int32_t image) const;
  int SetImageName(std::int32_t image, const std::wstring& name);

  // The colour's image or -1; 0 for a colour out of range.
  std::int32_t ImageOfColour(std::int32_t colour) const;
  // Any image value is stored; 0 for a colour out of range.
  int SetImageOfColour(std::int32_t colour, std::int32_t image);
  std::int32_t ColourCountOfImage(std::int32_t image) const;
  // 0 out of range or without counts.
  std::int32_t PixelCount(std::int32_t colour) const;

  // Every colour to the image, also those of other images.
  int AssignAllColours(std::int32_t image);
  // Every unassigned colour to the image.
  int AssignFreeColours(std::int32_t image);
  // Every colour of the image unassigned.
  int ReleaseImageColours(std::int32_t image);

  // The drawing layer of the image: the single layer name, or the one chosen for the image.
  int ImageLayerName(std::int32_t image, std::wstring& text) const;

  std::int32_t colourCount() const { return colourCount_; }
  std::int32_t imageCount() const { return imageCount_; }
  // Null outside Init .. Reset.
  ClrSepPalette* palette() { return palette_.get(); }
  const ClrSepPalette* palette() const { return palette_.get(); }
  std::vector<std::wstring>& layerNames() { return layerNames_; }
  const std::vector<std::wstring>& layerNames() const { return layerNames_; }
  std::int32_t perImageLayers() const { return perImageLayers_; }
  // Index into the layer names for each image; read only while perImageLayers() is 1.
  std::vector<std::int32_t>& imageLayers() { return imageLayers_; }

 private:
  bool ValidImage(std::int32_t image) const { return image >= 0 && image < imageCount_; }
  bool ValidColour(std::int32_t colour) const {
    return colour >= 0 && std::size_t(colour) < assignment_.size();
  }

  std::int32_t colourCount_ = 0;
  std::unique_ptr<ClrSepPalette> palette_;
  std::vector<std::int32_t> assignment_;
  std::int32_t imageCount_ = 0;
  std::vector<std::wstring> imageNames_;
  std::int32_t perImageLayers_ = 0;
  std::vector<std::wstring> layerNames_;
  std::vector<std::int32_t> imageLayers_;
  const std::int32_t* pixelCounts_ = nullptr;
};

// One palette cell of the separation dialog: where it is drawn among the free colours and among
// the current image's colours, and whether it is selected for the next move.
struct CTile {
  ClrSepRect available;
  ClrSepRect assigned;
  std::int32_t selected = 0;
};

// A preview area of the separation dialog.
struct CDrawRasterImage {
  ClrSepRect rect;
};

// 1 when the name holds none of the characters \ / : * ? < > " |, so that it stays one file
// name inside the separated files' folder.
int IsValidImageName(const std::wstring& name);

// The separated file of an output image: folder (with its trailing separator), image name, "_",
// base name, ".", extension.
std::wstring SeparatedImagePath(const std::wstring& folder, const std::wstring& imageName,
                                const std::wstring& baseName, const std::wstring& extension);
// The same file as shown to the user, without the folder.
std::wstring SeparatedImageLabel(const std::wstring& imageName, const std::wstring& baseName,
                                 const std::wstring& extension);

// The dialog's device context as the preview draws into it; colours are 0x00BBGGRR.
class ClrSepDeviceContext {
 public:
  virtual ~ClrSepDeviceContext() = default;
  // Outlined and filled in the colour.
  virtual void FillRectangle(const ClrSepRect& rect, std::uint32_t colour) = 0;
  // A one-pixel pen line from (x1, y1) up to, not including, (x2, y2).
  virtual void DrawLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                        std::uint32_t colour) = 0;
  // Filled with the dialog face colour.
  virtual void FillFace(const ClrSepRect& rect) = 0;
};

// Installs the preview's run buffer for canvases up to the width and the preview's display
// callbacks in the engine; 0 after reporting when memory ran short, or when the engine refused.
int InstallPreview(std::int32_t width);
// Frees the run buffer and resets the engine's display callbacks to none: the caller installs
// its own again before the engine draws into the host image.
void ReleasePreview();
// The area black, then the colour's layer fitted into it white. 0 without a model, device
// context or installed preview, for a colour out of range, or an area wider than installed.
int PreviewColour(const CDrawRasterImage& area, ClrSepDeviceContext* context,
                  const CColorSepData* model, std::int32_t colour);
// As PreviewColour, with every colour of the output image white.
int PreviewImageColours(const CDrawRasterImage& area, ClrSepDeviceContext* context,
                        const CColorSepData* model, std::int32_t image);
// The area in the dialog face colour; 0 without a device context.
int FillPreviewFace(const CDrawRasterImage& area, ClrSepDeviceContext* context);

// The engine's display callbacks while a preview is installed.
int ClrSepDrawingInitializer(void* context, int rowOffset, int columnOffset, int rows,
                             int columns);
std::int32_t* ClrSepDrawRow(void* context);
int ClrSepDrawEnd(void* context);
