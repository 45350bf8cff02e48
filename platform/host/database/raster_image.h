// Raster images in a drawing: image definitions (one per image file, kept in the image
// dictionary "ACAD_IMAGE_DICT" of the named-objects dictionary), image entities (placed
// instances), the definition reactors that tie an entity to its definition, and the raster
// variables ("ACAD_IMAGE_VARS"). The pixels themselves belong to the imaging library.
#pragma once

#include <filesystem>

#include <memory>
#include <string>
#include <vector>

#include "platform/host/database/entity.h"

class ZcDbDatabase;
namespace Ztil {
class Image;
struct RefusedSize;
}

class ZcDbRasterImageDef : public ZcDbObject {
 public:
  enum Units { kNone = 0, kMillimeter, kCentimeter, kMeter, kKilometer, kInch, kFoot, kYard, kMile };

  const ZCHAR* dxfName() const override { return L"IMAGEDEF"; }

  // The image dictionary of the drawing (null when it has none) and its creation.
  static ZcDbObjectId imageDictionary(ZcDbDatabase* database);
  static Zcad::ErrorStatus createImageDictionary(ZcDbDatabase* database, ZcDbObjectId& id);

  const ZCHAR* sourceFileName() const { return source_.c_str(); }
  Zcad::ErrorStatus setSourceFileName(const ZCHAR* path);
  const ZCHAR* activeFileName() const { return active_.c_str(); }
  Zcad::ErrorStatus setActiveFileName(const ZCHAR* path);
  // Finds the source file as given or beside the drawing's file; the active name becomes the
  // path found. eFileNotFound (active name unchanged) when there is none.
  Zcad::ErrorStatus searchForActivePath();
  // When the search found a file of the same name elsewhere than where the drawing says the
  // image is: that place, which stays the drawing's reference when it is written; empty
  // otherwise. Naming the active file anew makes the file found the reference.
  const ZCHAR* missingFileName() const { return missing_.c_str(); }

  // Size in pixels.
  ZcGeVector2d size() const { return size_; }
  ZcGeVector2d resolutionMMPerPixel() const { return mmPerPixel_; }
  // Refused (eInvalidInput) unless both values are positive and finite.
  Zcad::ErrorStatus setResolutionMMPerPixel(const ZcGeVector2d& resolution);
  Units resolutionUnits() const { return units_; }
  Zcad::ErrorStatus setResolutionUnits(Units units);
  bool isLoaded() const { return loaded_; }
  bool imageModified() const { return modified_; }
  Zcad::ErrorStatus setImageModified(bool modified);
  bool isEmbedded() const { return false; }
  int colorDepth() const { return colorDepth_; }      // 1, 8, 24 or 32; 0 while unknown
  int organization() const { return organization_; }  // 0 bitonal, 1 palette, 2 grey, 7/8 colour
  const ZCHAR* fileType() const { return fileType_.c_str(); }
  // What the imaging library learnt from the file (or a drawing file recorded): the pixel size,
  // colour depth, organisation, file type and whether the image is loaded.
  Zcad::ErrorStatus setImageProperties(const ZcGeVector2d& size, int colorDepth, int organization,
                                       const ZCHAR* fileType, bool loaded);

  // The image, held through the imaging library (defined in platform/imaging/definition_image.cpp).
  // load reads the active (else the source) file and takes its size, colour depth, organisation,
  // file type and, when the file gives one, its resolution; unload lets the image go. Both, and
  // setImage, are refused (eNotApplicable) while the image is open.
  virtual Zcad::ErrorStatus load(bool modifyDatabase = true);
  virtual Zcad::ErrorStatus unload(bool modifyDatabase = true);
  // Needs the definition open for write; an image not in memory is loaded first.
  Zcad::ErrorStatus openImage(Ztil::Image*& image);
  Zcad::ErrorStatus closeImage();
  // A copy of the image that the caller deletes; null when there is none or no memory for it.
  Ztil::Image* imageCopy(bool forceLoad = true);
  // Takes over a valid image as the definition's picture (no file is read for it).
  Zcad::ErrorStatus setImage(Ztil::Image* image, void* fileDescriptor, bool modifyDatabase = true);
  // When the last read of the file was refused for the memory its image needed: its size in
  // pixels, those bytes and the bound the images had left (bytes 0 otherwise).
  const Ztil::RefusedSize& sizeRefusal() const;

