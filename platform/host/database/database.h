// One open drawing: its objects by handle, the symbol tables, the named-objects dictionary and
// the drawing-wide settings; and the host's working database.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/database/geometry_types.h"
#include "platform/host/database/object.h"

class ZcDbBlockTable;
class ZcDbLayerTable;
class ZcDbLinetypeTable;
class ZcDbTextStyleTable;
class ZcDbDictionary;
class ZcDbEntity;
class ZcDb2dPolyline;
class ZcDbTransactionManager;

struct ZcDbStub {
  ZcDbDatabase* database = nullptr;
  std::uint64_t handle = 0;
  std::unique_ptr<ZcDbObject> object;
};

class ZcDbDatabase {
 public:
  // With buildDefaultDrawing the drawing holds what every drawing has: model and paper space,
  // layer "0", line types BYBLOCK, BYLAYER and CONTINUOUS, text style "Standard" and the
  // named-objects dictionary. Without it the drawing is empty (readers of drawing files fill it).
  explicit ZcDbDatabase(bool buildDefaultDrawing = true);
  ~ZcDbDatabase();
  ZcDbDatabase(const ZcDbDatabase&) = delete;
  ZcDbDatabase& operator=(const ZcDbDatabase&) = delete;

  Zcad::ErrorStatus getBlockTable(ZcDbBlockTable*& table, ZcDb::OpenMode mode);
  Zcad::ErrorStatus getLayerTable(ZcDbLayerTable*& table, ZcDb::OpenMode mode);
  Zcad::ErrorStatus getLinetypeTable(ZcDbLinetypeTable*& table, ZcDb::OpenMode mode);
  Zcad::ErrorStatus getTextStyleTable(ZcDbTextStyleTable*& table, ZcDb::OpenMode mode);
  Zcad::ErrorStatus getSymbolTable(ZcDbBlockTable*& table, ZcDb::OpenMode mode) {
    return getBlockTable(table, mode);
  }
  Zcad::ErrorStatus getSymbolTable(ZcDbLayerTable*& table, ZcDb::OpenMode mode) {
    return getLayerTable(table, mode);
  }
  Zcad::ErrorStatus getSymbolTable(ZcDbLinetypeTable*& table, ZcDb::OpenMode mode) {
    return getLinetypeTable(table, mode);
  }
  Zcad::ErrorStatus getSymbolTable(ZcDbTextStyleTable*& table, ZcDb::OpenMode mode) {
    return getTextStyleTable(table, mode);
  }
  Zcad::ErrorStatus getNamedObjectsDictionary(ZcDbDictionary*& dictionary, ZcDb::OpenMode mode);

  ZcDbObjectId blockTableId() const { return blockTable_; }
  ZcDbObjectId layerTableId() const { return layerTable_; }
  ZcDbObjectId linetypeTableId() const { return linetypeTable_; }
  ZcDbObjectId textStyleTableId() const { return textStyleTable_; }
  ZcDbObjectId namedObjectsDictionaryId() const { return namedObjects_; }
  ZcDbObjectId modelSpaceId() const;
  ZcDbObjectId paperSpaceId() const;
  ZcDbObjectId layerZero() const;
  ZcDbObjectId byLayerLinetype() const;
  ZcDbObjectId byBlockLinetype() const;
  ZcDbObjectId continuousLinetype() const;

  // Makes the object part of the drawing, open for write; the caller closes it.
  Zcad::ErrorStatus addZcDbObject(ZcDbObjectId& id, ZcDbObject* object);

  int insunits() const { return insunits_; }
  Zcad::ErrorStatus setInsunits(int units);
  ZcDbObjectId clayer() const { return clayer_; }
  Zcad::ErrorStatus setClayer(ZcDbObjectId layer);
  ZcDbObjectId textstyle() const { return textstyle_; }
  Zcad::ErrorStatus setTextstyle(ZcDbObjectId style);
  // The current user coordinate system's axes (world directions) and line type scale.
  ZcGeVector3d ucsxdir() const { return ucsxdir_; }
  ZcGeVector3d ucsydir() const { return ucsydir_; }
  // Refused (eInvalidInput) for a null axis or two axes that are not at right angles.
  Zcad::ErrorStatus setUcsAxes(const ZcGeVector3d& xAxis, const ZcGeVector3d& yAxis) {
    const double lx = xAxis.length(), ly = yAxis.length();
    if (!(lx > 0) || !(ly > 0) || std::fabs(xAxis.dotProduct(yAxis)) > 1e-9 * lx * ly)
      return Zcad::eInvalidInput;
    ucsxdir_ = xAxis.normal();
    ucsydir_ = yAxis.normal();
    return Zcad::eOk;
  }
  double celtscale() const { return celtscale_; }
  Zcad::ErrorStatus setCeltscale(double scale) {
    if (!(scale > 0)) return Zcad::eInvalidInput;
    celtscale_ = scale;
    return Zcad::eOk;
  }

