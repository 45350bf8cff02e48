#include "platform/host/database/database.h"

#include "platform/host/database/block_entity_index.h"
#include "platform/host/database/dictionary.h"
#include "platform/host/database/entity.h"
#include "platform/host/database/object_access.h"
#include "platform/host/database/symbol_tables.h"
#include "platform/host/database/transaction_manager.h"

ZcDbHostApplicationServices* zcdbHostApplicationServices() {
  static ZcDbHostApplicationServices services;
  return &services;
}

ZcDbDatabase::ZcDbDatabase(bool buildDefault) {
  if (buildDefault) buildDefaultDrawing();
}

ZcDbDatabase::~ZcDbDatabase() {
  if (zcdbHostApplicationServices()->workingDatabase() == this)
    zcdbHostApplicationServices()->setWorkingDatabase(nullptr);
  ForgetBlockEntities(*this);
  // Objects may refer to each other while they go; take them out of their stubs first.
  std::vector<std::unique_ptr<ZcDbObject>> objects;
  for (auto& entry : stubs_) objects.push_back(std::move(entry.second->object));
  objects.clear();
}

void ZcDbDatabase::buildDefaultDrawing() {
  auto addRoot = [this](ZcDbObject* object) {
    ZcDbObjectId id;
    addZcDbObject(id, object);
    object->close();
    return id;
  };
  namedObjects_ = addRoot(new ZcDbDictionary);
  blockTable_ = addRoot(new ZcDbBlockTable);
  layerTable_ = addRoot(new ZcDbLayerTable);
  linetypeTable_ = addRoot(new ZcDbLinetypeTable);
  textStyleTable_ = addRoot(new ZcDbTextStyleTable);

  auto addRecord = [this](ZcDbObjectId tableId, ZcDbSymbolTableRecord* record, const ZCHAR* name) {
    ZcDbSymbolTable* table = nullptr;
    ZcDbObjectId id;
    record->setName(name);
    if (openRoot(tableId, table, ZcDb::kForWrite) == Zcad::eOk) {
      table->add(id, record);
      record->close();
      table->close();
    }
    return id;
  };
  for (const ZCHAR* name : {L"BYBLOCK", L"BYLAYER", L"CONTINUOUS"})
    addRecord(linetypeTable_, new ZcDbLinetypeTableRecord, name);
  auto* continuous = dynamic_cast<ZcDbLinetypeTableRecord*>(continuousLinetype().stub()->object.get());
  ZcDbObjectAccess::attach(continuous, continuous->objectId());
  continuous->setComments(L"Solid line");
  continuous->close();
  auto* zero = new ZcDbLayerTableRecord;
  clayer_ = addRecord(layerTable_, zero, L"0");
  ZcDbObject* reopened = nullptr;
  if (zcdbOpenObject(reopened, clayer_, ZcDb::kForWrite) == Zcad::eOk) {
    zero->setLinetypeObjectId(continuousLinetype());
    zero->close();
  }
  textstyle_ = addRecord(textStyleTable_, new ZcDbTextStyleTableRecord, L"Standard");
  addRecord(blockTable_, new ZcDbBlockTableRecord, ZCDB_MODEL_SPACE);
  addRecord(blockTable_, new ZcDbBlockTableRecord, ZCDB_PAPER_SPACE);
}

template <class T>
Zcad::ErrorStatus ZcDbDatabase::openRoot(ZcDbObjectId id, T*& object, ZcDb::OpenMode mode) {
  object = nullptr;
  if (id.isNull()) return Zcad::eNullObjectId;
  return zcdbOpenObject(object, id, mode);
}

Zcad::ErrorStatus ZcDbDatabase::getBlockTable(ZcDbBlockTable*& table, ZcDb::OpenMode mode) {
  return openRoot(blockTable_, table, mode);
}
Zcad::ErrorStatus ZcDbDatabase::getLayerTable(ZcDbLayerTable*& table, ZcDb::OpenMode mode) {
  return openRoot(layerTable_, table, mode);
}
Zcad::ErrorStatus ZcDbDatabase::getLinetypeTable(ZcDbLinetypeTable*& table, ZcDb::OpenMode mode) {
  return openRoot(linetypeTable_, table, mode);
}
Zcad::ErrorStatus ZcDbDatabase::getTextStyleTable(ZcDbTextStyleTable*& table, ZcDb::OpenMode mode) {
  return openRoot(textStyleTable_, table, mode);
}
Zcad::ErrorStatus ZcDbDatabase::getNamedObjectsDictionary(ZcDbDictionary*& dictionary,
                                                          ZcDb::OpenMode mode) {
  return openRoot(namedObjects_, dictionary, mode);
}