  // Entities that show this definition: live entities whose definition reactor is on it. With
  // locked given, it is set when one of them lies on a locked layer.
  int entityCount(bool* locked = nullptr) const;
  // Lets every entity of the definition know that its image changed.
  Zcad::ErrorStatus updateEntities() const;

  void dxfOutFields(DxfGroupList& groups) const override;
  Zcad::ErrorStatus dxfInFields(const DxfGroupList& groups) override;

 protected:
  // An erased definition keeps no image: its pixels would stay in memory for as long as the
  // drawing lives.
  void releaseErasedData() override;

 private:
  std::vector<ZcDbObjectId> entities(bool* locked) const;
  Zcad::ErrorStatus loadFromFile();
  void takeImageProperties();
  std::shared_ptr<Ztil::Image> image_;
  std::shared_ptr<const Ztil::RefusedSize> refusal_;
  int imageOpens_ = 0;
  std::wstring source_, active_, fileType_, missing_;
  ZcGeVector2d size_, mmPerPixel_{1.0, 1.0};
  Units units_ = kNone;
  bool loaded_ = false, modified_ = false;
  int colorDepth_ = 0, organization_ = 0;
};

class ZcDbRasterImage : public ZcDbEntity {
 public:
  enum ImageDisplayOpt { kShow = 1, kShowUnAligned = 2, kClip = 4, kTransparent = 8 };

  const ZCHAR* dxfName() const override { return L"IMAGE"; }
  ZcDbObjectId imageDefId() const { return definition_; }
  Zcad::ErrorStatus setImageDefId(ZcDbObjectId definition);
  ZcDbObjectId reactorId() const { return reactor_; }
  Zcad::ErrorStatus setReactorId(ZcDbObjectId reactor);
  // The lower-left corner and the vectors along the whole width and height.
  void getOrientation(ZcGePoint3d& origin, ZcGeVector3d& u, ZcGeVector3d& v) const;
  // Refused (eInvalidInput) when u or v is zero or they are parallel.
  Zcad::ErrorStatus setOrientation(const ZcGePoint3d& origin, const ZcGeVector3d& u,
                                   const ZcGeVector3d& v);
  // One pixel's vectors along the width and the height, as drawing files keep them; set so, they
  // are kept exactly (the whole vectors are those times the size in pixels).
  void getPixelVectors(ZcGeVector3d& u, ZcGeVector3d& v) const {
    u = uPixel_;
    v = vPixel_;
  }
  Zcad::ErrorStatus setPixelOrientation(const ZcGePoint3d& origin, const ZcGeVector3d& u, const ZcGeVector3d& v);
  // The shown size against the natural size its definition's resolution gives in the drawing's
  // units (1 at natural size); drawing units per pixel when the definition has no resolution.
  ZcGeVector2d scale() const;
  // Shows the definition's new size: the pixels keep their vectors, so the extents follow.
  Zcad::ErrorStatus followDefinitionSize(const ZcGeVector2d& size);
  // The size in pixels the entity shows (taken from its definition when it was placed).
  ZcGeVector2d imageSize() const { return size_; }
  // Pixel coordinates (column right, row down, (0, 0) the centre of the first pixel) to
  // drawing coordinates.
  Zcad::ErrorStatus getPixelToModelTransform(ZcGeMatrix3d& matrix) const;
  bool isSetDisplayOpt(ImageDisplayOpt option) const { return (display_ & option) != 0; }
  Zcad::ErrorStatus setDisplayOpt(ImageDisplayOpt option, bool value);
  Zcad::ErrorStatus setDisplayOpt(int option, bool value) {
    return setDisplayOpt(ImageDisplayOpt(option), value);
  }
  // Whether a clipping boundary is shown.
  Zcad::ErrorStatus setShowClipped(bool value) { return setDisplayOpt(kClip, value); }
  bool isClipped() const { return clipped_ && isSetDisplayOpt(kClip); }
  // A boundary of pixel points (two for a rectangle, else a polygon); empty to clip nothing.
  // Setting one turns clipping on.
  Zcad::ErrorStatus setClipBoundary(const std::vector<ZcGePoint2d>& boundary);
  // Clipping on or off, the boundary kept (a drawing file may hold a boundary with clipping
  // off); on only with a boundary.
  Zcad::ErrorStatus setClipped(bool value);
  // The clipping state alone (whether the boundary is also shown is a display option).
  bool clippingOn() const { return clipped_; }
  const std::vector<ZcGePoint2d>& clipBoundary() const { return boundary_; }
  int brightness() const { return brightness_; }
  int contrast() const { return contrast_; }
  int fade() const { return fade_; }
  Zcad::ErrorStatus setBrightness(int value);
  Zcad::ErrorStatus setContrast(int value);
  Zcad::ErrorStatus setFade(int value);
  Zcad::ErrorStatus getGeomExtents(ZcDbExtents& extents) const override;

