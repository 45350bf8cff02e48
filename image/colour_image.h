// A colour image of the drawing as the colour workflows use it: its definition and host image,
// the colours it really uses, one engine raster layer per used colour, and its reduction to
// fewer colours in place.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/database/error_status.h"
#include "platform/host/database/geometry_types.h"
#include "platform/host/database/object_id.h"
#include "platform/host/database/resbuf.h"

class CColorSepData;
class ZcDbRasterImageDef;
namespace Ztil {
class Image;
}

class CIsmColorImage {
 public:
  // The colour tables hold up to this many entries; counting stops at kCountLimit colours.
  static constexpr int kTableSize = 261;
  static constexpr int kCountLimit = 260;

  CIsmColorImage() = default;
  virtual ~CIsmColorImage();
  CIsmColorImage(const CIsmColorImage&) = delete;
  CIsmColorImage& operator=(const CIsmColorImage&) = delete;

  // Reads what the entity's definition and image tell: resolution, sizes, depth, organisation,
  // file names and, for a palette image, the palette size. 0 after a message.
  int Init(ZcDbObjectId entity);
  void Reset();
  // Opens the definition for write and its image; 1 when open (also when it already was).
  int OpenReadImage();
  // Closes the image and the definition, putting back the resolution read by Init when the
  // host changed it meanwhile.
  void CloseImage();

  // The number of colours in use (2 for a bitonal image, at most kCountLimit), with the use
  // count, colour and palette index of each in the tables.
  int CountImageColors();
  // Creates engine raster layer i (slot i current) of the image's size and resolution for each
  // colour i, then draws the colours into them. 1 when all are made and drawn.
  int CreateColorLayers();
  // Closes the engine raster layers of the colours, the last first; 1 when all closed.
  int CloseColorLayers();
  // The names of separated images: the file name without its extension, and the extension of
  // the bitonal file-type table's row of the format (none: "tif" with the format set to 22).
  int SetOutputNames(std::int32_t& format);
  // Writes each output image that holds colours, its colours' layers merged into the first
  // one's, as the file folder + name + "_" + base name + "." + extension in the format, and
  // attaches it on a drawing layer: layer mode 2 the image's name, 3 the drawing layer chosen for
  // it, any other (or no name) the configured image layer. 1 when every image is written and
  // attached; 0 at the first failure, after its message.
  int WriteSeparatedImages(const CColorSepData& data, std::int32_t format, std::int32_t layerMode);
  // Attaches the file as a new image on the layer at the origin, with the colour image's
  // orientation, shown transparent and unclipped. 1 when attached and so shown.
  int AttachSeparatedImage(const wchar_t* fileName, const wchar_t* layerName);
  // Reduces the image's colours to the target in place (at most 2: a bitonal image); the
  // definition is then marked modified. 1 on success.
  int ReduceColors(std::int32_t target);
  // Reduces the image to two colours (the darker one black) and saves the bitonal result under
  // a name the user chooses, never the colour original's; cancelled, the original is read back.
  // 1 when saved.
  int ConvertToBitonal();

  std::int32_t colourCount() const { return colourCount_; }
  std::int32_t paletteSize() const { return paletteSize_; }
  std::int32_t width() const { return width_; }
  std::int32_t height() const { return height_; }
  std::int32_t bitsPerPixel() const { return bitsPerPixel_; }
  std::int32_t colourDepth() const { return colourDepth_; }
  std::int32_t organization() const { return organization_; }
  double dpi() const { return dpi_; }
  const std::wstring& fileName() const { return fileName_; }
  const std::wstring& sourceFileName() const { return sourceFileName_; }
  const std::wstring& folder() const { return folder_; }
  const std::wstring& outputBaseName() const { return outputBaseName_; }
  const std::wstring& outputExtension() const { return outputExtension_; }
  const ZcGeMatrix3d& pixelToModel() const { return pixelToModel_; }
  ZcDbObjectId definitionId() const { return definition_; }
  const std::array<std::int32_t, kTableSize>& useCounts() const { return useCount_; }
  // Palette entries or colour words (Ztil::RgbColor bytes).
  const std::array<std::uint32_t, kTableSize>& colours() const { return colour_; }
  const std::array<std::int32_t, kTableSize>& paletteIndices() const { return paletteIndex_; }

 private:
  int SaveConvertedImage();
  void RestoreOriginal();
  void ReloadDefinition();
  int CountPaletteImageColors();
  int CountColors();
  friend int drawColorImageToToolBoxLayers(CIsmColorImage& image);

  ZcDbObjectId entity_;
  ZcDbObjectId definition_;
  std::int32_t colourCount_ = 0;
  std::int32_t paletteSize_ = 0;
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  std::int32_t bitsPerPixel_ = 0;
  std::int32_t colourDepth_ = 0;
  std::wstring fileName_, sourceFileName_, folder_, outputBaseName_, outputExtension_;
  ZcGeVector2d mmPerPixel_;
  std::int32_t resolutionUnits_ = 0;
  ZcGeVector2d size_;
  double dpi_ = 0;
  std::int32_t organization_ = 0;
  std::array<std::int32_t, kTableSize> useCount_{};
  std::array<std::uint32_t, kTableSize> colour_{};
  std::array<std::int32_t, kTableSize> paletteIndex_{};
  ZcGeMatrix3d pixelToModel_;
  Ztil::Image* image_ = nullptr;
  ZcDbRasterImageDef* openDefinition_ = nullptr;
};

// Draws each used colour's pixels into the engine raster layer of the colour's number; the
// layers must exist with the image's size. 1 when every colour is drawn.
int drawColorImageToToolBoxLayers(CIsmColorImage& image);

// The separation palette: red, green and blue of each colour (a grey image's first byte for all
// three), flags 0.
int FillSeparationColors(const CIsmColorImage& image, CColorSepData& data);
// A drawing layer of the current record's image colour, named after each output image that holds
// colours. 1 when every layer exists.
int MakeSeparationLayers(const CColorSepData& data);

// Bytes of the packed output row of a colour layer: (width + 31) / 8.
std::int32_t PackedColourRowBytes(std::int32_t width);

// The names of the drawing's layers that are not locked, in table order, appended to the list.
// 0 when the layer table cannot be opened.
int ListUnlockedLayerNames(std::vector<std::wstring>& names);

// A copy of the text that the object's getter hands out; the getter's status.
template <class Object>
Zcad::ErrorStatus GetterToNewString(const Object& object,
                                    Zcad::ErrorStatus (Object::*getter)(const ZCHAR*&) const,
                                    std::wstring& text) {
  const ZCHAR* value = nullptr;
  const Zcad::ErrorStatus status = (object.*getter)(value);
  if (status == Zcad::eOk) text = value != nullptr ? value : L"";
  return status;
}