ZcDbObjectId ZcDbDatabase::modelSpaceId() const { return LookUpSymbol(const_cast<ZcDbDatabase*>(this), blockTable_, ZCDB_MODEL_SPACE); }
ZcDbObjectId ZcDbDatabase::paperSpaceId() const { return LookUpSymbol(const_cast<ZcDbDatabase*>(this), blockTable_, ZCDB_PAPER_SPACE); }
ZcDbObjectId ZcDbDatabase::layerZero() const { return LookUpSymbol(const_cast<ZcDbDatabase*>(this), layerTable_, L"0"); }
ZcDbObjectId ZcDbDatabase::byLayerLinetype() const { return LookUpSymbol(const_cast<ZcDbDatabase*>(this), linetypeTable_, L"BYLAYER"); }
ZcDbObjectId ZcDbDatabase::byBlockLinetype() const { return LookUpSymbol(const_cast<ZcDbDatabase*>(this), linetypeTable_, L"BYBLOCK"); }
ZcDbObjectId ZcDbDatabase::continuousLinetype() const { return LookUpSymbol(const_cast<ZcDbDatabase*>(this), linetypeTable_, L"CONTINUOUS"); }

Zcad::ErrorStatus ZcDbDatabase::addZcDbObject(ZcDbObjectId& id, ZcDbObject* object) {
  return addObjectWithHandle(id, object, 0);
}

Zcad::ErrorStatus ZcDbDatabase::addObjectWithHandle(ZcDbObjectId& id, ZcDbObject* object,
                                                    std::uint64_t handle) {
  id = ZcDbObjectId();
  if (!object) return Zcad::eNullObjectPointer;
  if (!object->objectId().isNull()) return Zcad::eAlreadyInDb;
  if (handle == 0) handle = nextHandle_;
  if (stubs_.count(handle)) return Zcad::eDuplicateKey;
  auto stub = std::make_unique<ZcDbStub>();
  stub->database = this;
  stub->handle = handle;
  stub->object.reset(object);
  id = ZcDbObjectId(stub.get());
  // A new object takes the next handle, the highest: the hint makes that insertion constant.
  stubs_.emplace_hint(stubs_.end(), handle, std::move(stub));
  if (handle >= nextHandle_) nextHandle_ = handle + 1;
  ZcDbObjectAccess::attach(object, id);
  return Zcad::eOk;
}

void ZcDbDatabase::setRoots(ZcDbObjectId blockTable, ZcDbObjectId layerTable,
                            ZcDbObjectId linetypeTable, ZcDbObjectId textStyleTable,
                            ZcDbObjectId namedObjects) {
  blockTable_ = blockTable;
  layerTable_ = layerTable;
  linetypeTable_ = linetypeTable;
  textStyleTable_ = textStyleTable;
  namedObjects_ = namedObjects;
}

Zcad::ErrorStatus ZcDbDatabase::setInsunits(int units) {
  if (units < 0 || units > 24) return Zcad::eInvalidInput;
  insunits_ = units;
  return Zcad::eOk;
}

Zcad::ErrorStatus ZcDbDatabase::setClayer(ZcDbObjectId layer) {
  if (!layer.isValid() || layer.database() != this ||
      !dynamic_cast<ZcDbLayerTableRecord*>(layer.stub()->object.get()))
    return Zcad::eInvalidInput;
  clayer_ = layer;
  return Zcad::eOk;
}

Zcad::ErrorStatus ZcDbDatabase::setTextstyle(ZcDbObjectId style) {
  if (!style.isValid() || style.database() != this ||
      !dynamic_cast<ZcDbTextStyleTableRecord*>(style.stub()->object.get()))
    return Zcad::eInvalidInput;
  textstyle_ = style;
  return Zcad::eOk;
}

ZcDbObjectId ZcDbDatabase::idFromHandle(std::uint64_t handle) const {
  auto it = stubs_.find(handle);
  if (it == stubs_.end() || !it->second->object) return ZcDbObjectId();
  return ZcDbObjectId(it->second.get());
}

std::vector<ZcDbObjectId> ZcDbDatabase::allObjectIds() const {
  std::vector<ZcDbObjectId> ids;
  for (const auto& entry : stubs_)
    if (entry.second->object) ids.emplace_back(entry.second.get());
  return ids;
}