 protected:
  void entityFieldsOut(DxfGroupList& groups) const override;
  Zcad::ErrorStatus entityFieldsIn(const DxfGroupList& groups) override;

 private:
  ZcDbObjectId definition_, reactor_;
  // One pixel's vectors, as drawing files keep them, and the size in pixels shown.
  ZcGePoint3d origin_;
  ZcGeVector3d uPixel_{1, 0, 0}, vPixel_{0, 1, 0};
  ZcGeVector2d size_;
  int display_ = kShow | kShowUnAligned;
  bool clipped_ = false;
  std::vector<ZcGePoint2d> boundary_;
  int brightness_ = 50, contrast_ = 50, fade_ = 0;
};

// Persistent reactor on a definition, owned by one image entity: the link from a definition
// to its entities.
class ZcDbRasterImageDefReactor : public ZcDbObject {
 public:
  const ZCHAR* dxfName() const override { return L"IMAGEDEF_REACTOR"; }
  // Process-wide switch of the definitions' notifications to their entities.
  static void setEnable(bool enable);
  static bool isEnabled();
};

class ZcDbRasterVariables : public ZcDbObject {
 public:
  enum FrameSetting { kImageFrameOff = 0, kImageFrameAbove = 1 };
  enum ImageQuality { kImageQualityDraft = 0, kImageQualityHigh = 1 };

  const ZCHAR* dxfName() const override { return L"RASTERVARIABLES"; }
  // The drawing's raster variables opened in the mode ("ACAD_IMAGE_VARS", made when missing
  // and asked for write); null when they cannot be had.
  static ZcDbRasterVariables* openRasterVariables(ZcDb::OpenMode mode, ZcDbDatabase* database);
  int imageFrame() const { return frame_; }
  Zcad::ErrorStatus setImageFrame(int value);
  int imageQuality() const { return quality_; }
  Zcad::ErrorStatus setImageQuality(int value);
  int userScale() const { return userScale_; }  // a ZcDbRasterImageDef::Units code
  Zcad::ErrorStatus setUserScale(int units);

  void dxfOutFields(DxfGroupList& groups) const override;
  Zcad::ErrorStatus dxfInFields(const DxfGroupList& groups) override;

 private:
  int frame_ = kImageFrameAbove, quality_ = kImageQualityHigh, userScale_ = 0;
};

// Millimetres in one unit of a ZcDbRasterImageDef::Units code; 0 for kNone or an unknown code.
double MillimetersPerImageUnit(int units);
// The image file as a drawing in the folder (absolute) names it: relative to the folder when it
// lies in it or below, else its full path, so that a drawing and its images move together. An
// empty folder keeps the name as it is.
std::wstring ImagePathInFolder(const std::wstring& file, const std::filesystem::path& folder);