  // The file the drawing was read from or last written to (image paths are found beside it).
  const std::string& fileName() const { return fileName_; }
  void setFileName(const std::string& path) { fileName_ = path; }

  // Object lookups by handle; the null id when there is none.
  ZcDbObjectId idFromHandle(std::uint64_t handle) const;
  std::uint64_t nextHandle() const { return nextHandle_; }
  // Every object in handle order (erased ones included).
  std::vector<ZcDbObjectId> allObjectIds() const;
  // The object with the highest handle that `accept` takes (called with each object's id, the
  // newest first, erased ones included); the null id when it takes none. Handles grow with
  // every object made, so a recent object is found after a few steps, whatever the drawing holds.
  template <class Accept>
  ZcDbObjectId newestObject(Accept accept) const {
    for (auto it = stubs_.rbegin(); it != stubs_.rend(); ++it) {
      const ZcDbObjectId id(it->second.get());
      if (it->second->object && accept(id)) return id;
    }
    return ZcDbObjectId();
  }

  // Used by the drawing-file readers: the object takes the given handle (0: the next one).
  Zcad::ErrorStatus addObjectWithHandle(ZcDbObjectId& id, ZcDbObject* object,
                                        std::uint64_t handle);
  // Used by the readers: sets the table and dictionary roots and the next handle.
  void setRoots(ZcDbObjectId blockTable, ZcDbObjectId layerTable, ZcDbObjectId linetypeTable,
                ZcDbObjectId textStyleTable, ZcDbObjectId namedObjects);
  void setNextHandle(std::uint64_t handle) {
    if (handle > nextHandle_) nextHandle_ = handle;
  }

  // The dimension styles a drawing file brought, by name with their DXF groups (DXF saves write
  // them back, and so does the JSON form).
  std::vector<std::pair<std::wstring, DxfGroupList>>& dimensionStyles() { return dimensionStyles_; }
  const std::vector<std::pair<std::wstring, DxfGroupList>>& dimensionStyles() const { return dimensionStyles_; }
  // The text-style records of a drawing file that name shape files (groups 2, 70, 3; DXF saves
  // write those without a name back).
  std::vector<DxfGroupList>& shapeFileStyles() { return shapeFileStyles_; }

  // The drawing's transactions (made on first use).
  ZcDbTransactionManager* transactionManager();

  // The polyline that an entity list began and whose end entity has not come yet.
  std::unique_ptr<ZcDbEntity>& pendingComplexEntity() { return pendingComplex_; }
  std::vector<std::unique_ptr<ZcDbEntity>>& pendingSubentities() { return pendingSubentities_; }

 private:
  template <class T>
  Zcad::ErrorStatus openRoot(ZcDbObjectId id, T*& object, ZcDb::OpenMode mode);
  void buildDefaultDrawing();

  std::map<std::uint64_t, std::unique_ptr<ZcDbStub>> stubs_;
  std::uint64_t nextHandle_ = 1;
  ZcDbObjectId blockTable_, layerTable_, linetypeTable_, textStyleTable_, namedObjects_;
  ZcDbObjectId clayer_, textstyle_;
  int insunits_ = 0;
  ZcGeVector3d ucsxdir_{1, 0, 0}, ucsydir_{0, 1, 0};
  double celtscale_ = 1.0;
  std::string fileName_;
  std::unique_ptr<ZcDbEntity> pendingComplex_;
  std::vector<std::unique_ptr<ZcDbEntity>> pendingSubentities_;
  std::vector<std::pair<std::wstring, DxfGroupList>> dimensionStyles_;
  std::vector<DxfGroupList> shapeFileStyles_;
  // Destroyed first: an open transaction's record refers to the objects above.
  std::unique_ptr<ZcDbTransactionManager> transactions_;
};

// The host application services: which drawing the database functions work on.
class ZcDbHostApplicationServices {
 public:
  ZcDbDatabase* workingDatabase() const { return working_; }
  void setWorkingDatabase(ZcDbDatabase* database) { working_ = database; }

 private:
  ZcDbDatabase* working_ = nullptr;
};

ZcDbHostApplicationServices* zcdbHostApplicationServices();
