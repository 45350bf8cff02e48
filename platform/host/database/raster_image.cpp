/*
 * Keeps the picture data of a drawing consistent: definitions hold file names, pixel size and
 * resolution, while entities hold a corner, the vectors of one pixel and their own copy of the
 * pixel size. Input is checked before fields change, so a refused setter or reader leaves the
 * object as it was. A definition reaches its entities through its reactor list, from reactor to
 * owner to image, and updateEntities uses that path to pass on a new size. The field methods write
 * members as numbered groups and read them back under the setters' limits. The image dictionary
 * and the raster variables are looked up by name in the named-objects dictionary and can be
 * created there.
 */
#include "platform/host/database/raster_image.h"

#include <cmath>
#include <filesystem>

#include "platform/files/regular_file.h"
#include "platform/host/database/database.h"
#include "platform/host/database/dictionary.h"
#include "platform/host/database/object_fields.h"
#include "platform/host/database/symbol_tables.h"
#include "platform/host/database/units.h"
#include "platform/host/database/utf8_path.h"

namespace {

// While this is false, updateEntities returns eOk without touching an entity. The reactors stay in
// place, so entities() and entityCount() still find the images.
bool g_definitionReactorsEnabled = true;


// Needed beside the zero tests on vectors: a NaN compares unequal to zero, so it would otherwise
// pass as a usable direction.
bool Finite(const ZcGeVector3d& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

double MillimetersPerImageUnit(int units) {
  switch (units) {
    case ZcDbRasterImageDef::kMillimeter: return 1.0;
    case ZcDbRasterImageDef::kCentimeter: return 10.0;
    case ZcDbRasterImageDef::kMeter: return 1000.0;
    case ZcDbRasterImageDef::kKilometer: return 1000000.0;
    case ZcDbRasterImageDef::kInch: return 25.4;
    case ZcDbRasterImageDef::kFoot: return 304.8;
    case ZcDbRasterImageDef::kYard: return 914.4;
    case ZcDbRasterImageDef::kMile: return 1609344.0;
    // kNone ends up here as well. scale() takes 0 to mean that there is no natural size to compare
    // with, and returns before dividing.
    default: return 0.0;
  }
}

// Compares the paths as text after tidying them, without following links. For the folder /d/plans,
// /d/plans/img/x.png becomes img/x.png, while /d/x.png would need ../x.png and so keeps its full
// path.
std::wstring ImagePathInFolder(const std::wstring& given, const std::filesystem::path& folder) {
  if (given.empty() || folder.empty()) return given;
  std::error_code error;
  // A relative name is completed from the working folder here, not from the folder argument.
  const std::filesystem::path file = std::filesystem::absolute(Utf8Path(given), error);
  if (error) return given;
  const std::filesystem::path relative = file.lexically_normal().lexically_relative(folder.lexically_normal());
  // An empty result means that no relative path exists, for example between different drives. A
  // leading ".." means that the file lies outside the folder.
  if (relative.empty() || *relative.begin() == "..") return WidePath(file.lexically_normal());
  return WidePath(relative);
}

// Definitions

ZcDbObjectId ZcDbRasterImageDef::imageDictionary(ZcDbDatabase* database) {
  if (!database) return ZcDbObjectId();
  ZcDbDictionary* named = nullptr;
  if (database->getNamedObjectsDictionary(named, ZcDb::kForRead) != Zcad::eOk) return ZcDbObjectId();
  ZcDbObjectId id;
  named->getAt(L"ACAD_IMAGE_DICT", id);
  // The dictionary was opened here, so it must be closed before returning; the caller gets just
  // the id.
  named->close();
  return id;
}

// Can be called repeatedly: an existing dictionary is returned through id, and a new one is made
// when the lookup yields a null id.
Zcad::ErrorStatus ZcDbRasterImageDef::createImageDictionary(ZcDbDatabase* database, ZcDbObjectId& id) {
  id = imageDictionary(database);
  if (!id.isNull()) return Zcad::eOk;
  if (!database) return Zcad::eNoDatabase;
  ZcDbDictionary* named = nullptr;
  Zcad::ErrorStatus status = database->getNamedObjectsDictionary(named, ZcDb::kForWrite);
  if (status != Zcad::eOk) return status;
  auto* dictionary = new ZcDbDictionary;
  status = named->setAt(L"ACAD_IMAGE_DICT", dictionary, id);
  named->close();
  if (status != Zcad::eOk) {
    // A refused dictionary still belongs to this function, so it is freed and the id is reset to
    // null. After a successful setAt the drawing owns it, and it is closed rather than deleted.
    delete dictionary;
    id = ZcDbObjectId();
    return status;
  }
  dictionary->close();
  return Zcad::eOk;
}

// A null path is stored as an empty name. The active name is left alone, so a changed source takes
// effect there through a new search or setActiveFileName.
Zcad::ErrorStatus ZcDbRasterImageDef::setSourceFileName(const ZCHAR* path) {
  return SetField(this, source_, std::wstring(path ? path : L""));
}

Zcad::ErrorStatus ZcDbRasterImageDef::setActiveFileName(const ZCHAR* path) {
  const Zcad::ErrorStatus status = SetField(this, active_, std::wstring(path ? path : L""));
  // Naming the active file ends the state in which a substitute was found, so the remembered place
  // goes too. A refused change keeps it.
  if (status == Zcad::eOk) missing_.clear();
  return status;
}

// For the drawing /d/a.dwg and the source img\x.png, the places tried are /d/img/x.png, then
// img/x.png, then /d/x.png. The first regular file wins.
Zcad::ErrorStatus ZcDbRasterImageDef::searchForActivePath() {
  if (source_.empty()) return Zcad::eFileNotFound;
  // Paths written by Windows programs use backslashes.
  std::string given = WideToPathBytes(source_);
  for (char& c : given)
    if (c == '\\') c = '/';
  // A relative name is the drawing's own first (relative to its folder); as given (relative to
  // the working folder, as older drawings saved it) next; last the name alone beside the drawing.
  std::vector<std::string> candidates;
  const std::filesystem::path name(given);
  // A drawing without a file name has no folder yet, so the name as given is then the sole
  // candidate.
  const bool placed = database() && !database()->fileName().empty();
  const std::filesystem::path folder =
      placed ? std::filesystem::path(database()->fileName()).parent_path() : std::filesystem::path();
  if (placed && name.is_relative()) candidates.push_back((folder / name).string());
  candidates.push_back(given);
  if (placed) candidates.push_back((folder / name.filename()).string());
  for (const std::string& candidate : candidates) {
    if (!IsRegularFile(candidate.c_str())) continue;
    // This call clears missing_, so the missing place can be recorded only after it. If /d/x.png
    // is found in the example above, missing_ becomes /d/img/x.png.
    const Zcad::ErrorStatus status = setActiveFileName(Utf8ToWide(candidate).c_str());
    // The first place is where the drawing says the file is; any other holds a file that only
    // shares its name.
    if (status == Zcad::eOk && candidate != candidates.front())
      missing_ = Utf8ToWide(candidates.front());
    // The search ends at the first file found even if the object refuses the change; the caller
    // then gets that refusal, not eFileNotFound.
    return status;
  }
  return Zcad::eFileNotFound;
}

Zcad::ErrorStatus ZcDbRasterImageDef::setResolutionMMPerPixel(const ZcGeVector2d& resolution) {
  // Written as negated comparisons so that a NaN, for which every ordering test is false, is
  // refused as well.
  if (!(resolution.x > 0) || !(resolution.y > 0) || !std::isfinite(resolution.x) ||
      !std::isfinite(resolution.y))
    return Zcad::eInvalidInput;
  return SetField(this, mmPerPixel_, resolution);
}

Zcad::ErrorStatus ZcDbRasterImageDef::setResolutionUnits(Units units) {
  if (units < kNone || units > kMile) return Zcad::eInvalidInput;
  return SetField(this, units_, units);
}

Zcad::ErrorStatus ZcDbRasterImageDef::setImageModified(bool modified) {
  return SetField(this, modified_, modified);
}

Zcad::ErrorStatus ZcDbRasterImageDef::setImageProperties(const ZcGeVector2d& size, int colorDepth,
                                                         int organization, const ZCHAR* fileType,
                                                         bool loaded) {
  // Zero is allowed, unlike for the resolution: it stands for a size not known yet, and entities
  // ignore such a size.
  if (!(size.x >= 0) || !(size.y >= 0) || !std::isfinite(size.x) || !std::isfinite(size.y))
    return Zcad::eInvalidInput;
  // One check for write access covers the five assignments below, so they change together or not
  // at all.
  if (Zcad::ErrorStatus status = assertWriteEnabled(); status != Zcad::eOk) return status;
  size_ = size;
  colorDepth_ = colorDepth;
  organization_ = organization;
  fileType_ = fileType ? fileType : L"";
  loaded_ = loaded;
  return Zcad::eOk;
}

// Looks at the objects directly through their stubs instead of opening them, so an entity that is
// open elsewhere is still listed.
std::vector<ZcDbObjectId> ZcDbRasterImageDef::entities(bool* locked) const {
  std::vector<ZcDbObjectId> result;
  if (locked) *locked = false;
  for (void* entry : *reactors()) {
    ZcDbObjectId reactorId = zcdbPersistentReactorObjectId(entry);
    // Entries that are no object ids, or whose object is gone, are passed over; the same test is
    // made on the owner below.
    if (!reactorId.isValid() || reactorId.isErased()) continue;
    ZcDbObject* reactor = reactorId.stub()->object.get();
    if (!dynamic_cast<ZcDbRasterImageDefReactor*>(reactor)) continue;
    ZcDbObjectId imageId = reactor->ownerId();
    if (!imageId.isValid() || imageId.isErased()) continue;
    auto* image = dynamic_cast<ZcDbRasterImage*>(imageId.stub()->object.get());
    // setImageDefId does not touch reactors, so an old reactor may belong to an image that now
    // shows another definition. Such an image does not count here.
    if (!image || image->imageDefId() != objectId()) continue;
    if (locked && image->layerId().isValid()) {
      auto* layer = dynamic_cast<ZcDbLayerTableRecord*>(image->layerId().stub()->object.get());
      // The flag is set by the first locked layer met and not cleared by later entities. The list
      // itself includes entities on locked layers.
      if (layer && layer->isLocked()) *locked = true;
    }
    result.push_back(imageId);
  }
  return result;
}

int ZcDbRasterImageDef::entityCount(bool* locked) const { return int(entities(locked).size()); }

Zcad::ErrorStatus ZcDbRasterImageDef::updateEntities() const {
  if (!ZcDbRasterImageDefReactor::isEnabled()) return Zcad::eOk;
  // The ids are collected before any entity is opened. An entity that cannot be opened for write
  // is passed over, and the result is still eOk.
  for (ZcDbObjectId id : entities(nullptr)) {
    ZcDbRasterImage* image = nullptr;
    if (zcdbOpenObject(image, id, ZcDb::kForWrite) != Zcad::eOk) continue;
    image->followDefinitionSize(size_);
    image->close();
  }
  return Zcad::eOk;
}

// The codes must match those in dxfInFields. The missing place has no group of its own.
void ZcDbRasterImageDef::dxfOutFields(DxfGroupList& groups) const {
  groups.push_back(DxfText(1, source_));
  groups.push_back(DxfPoint(10, size_.x, size_.y, 0));
  groups.push_back(DxfPoint(11, mmPerPixel_.x, mmPerPixel_.y, 0));
  groups.push_back(DxfInt(280, loaded_ ? 1 : 0));
  groups.push_back(DxfInt(281, units_));
  groups.push_back(DxfText(3, active_));
  groups.push_back(DxfText(4, fileType_));
  groups.push_back(DxfInt(91, colorDepth_));
  groups.push_back(DxfInt(92, organization_));
  groups.push_back(DxfInt(290, modified_ ? 1 : 0));
}

Zcad::ErrorStatus ZcDbRasterImageDef::dxfInFields(const DxfGroupList& groups) {
  const DxfGroup* source = FindDxfGroup(groups, 1);
  const DxfGroup* size = FindDxfGroup(groups, 10);
  const DxfGroup* resolution = FindDxfGroup(groups, 11);
  const DxfGroup* units = FindDxfGroup(groups, 281);
  // The source name is the one required group. Without the others the size is 0 by 0, the
  // resolution 1 by 1 and the unit kNone.
  if (!source) return Zcad::eInvalidInput;
  ZcGeVector2d pixels = size ? ZcGeVector2d(size->point[0], size->point[1]) : ZcGeVector2d();
  ZcGeVector2d mm = resolution ? ZcGeVector2d(resolution->point[0], resolution->point[1])
                               : ZcGeVector2d(1, 1);
  // Kept in 64 bits until its range is checked, so a huge number cannot be cut down to a valid
  // unit code.
  std::int64_t unitCode = units ? units->integer : 0;
  if (!(pixels.x >= 0) || !(pixels.y >= 0) || !std::isfinite(pixels.x) || !std::isfinite(pixels.y) ||
      !(mm.x > 0) || !(mm.y > 0) || !std::isfinite(mm.x) || !std::isfinite(mm.y) || unitCode < 0 ||
      unitCode > kMile)
    return Zcad::eInvalidInput;
  if (Zcad::ErrorStatus status = assertWriteEnabled(); status != Zcad::eOk) return status;
  source_ = source->text;
  size_ = pixels;
  mmPerPixel_ = mm;
  units_ = Units(unitCode);
  loaded_ = DxfIntOr(groups, 280, 0) != 0;
  active_ = DxfTextOr(groups, 3, std::wstring());
  fileType_ = DxfTextOr(groups, 4, std::wstring());
  colorDepth_ = int(DxfIntOr(groups, 91, 0));
  organization_ = int(DxfIntOr(groups, 92, 0));
  modified_ = DxfIntOr(groups, 290, 0) != 0;
  return Zcad::eOk;
}

// Entities

Zcad::ErrorStatus ZcDbRasterImage::setImageDefId(ZcDbObjectId definition) {
  if (!definition.isValid()) return Zcad::eNullObjectId;
  auto* def = dynamic_cast<ZcDbRasterImageDef*>(definition.stub()->object.get());
  if (!def) return Zcad::eWrongObjectType;
  if (Zcad::ErrorStatus status = assertWriteEnabled(); status != Zcad::eOk) return status;
  definition_ = definition;
  // A definition whose size is still unknown is linked, but the entity keeps its present size and
  // vectors.
  if (def->size().x > 0 && def->size().y > 0) {
    // Keep the placed extents when the entity already has an orientation.
    if (size_.x > 0 && size_.y > 0) {
      // The vectors shrink as the pixel count grows. With 200 pixels of length 0.5 the image is
      // 100 units wide; a definition of 400 pixels gives 0.5 * 200 / 400 = 0.25, and 400 * 0.25 is
      // 100 again.
      uPixel_ = uPixel_ * (size_.x / def->size().x);
      vPixel_ = vPixel_ * (size_.y / def->size().y);
    }
    // Must follow the scaling above, which still needs the old size.
    size_ = def->size();
  }
  return Zcad::eOk;
}

// Records the id and nothing more. The definition finds its entities through its own reactor list,
// so the reactor has to be attached there separately.
Zcad::ErrorStatus ZcDbRasterImage::setReactorId(ZcDbObjectId reactor) {
  return SetField(this, reactor_, reactor);
}

// Multiplies the pixel vectors by the pixel counts: 0.5 per pixel and 200 pixels give a side of
// 100. An unknown size counts as one pixel, as in setOrientation, so the two stay inverse to one
// another.
void ZcDbRasterImage::getOrientation(ZcGePoint3d& origin, ZcGeVector3d& u, ZcGeVector3d& v) const {
  origin = origin_;
  u = uPixel_ * (size_.x > 0 ? size_.x : 1.0);
  v = vPixel_ * (size_.y > 0 ? size_.y : 1.0);
}

Zcad::ErrorStatus ZcDbRasterImage::setOrientation(const ZcGePoint3d& origin, const ZcGeVector3d& u,
                                                  const ZcGeVector3d& v) {
  return setPixelOrientation(origin, u * (1.0 / (size_.x > 0 ? size_.x : 1.0)),
                             v * (1.0 / (size_.y > 0 ? size_.y : 1.0)));
}

Zcad::ErrorStatus ZcDbRasterImage::setPixelOrientation(const ZcGePoint3d& origin, const ZcGeVector3d& u,
                                                       const ZcGeVector3d& v) {
  // Uses x and y alone, so the vectors must span an area when seen from above. An image standing
  // upright on the XY plane gives 0 and is refused.
  double cross = u.x * v.y - u.y * v.x;
  if (u.length() == 0 || v.length() == 0 || cross == 0 || !Finite(u) || !Finite(v) ||
      !std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(origin.z))
    return Zcad::eInvalidInput;
  if (Zcad::ErrorStatus status = assertWriteEnabled(); status != Zcad::eOk) return status;
  origin_ = origin;
  uPixel_ = u;
  vPixel_ = v;
  return Zcad::eOk;
}

// Unlike setImageDefId, this leaves the vectors alone: at 0.5 units per pixel, going from 200 to
// 400 pixels widens the image from 100 to 200 units. A size with a zero side is ignored, with eOk.
Zcad::ErrorStatus ZcDbRasterImage::followDefinitionSize(const ZcGeVector2d& size) {
  if (Zcad::ErrorStatus status = assertWriteEnabled(); status != Zcad::eOk) return status;
  if (size.x > 0 && size.y > 0) size_ = size;
  return Zcad::eOk;
}

// Starts from the lengths of the pixel vectors, in drawing units per pixel, and returns them
// unchanged when the definition or its unit is missing.
ZcGeVector2d ZcDbRasterImage::scale() const {
  ZcGeVector2d result{uPixel_.length(), vPixel_.length()};
  const auto* def = definition_.isValid()
                        ? dynamic_cast<const ZcDbRasterImageDef*>(definition_.stub()->object.get())
                        : nullptr;
  if (!def) return result;
  const double mmPerUnit = MillimetersPerImageUnit(def->resolutionUnits());
  if (mmPerUnit <= 0) return result;
  // A unitless drawing measures in the image's own resolution unit.
  const ZcDbDatabase* database = this->database();
  double mmPerDrawingUnit = database ? MillimetersPerDrawingUnit(database->insunits()) : 0.0;
  if (mmPerDrawingUnit <= 0) mmPerDrawingUnit = mmPerUnit;
  const ZcGeVector2d mmPerPixel = def->resolutionMMPerPixel();
  // The divisor is the natural length of a pixel in drawing units. A pixel of 0.25 mm in a drawing
  // in centimetres is 0.25 / 10 = 0.025 long, so a vector of length 0.05 gives a scale of 2.
  if (mmPerPixel.x > 0) result.x /= mmPerPixel.x / mmPerDrawingUnit;
  if (mmPerPixel.y > 0) result.y /= mmPerPixel.y / mmPerDrawingUnit;
  return result;
}

Zcad::ErrorStatus ZcDbRasterImage::getPixelToModelTransform(ZcGeMatrix3d& matrix) const {
  double h = size_.y > 0 ? size_.y : 1.0;
  // The origin is the lower-left corner but row 0 is at the top. With 100 rows, the centre of the
  // first pixel lies half a pixel along u and 99.5 pixels along v.
  ZcGePoint3d base = origin_ + uPixel_ * 0.5 + vPixel_ * (h - 0.5);
  matrix = ZcGeMatrix3d();
  matrix.entry[0][0] = uPixel_.x;
  matrix.entry[1][0] = uPixel_.y;
  matrix.entry[2][0] = uPixel_.z;
  // Negated because rows count downwards while v points up: row 99 of 100 ends at 99.5 - 99 = 0.5
  // pixels above the lower edge.
  matrix.entry[0][1] = -vPixel_.x;
  matrix.entry[1][1] = -vPixel_.y;
  matrix.entry[2][1] = -vPixel_.z;
  matrix.entry[0][3] = base.x;
  matrix.entry[1][3] = base.y;
  matrix.entry[2][3] = base.z;
  return Zcad::eOk;
}

Zcad::ErrorStatus ZcDbRasterImage::setDisplayOpt(ImageDisplayOpt option, bool value) {
  // 15 is the sum of the four options, 1 + 2 + 4 + 8. Several may be combined in one call, but a
  // bit outside them is refused.
  if (option & ~15) return Zcad::eInvalidInput;
  return SetField(this, display_, value ? (display_ | option) : (display_ & ~option));
}

Zcad::ErrorStatus ZcDbRasterImage::setClipBoundary(const std::vector<ZcGePoint2d>& boundary) {
  // A single point describes neither a rectangle nor a polygon. An empty list is accepted and
  // turns clipping off.
  if (boundary.size() == 1) return Zcad::eInvalidInput;
  if (Zcad::ErrorStatus status = assertWriteEnabled(); status != Zcad::eOk) return status;
  boundary_ = boundary;
  // The kClip display option is not changed here, and isClipped() needs both it and this flag.
  clipped_ = !boundary.empty();
  return Zcad::eOk;
}

Zcad::ErrorStatus ZcDbRasterImage::setClipped(bool value) {
  if (value && boundary_.empty()) return Zcad::eInvalidInput;
  return SetField(this, clipped_, value);
}

// Brightness, contrast and fade share the range 0 to 100. A value outside it is refused, not
// clamped, and entityFieldsIn holds file data to the same limits.
Zcad::ErrorStatus ZcDbRasterImage::setBrightness(int value) {
  if (value < 0 || value > 100) return Zcad::eInvalidInput;
  return SetField(this, brightness_, value);
}
Zcad::ErrorStatus ZcDbRasterImage::setContrast(int value) {
  if (value < 0 || value > 100) return Zcad::eInvalidInput;
  return SetField(this, contrast_, value);
}
Zcad::ErrorStatus ZcDbRasterImage::setFade(int value) {
  if (value < 0 || value > 100) return Zcad::eInvalidInput;
  return SetField(this, fade_, value);
}

// Takes the four corners of the whole image, since after a rotation any of them can be the
// outermost. A clipping boundary does not reduce the result.
Zcad::ErrorStatus ZcDbRasterImage::getGeomExtents(ZcDbExtents& extents) const {
  ZcGePoint3d origin;
  ZcGeVector3d u, v;
  getOrientation(origin, u, v);
  extents = ZcDbExtents();
  extents.addPoint(origin);
  extents.addPoint(origin + u);
  extents.addPoint(origin + v);
  extents.addPoint(origin + u + v);
  return Zcad::eOk;
}

void ZcDbRasterImage::entityFieldsOut(DxfGroupList& groups) const {
  groups.push_back(DxfPoint(10, origin_.x, origin_.y, origin_.z));
  groups.push_back(DxfPoint(11, uPixel_.x, uPixel_.y, uPixel_.z));
  groups.push_back(DxfPoint(12, vPixel_.x, vPixel_.y, vPixel_.z));
  groups.push_back(DxfPoint(13, size_.x, size_.y, 0));
  groups.push_back(DxfId(340, definition_));
  groups.push_back(DxfInt(70, display_));
  groups.push_back(DxfInt(280, clipped_ ? 1 : 0));
  groups.push_back(DxfInt(281, brightness_));
  groups.push_back(DxfInt(282, contrast_));
  groups.push_back(DxfInt(283, fade_));
  groups.push_back(DxfId(360, reactor_));
  if (!boundary_.empty()) {
    // Two points are written as type 1, a rectangle, and more as type 2, a polygon. Reading goes
    // by the number of points and uses neither this group nor the count in group 91.
    groups.push_back(DxfInt(71, boundary_.size() == 2 ? 1 : 2));
    groups.push_back(DxfInt(91, std::int64_t(boundary_.size())));
    for (const ZcGePoint2d& p : boundary_) groups.push_back(DxfPoint(14, p.x, p.y, 0));
  }
}

// Reads into local variables and tests them together before the first member changes, so a bad
// group cannot leave a half-read entity.
Zcad::ErrorStatus ZcDbRasterImage::entityFieldsIn(const DxfGroupList& groups) {
  const DxfGroup* origin = FindDxfGroup(groups, 10);
  const DxfGroup* u = FindDxfGroup(groups, 11);
  const DxfGroup* v = FindDxfGroup(groups, 12);
  const DxfGroup* size = FindDxfGroup(groups, 13);
  const DxfGroup* definition = FindDxfGroup(groups, 340);
  const DxfGroup* reactor = FindDxfGroup(groups, 360);
  if (!origin || !u || !v) return Zcad::eInvalidInput;
  ZcGeVector3d uPixel{u->point[0], u->point[1], u->point[2]};
  ZcGeVector3d vPixel{v->point[0], v->point[1], v->point[2]};
  ZcGePoint3d corner{origin->point[0], origin->point[1], origin->point[2]};
  // Without a size group the entity keeps the size it has.
  ZcGeVector2d pixels = size ? ZcGeVector2d(size->point[0], size->point[1]) : size_;
  // The cross product is 0 for a zero vector too, so no separate length test is needed.
  if (!Finite(uPixel) || !Finite(vPixel) || !std::isfinite(corner.x) || !std::isfinite(corner.y) ||
      !std::isfinite(corner.z) || uPixel.x * vPixel.y - uPixel.y * vPixel.x == 0 ||
      !(pixels.x >= 0) || !(pixels.y >= 0) || !std::isfinite(pixels.x) || !std::isfinite(pixels.y))
    return Zcad::eInvalidInput;
  // A null definition id is accepted and leaves the entity without a definition; an id of another
  // kind of object is refused.
  if (definition && !definition->id.isNull() &&
      !dynamic_cast<ZcDbRasterImageDef*>(definition->id.stub()->object.get()))
    return Zcad::eWrongObjectType;
  std::vector<ZcGePoint2d> boundary;
  // The boundary has one group 14 for each point, in order, so the list is walked instead of
  // looking up a single group.
  for (const DxfGroup& g : groups)
    if (g.code == 14) boundary.emplace_back(g.point[0], g.point[1]);
  if (boundary.size() == 1) return Zcad::eInvalidInput;
  // The fallbacks here and on the next line equal the initial values of the members.
  std::int64_t display = DxfIntOr(groups, 70, kShow | kShowUnAligned);
  std::int64_t brightness = DxfIntOr(groups, 281, 50), contrast = DxfIntOr(groups, 282, 50), fade = DxfIntOr(groups, 283, 0);
  if ((display & ~15) || brightness < 0 || brightness > 100 || contrast < 0 || contrast > 100 ||
      fade < 0 || fade > 100)
    return Zcad::eInvalidInput;
  origin_ = corner;
  uPixel_ = uPixel;
  vPixel_ = vPixel;
  size_ = pixels;
  if (definition) definition_ = definition->id;
  if (reactor) reactor_ = reactor->id;
  display_ = int(display);
  // Must come before the move below, which empties the local list. A clipping flag without points
  // is dropped, in keeping with setClipped.
  clipped_ = DxfIntOr(groups, 280, 0) != 0 && !boundary.empty();
  boundary_ = std::move(boundary);
  brightness_ = int(brightness);
  contrast_ = int(contrast);
  fade_ = int(fade);
  return Zcad::eOk;
}

// Definition reactors

void ZcDbRasterImageDefReactor::setEnable(bool enable) { g_definitionReactorsEnabled = enable; }
bool ZcDbRasterImageDefReactor::isEnabled() { return g_definitionReactorsEnabled; }

// Raster variables

ZcDbRasterVariables* ZcDbRasterVariables::openRasterVariables(ZcDb::OpenMode mode,
                                                              ZcDbDatabase* database) {
  // A null database stands for the host's working database.
  if (!database) database = zcdbHostApplicationServices()->workingDatabase();
  if (!database) return nullptr;
  ZcDbDictionary* named = nullptr;
  if (database->getNamedObjectsDictionary(named, ZcDb::kForRead) != Zcad::eOk) return nullptr;
  ZcDbObjectId id;
  if (named->getAt(L"ACAD_IMAGE_VARS", id) != Zcad::eOk) {
    // Asking for read never creates the object. For write, the dictionary opened for read is first
    // upgraded, since adding an entry changes it.
    if (mode != ZcDb::kForWrite || named->upgradeOpen() != Zcad::eOk) {
      named->close();
      return nullptr;
    }
    auto* variables = new ZcDbRasterVariables;
    if (named->setAt(L"ACAD_IMAGE_VARS", variables, id) != Zcad::eOk) {
      delete variables;
      named->close();
      return nullptr;
    }
    // Closed so that a new object and an existing one take the same path below and are opened in
    // the mode asked for. The caller must close what it gets.
    variables->close();
  }
  named->close();
  ZcDbRasterVariables* variables = nullptr;
  if (zcdbOpenObject(variables, id, mode) != Zcad::eOk) return nullptr;
  return variables;
}

Zcad::ErrorStatus ZcDbRasterVariables::setImageFrame(int value) {
  // Accepts 2 as well, although FrameSetting has names for 0 and 1 only.
  if (value < 0 || value > 2) return Zcad::eInvalidInput;
  return SetField(this, frame_, value);
}
Zcad::ErrorStatus ZcDbRasterVariables::setImageQuality(int value) {
  if (value != kImageQualityDraft && value != kImageQualityHigh) return Zcad::eInvalidInput;
  return SetField(this, quality_, value);
}
Zcad::ErrorStatus ZcDbRasterVariables::setUserScale(int units) {
  if (units < 0 || units > ZcDbRasterImageDef::kMile) return Zcad::eInvalidInput;
  return SetField(this, userScale_, units);
}

void ZcDbRasterVariables::dxfOutFields(DxfGroupList& groups) const {
  // Written as a fixed 0; dxfInFields does not look at this group.
  groups.push_back(DxfInt(90, 0));
  groups.push_back(DxfInt(70, frame_));
  groups.push_back(DxfInt(71, quality_));
  groups.push_back(DxfInt(72, userScale_));
}

Zcad::ErrorStatus ZcDbRasterVariables::dxfInFields(const DxfGroupList& groups) {
  std::int64_t frame = DxfIntOr(groups, 70, kImageFrameAbove), quality = DxfIntOr(groups, 71, kImageQualityHigh),
               scale = DxfIntOr(groups, 72, 0);
  // The limits match the three setters and are tested on the 64-bit values, before the conversion
  // to int could change them. A missing group takes the member's initial value.
  if (frame < 0 || frame > 2 || (quality != 0 && quality != 1) || scale < 0 ||
      scale > ZcDbRasterImageDef::kMile)
    return Zcad::eInvalidInput;
  if (Zcad::ErrorStatus status = assertWriteEnabled(); status != Zcad::eOk) return status;
  frame_ = int(frame);
  quality_ = int(quality);
  userScale_ = int(scale);
  return Zcad::eOk;
}
