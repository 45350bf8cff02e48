#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <iterator>
#include <map>
#include <random>
#include <sstream>

#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>

#include "platform/host/database/database.h"
#include "platform/host/database/dictionary.h"
#include "platform/host/database/drawing_file.h"
#include "platform/host/database/dxf_code_page.h"
#include "platform/host/database/dxf_named_objects.h"
#include "platform/host/database/dxf_polyline_widths.h"
#include "platform/host/database/dxf_set_aside.h"
#include "platform/host/database/dxf_text.h"
#include "platform/host/database/entities.h"
#include "platform/host/database/group_entity.h"
#include "platform/host/database/kept_object.h"
#include "platform/host/database/mtext_attribute_definition.h"
#include "platform/host/database/object_factory.h"
#include "platform/host/database/raster_image.h"
#include "platform/host/database/symbol_tables.h"
#include "platform/host/database/text_style_font.h"
#include "platform/host/database/utf8_path.h"
#include "platform/numbers/classic_numbers.h"

namespace {

const double kDegrees = 3.14159265358979323846 / 180.0;

struct DxfReadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// No image file the host reads has more pixels on a side.
constexpr double kLargestImageSide = 1048576;

// An image side in pixels as the file writes it (group 13 or 23, a real number); 0 when it is
// not a finite number.
double ImageSide(const std::string& text) {
  double value = 0;
  return ReadDxfReal(text, value) ? value : 0;
}

bool HasXDataValue(int code) { return ResbufKindOf(code) != ResbufValueKind::kNone; }

class DrawingBuilder : public DL_CreationAdapter {
 public:
  DrawingBuilder(ZcDbDatabase& db, const std::string& marker, std::vector<SetAsideEntity>& aside,
                 std::vector<DxfPolylineWidths> widths, std::vector<DxfTextOblique> obliques,
                 DxfKeptProperties properties)
      : db_(db), space_(db.modelSpaceId()), marker_(marker), aside_(aside), widths_(std::move(widths)),
        obliques_(std::move(obliques)), properties_(std::move(properties)) {}

  void setVariableInt(const std::string& key, int value, int) override {
    if (key == "$INSUNITS") db_.setInsunits(value);
  }

  void addLayer(const DL_LayerData& data) override {
    flush();
    xdata_.clear();  // a record's own extended data is not kept
    std::wstring name = UnescapeDxfText(data.name);
    DL_Attributes attributes = getAttributes();
    ZcDbLayerTable* table = nullptr;
    Open(db_.getLayerTable(table, ZcDb::kForWrite), "the layer table");
    ZcDbLayerTableRecord* record = nullptr;
    ZcDbObjectId existing;
    bool fresh = table->getAt(name.c_str(), existing) != Zcad::eOk;
    if (!fresh && zcdbOpenObject(record, existing, ZcDb::kForWrite) != Zcad::eOk) {
      table->close();
      throw DxfReadError("the layer \"" + data.name + "\" is given twice");
    }
    if (fresh) {
      record = new ZcDbLayerTableRecord;
      if (record->setName(name.c_str()) != Zcad::eOk || table->add(record) != Zcad::eOk) {
        delete record;
        table->close();
        throw DxfReadError("the layer name \"" + data.name + "\" is not valid");
      }
    }
    table->close();
    ZcCmColor color;
    int index = std::abs(attributes.getColor());
    color.setColorIndex(std::uint16_t(index >= 1 && index <= 255 ? index : 7));
    record->setColor(color);
    record->setIsOff(data.off || attributes.getColor() < 0);
    record->setIsFrozen((data.flags & 1) != 0);
    record->setVPDFLT((data.flags & 2) != 0);
    record->setIsLocked((data.flags & 4) != 0);
    ZcDbObjectId linetype = linetypeNamed(attributes.getLinetype());
    record->setLinetypeObjectId(linetype.isNull() ? db_.continuousLinetype() : linetype);
    record->close();
  }

  void addLinetype(const DL_LinetypeData& data) override {
    flush();
    xdata_.clear();  // a record's own extended data is not kept
    std::wstring name = UnescapeDxfText(data.name);
    ZcDbLinetypeTable* table = nullptr;
    Open(db_.getLinetypeTable(table, ZcDb::kForWrite), "the line type table");
    ZcDbLinetypeTableRecord* existing = nullptr;
    if (table->getAt(name.c_str(), existing, ZcDb::kForWrite) == Zcad::eOk) {
      // The drawing's own records (such as CONTINUOUS) take the letter case of the file's name;
      // every record takes the file's description with its dashes.
      const Zcad::ErrorStatus renamed = existing->setName(name.c_str());
      existing->close();
      if (renamed != Zcad::eOk) {
        table->close();
        throw DxfReadError("the line type name \"" + data.name + "\" is not valid");
      }
      table->close();
      return;
    }
    auto* record = new ZcDbLinetypeTableRecord;
    // Its dashes are taken from the file itself once it has been read.
    if (record->setName(name.c_str()) != Zcad::eOk || table->add(record) != Zcad::eOk) {
      delete record;
      table->close();
      throw DxfReadError("the line type name \"" + data.name + "\" is not valid");
    }
    record->close();
    table->close();
  }

  void addTextStyle(const DL_StyleData& data) override {
    // The record's own extended data describes its TrueType face; it is not kept otherwise.
    const DxfGroupList styleXData = xdata_;
    flush();
    xdata_.clear();
    std::wstring name = UnescapeDxfText(data.name);
    if (name.empty()) return;  // shape files appear as styles without names
    ZcDbTextStyleTable* table = nullptr;
    Open(db_.getTextStyleTable(table, ZcDb::kForWrite), "the text style table");
    ZcDbTextStyleTableRecord* record = nullptr;
    if (table->getAt(name.c_str(), record, ZcDb::kForWrite) != Zcad::eOk) {
      record = new ZcDbTextStyleTableRecord;
      if (record->setName(name.c_str()) != Zcad::eOk || table->add(record) != Zcad::eOk) {
        delete record;
        table->close();
        throw DxfReadError("the text style name \"" + data.name + "\" is not valid");
      }
    }
    table->close();
    record->setFileName(UnescapeDxfText(data.primaryFontFile).c_str());
    record->setBigFontFileName(UnescapeDxfText(data.bigFontFile).c_str());
    record->setTextSize(data.fixedTextHeight);
    record->setXScale(data.widthFactor > 0 ? data.widthFactor : 1.0);
    record->setObliquingAngle(data.obliqueAngle * kDegrees);
    record->setFlagBits(data.textGenerationFlags & 6);
    record->setIsShapeFile((data.flags & 1) != 0);
    TakeStyleFontDescription(*record, styleXData);
    record->close();
  }

  void addBlock(const DL_BlockData& data) override {
    flush();
    xdata_.clear();  // a record's own extended data is not kept
    std::wstring name = UnescapeDxfText(data.name);
    ZcDbBlockTable* table = nullptr;
    Open(db_.getBlockTable(table, ZcDb::kForWrite), "the block table");
    ZcDbObjectId id;
    if (table->getAt(name.c_str(), id) != Zcad::eOk) {
      auto* record = new ZcDbBlockTableRecord;
      if (record->setName(name.c_str()) != Zcad::eOk || table->add(id, record) != Zcad::eOk) {
        delete record;
        table->close();
        throw DxfReadError("the block name \"" + data.name + "\" is not valid");
      }
      record->setOrigin({data.bpx, data.bpy, data.bpz});
      record->close();
    } else if (forwardBlocks_.erase(id.handle()) > 0) {
      // A block an earlier INSERT named: it gets its base point now.
      ZcDbBlockTableRecord* record = nullptr;
      if (zcdbOpenObject(record, id, ZcDb::kForWrite) == Zcad::eOk) {
        record->setOrigin({data.bpx, data.bpy, data.bpz});
        record->close();
      }
    }
    table->close();
    space_ = id;
  }

  void endBlock() override {
    flush();
    space_ = db_.modelSpaceId();
  }

  // A point, or the placeholder of an entity set aside before the library read the file.
  void addPoint(const DL_PointData& d) override {
    const std::string& layer = getAttributes().getLayer();
    if (layer.compare(0, marker_.size(), marker_) == 0) {
      addSetAside(std::strtoul(layer.c_str() + marker_.size(), nullptr, 10));
      return;
    }
    append(new ZcDbPoint({d.x, d.y, d.z}), "POINT");
  }

  void addLine(const DL_LineData& d) override {
    auto* line = new ZcDbLine({d.x1, d.y1, d.z1}, {d.x2, d.y2, d.z2});
    append(line, "LINE");
  }

  void addArc(const DL_ArcData& d) override {
    auto* arc = new ZcDbArc;
    arc->setCenter({d.cx, d.cy, d.cz});
    Check(arc->setRadius(d.radius), "ARC", "radius", arc);
    arc->setStartAngle(d.angle1 * kDegrees);
    arc->setEndAngle(d.angle2 * kDegrees);
    append(arc, "ARC");
  }

  void addCircle(const DL_CircleData& d) override {
    auto* circle = new ZcDbCircle;
    circle->setCenter({d.cx, d.cy, d.cz});
    Check(circle->setRadius(d.radius), "CIRCLE", "radius", circle);
    append(circle, "CIRCLE");
  }

  void addSolid(const DL_SolidData& d) override {
    auto* solid = new ZcDbSolid;
    for (int i = 0; i < 4; ++i) solid->setPointAt(i, {d.x[i], d.y[i], d.z[i]});
    append(solid, "SOLID");
  }

  void addText(const DL_TextData& d) override {
    auto* text = new ZcDbText;
    text->setPosition({d.ipx, d.ipy, d.ipz});
    // Left-aligned texts carry no alignment point: it is the position then.
    if (text->setAlignmentPoint({d.apx, d.apy, d.apz}) != Zcad::eOk)
      text->setAlignmentPoint({d.ipx, d.ipy, d.ipz});
    Check(text->setHeight(d.height), "TEXT", "height", text);
    text->setWidthFactor(d.xScaleFactor > 0 ? d.xScaleFactor : 1.0);
    text->setRotation(d.angle);
    text->setTextString(UnescapeDxfText(d.text).c_str());
    text->setHorizontalMode(d.hJustification >= 0 && d.hJustification <= 5 ? d.hJustification : 0);
    text->setVerticalMode(d.vJustification >= 0 && d.vJustification <= 3 ? d.vJustification : 0);
    text->setGenerationFlags(d.textGenerationFlags & 6);
    // The texts come in file order, as the scan found them; a slant the text refuses (beyond 85
    // degrees) is not a text's and is left out.
    if (nextOblique_ < obliques_.size()) {
      const DxfTextOblique& slant = obliques_[nextOblique_++];
      if (slant.x == d.ipx && slant.y == d.ipy) text->setOblique(slant.oblique);
    }
    ZcDbObjectId style = symbolNamed(db_.textStyleTableId(), d.style);
    text->setTextStyle(style.isNull() ? db_.textstyle() : style);
    append(text, "TEXT");
  }

  // The reader reports light and old-style polylines alike; only an old-style one ends with a
  // sequence end, which turns the vertices read so far into an old-style polyline.
  void addPolyline(const DL_PolylineData& d) override {
    flush();
    auto* polyline = new ZcDbPolyline;
    polyline->setClosed((d.flags & 1) != 0);
    polyline->setElevation(d.elevation);
    // The library reports the polylines in file order, as the width scan found them.
    pendingWidths_ = nextWidths_ < widths_.size() ? &widths_[nextWidths_++] : nullptr;
    if (pendingWidths_ && pendingWidths_->constantWidth > 0)
      polyline->setConstantWidth(pendingWidths_->constantWidth);
    pending_.reset(polyline);
    pendingKind_ = "POLYLINE";
    pendingHandle_ = keepProperties(polyline, "POLYLINE");
    pendingAttributes_ = getAttributes();
    pendingXData_ = std::move(xdata_);
    xdata_.clear();
  }

  void addVertex(const DL_VertexData& d) override {
    xdata_.clear();  // a vertex's own extended data is not kept
    if (auto* light = dynamic_cast<ZcDbPolyline*>(pending_.get())) {
      const DxfVertexWidths w = VertexWidths(light->numVerts(), d.x);
      light->addVertexAt(light->numVerts(), {d.x, d.y}, d.bulge, w.startWidth, w.endWidth);
    } else if (auto* old = dynamic_cast<ZcDb2dPolyline*>(pending_.get())) {
      const DxfVertexWidths w = VertexWidths(unsigned(old->vertices().size()), d.x);
      old->appendVertex(ZcDbPolylineVertex{{d.x, d.y}, d.bulge, w.startWidth, w.endWidth});
    }
  }

  // The widths the scan found for the pending polyline's vertex; none when the scan and the
  // library disagree about which vertex it is.
  DxfVertexWidths VertexWidths(unsigned index, double x) const {
    if (!pendingWidths_ || index >= pendingWidths_->vertices.size() ||
        pendingWidths_->vertices[index].x != x)
      return DxfVertexWidths{x, 0, 0};
    return pendingWidths_->vertices[index];
  }

  void endSequence() override {
    auto* light = dynamic_cast<ZcDbPolyline*>(pending_.get());
    if (light) {
      auto old = std::make_unique<ZcDb2dPolyline>();
      for (const ZcDbPolylineVertex& v : light->vertices()) old->appendVertex(v);
      old->setClosed(light->isClosed());
      old->setElevation(light->elevation());
      old->setKeptProperties(light->keptProperties());
      pending_ = std::move(old);
    }
    flush();
  }

  void addSpline(const DL_SplineData& d) override {
    flush();
    pending_ = std::make_unique<ZcDbSpline>();
    pendingKind_ = "SPLINE";
    pendingHandle_ = keepProperties(pending_.get(), "SPLINE");
    pendingAttributes_ = getAttributes();
    pendingXData_ = std::move(xdata_);
    xdata_.clear();
    splineDegree_ = int(d.degree);
    splineFlags_ = int(d.flags);
    knots_.clear();
    control_.clear();
    weights_.clear();
    fit_.clear();
  }
  void addControlPoint(const DL_ControlPointData& d) override {
    control_.push_back({d.x, d.y, d.z});
    weights_.push_back(d.w);
  }
  void addKnot(const DL_KnotData& d) override { knots_.push_back(d.k); }
  void addFitPoint(const DL_FitPointData& d) override { fit_.push_back({d.x, d.y, d.z}); }

  void addInsert(const DL_InsertData& d) override {
    ZcDbObjectId block = symbolNamed(db_.blockTableId(), d.name);
    if (block.isNull()) block = forwardBlock(d.name);
    auto* insert = new ZcDbBlockReference;
    insert->setBlockTableRecord(block);
    insert->setPosition({d.ipx, d.ipy, d.ipz});
    Check(insert->setScaleFactors({d.sx, d.sy, d.sz}), "INSERT", "scale", insert);
    insert->setRotation(d.angle * kDegrees);
    Check(insert->setArray(std::max(1, d.cols), std::max(1, d.rows), d.colSp, d.rowSp), "INSERT",
          "array", insert);
    ZcDbObjectId id = append(insert, "INSERT");
    lastInsert_ = id;
  }

  // The file's image definitions (of its OBJECTS section), for their pixel sizes and units.
  void takeImageDefinitions(const std::vector<SetAsideObject>& objects) {
    for (const SetAsideObject& object : objects)
      if (object.kind == L"IMAGEDEF") imageDefinitions_[object.handle] = object.groups;
    imageKeys_ = DxfImageDefinitionKeys(objects);
  }

  // The reader whose groups the library's entity data come from.
  void readFrom(DL_Dxf& reader) { reader_ = &reader; }

  void addImage(const DL_ImageData& d) override {
    // The library reads the size in pixels as a whole number up to the first character that is
    // not a digit ("1e9" as 1) and wraps what an int does not hold: it is read from the groups.
    const double width = ImageSide(reader_->getStringValue(13, ""));
    const double height = ImageSide(reader_->getStringValue(23, ""));
    if (!(width >= 1 && height >= 1)) throw DxfReadError("an IMAGE has no size in pixels");
    if (width > kLargestImageSide || height > kLargestImageSide)
      throw DxfReadError("an IMAGE is " + reader_->getStringValue(13, "") + " x " +
                         reader_->getStringValue(23, "") + " pixels, more than " +
                         std::to_string(std::int64_t(kLargestImageSide)) + " on a side");
    auto* image = new ZcDbRasterImage;
    // One pixel's vectors, as the file gives them.
    ZcGeVector3d u{d.ux, d.uy, d.uz};
    ZcGeVector3d v{d.vx, d.vy, d.vz};
    takeImageDisplay(image);
    images_.push_back(PlacedImage{d.ref, ZcGeVector2d(width, height), {}, {}, {}, {}});
    Check(image->setPixelOrientation({d.ipx, d.ipy, d.ipz}, u, v), "IMAGE", "orientation", image);
    image->setBrightness(std::clamp(d.brightness, 0, 100));
    image->setContrast(std::clamp(d.contrast, 0, 100));
    image->setFade(std::clamp(d.fade, 0, 100));
    images_.back().orientationOrigin = {d.ipx, d.ipy, d.ipz};
    images_.back().u = u;
    images_.back().v = v;
    images_.back().id = append(image, "IMAGE");
  }

  void linkImage(const DL_ImageDefData& d) override { links_[d.ref] = d.file; }

  // Extended data comes before the entity it belongs to is complete: it is kept until then.
  void addXDataApp(const std::string& application) override {
    xdata_.push_back(DxfText(1001, UnescapeDxfText(application)));
  }
  // A group of a code extended data has no value for is not kept: it could not be written.
  void addXDataString(int code, const std::string& value) override {
    if (!xdata_.empty() && HasXDataValue(code)) xdata_.push_back(DxfText(code, UnescapeDxfText(value)));
  }
  void addXDataReal(int code, double value) override {
    const int axis = code >= 1010 && code <= 1033 ? (code - 1010) / 10 : -1;
    if (xdata_.empty() || !HasXDataValue(axis > 0 ? code - 10 * axis : code)) return;
    if (axis > 0 && xdata_.back().code == code - 10 * axis) {
      xdata_.back().point[axis] = value;
      xdata_.back().code = code - 10 * axis;
    } else if (axis == 0) {
      xdata_.push_back(DxfPoint(code, value, 0, 0));
    } else if (axis < 0) {
      xdata_.push_back(DxfReal(code, value));
    }
  }
  void addXDataInt(int code, int value) override {
    if (!xdata_.empty() && HasXDataValue(code)) xdata_.push_back(DxfInt(code, value));
  }

  void endEntity() override {}

  // The entities read, by the handles the file gave them.
  const std::map<std::uint64_t, ZcDbObjectId>& entityHandles() const { return entityHandles_; }
  // The entities kept as their groups that name other objects by the file's handles.
  const std::vector<ZcDbObjectId>& referringEntities() const { return referring_; }

  // Everything the callbacks left pending, then the image definitions and their links.
  void finish(const std::string& path) {
    flush();
    if (!forwardBlocks_.empty())
      throw DxfReadError("an INSERT names the block \"" + forwardBlocks_.begin()->second + "\", which the file does not define");
    db_.setFileName(path);
    std::map<std::string, ZcDbObjectId> definitions;
    for (auto& image : images_) {
      auto definition = definitions.find(image.ref);
      if (definition == definitions.end())
        definition = definitions.emplace(image.ref, makeDefinition(image.ref, image.size)).first;
      linkImageEntity(image, definition->second);
    }
  }

 private:
  struct PlacedImage {
    std::string ref;
    ZcGeVector2d size;
    ZcGePoint3d orientationOrigin;
    ZcGeVector3d u, v;  // one pixel's
    ZcDbObjectId id;
  };

  static void Open(Zcad::ErrorStatus status, const char* what) {
    if (status != Zcad::eOk) throw DxfReadError(std::string("cannot open ") + what);
  }

  static void Check(Zcad::ErrorStatus status, const char* kind, const char* what, ZcDbEntity* entity) {
    if (status == Zcad::eOk) return;
    delete entity;
    throw DxfReadError(std::string("a ") + kind + " has an invalid " + what);
  }

  ZcDbObjectId symbolNamed(ZcDbObjectId table, const std::string& name) {
    return LookUpSymbol(&db_, table, UnescapeDxfText(name));
  }

  // A block named by an INSERT before its definition: made empty now, defined later in the file.
  ZcDbObjectId forwardBlock(const std::string& name) {
    ZcDbBlockTable* table = nullptr;
    Open(db_.getBlockTable(table, ZcDb::kForWrite), "the block table");
    auto* record = new ZcDbBlockTableRecord;
    ZcDbObjectId id;
    if (record->setName(UnescapeDxfText(name).c_str()) != Zcad::eOk || table->add(id, record) != Zcad::eOk) {
      delete record;
      table->close();
      throw DxfReadError("an INSERT names the block \"" + name + "\", which is not a valid name");
    }
    record->close();
    table->close();
    forwardBlocks_[id.handle()] = name;
    return id;
  }

  ZcDbObjectId linetypeNamed(const std::string& name) {
    return name.empty() ? ZcDbObjectId() : symbolNamed(db_.linetypeTableId(), name);
  }

  // Layer (made when missing), colour and line type of the entity being read.
  void applyAttributes(ZcDbEntity* entity, const DL_Attributes& attributes) {
    std::wstring layer = UnescapeDxfText(attributes.getLayer());
    if (layer.empty()) layer = L"0";
    if (entity->setLayer(layer.c_str(), true, true) != Zcad::eOk) {
      ZcDbLayerTable* table = nullptr;
      Open(db_.getLayerTable(table, ZcDb::kForWrite), "the layer table");
      auto* record = new ZcDbLayerTableRecord;
      ZcDbObjectId id;
      if (record->setName(layer.c_str()) != Zcad::eOk || table->add(id, record) != Zcad::eOk) {
        delete record;
        table->close();
        throw DxfReadError("the layer name \"" + attributes.getLayer() + "\" is not valid");
      }
      record->setLinetypeObjectId(db_.continuousLinetype());
      record->close();
      table->close();
      entity->setLayer(id, true, true);
    }
    int color = attributes.getColor();
    entity->setColorIndex(std::uint16_t(color >= 0 && color <= 256 ? color : 256));
    ZcDbObjectId linetype = linetypeNamed(attributes.getLinetype());
    entity->setLinetype(linetype.isNull() ? db_.byLayerLinetype() : linetype);
    if (attributes.getLinetypeScale() > 0) entity->setLinetypeScale(attributes.getLinetypeScale());
  }

  // The next properties the scan found for the library's entities of the kind, those of them in
  // range (none when the scan found fewer); answers the entity's handle in the file.
  std::wstring keepProperties(ZcDbEntity* entity, const std::string& kind) {
    std::size_t& next = nextProperties_[kind];
    const std::vector<DxfGroupList>& ofKind = properties_[kind];
    if (next >= ofKind.size()) return std::wstring();
    DxfGroupList valid;
    std::wstring handle;
    for (const DxfGroup& g : ofKind[next]) {
      if (g.code == 5) {
        handle = g.text;
        continue;
      }
      valid.push_back(g);
      if (entity->setKeptProperties(valid) != Zcad::eOk) valid.pop_back();
    }
    entity->setKeptProperties(valid);
    ++next;
    return handle;
  }

  // The display flags, clipping state and boundary the scan found for the IMAGE being read; an
  // image without them shows whole, as images are placed.
  void takeImageDisplay(ZcDbRasterImage* image) {
    const std::size_t next = nextProperties_["IMAGE"];
    const std::vector<DxfGroupList>& images = properties_["IMAGE"];
    if (next >= images.size()) return;
    const DxfGroupList& groups = images[next];
    std::vector<ZcGePoint2d> boundary;
    for (const DxfGroup& g : groups)
      if (g.code == 14) boundary.emplace_back(g.point[0], g.point[1]);
    Check(image->setClipBoundary(boundary), "IMAGE", "clipping boundary", image);
    Check(image->setClipped(!boundary.empty() && DxfIntOr(groups, 280, 0) != 0), "IMAGE", "clipping state", image);
    const std::int64_t display =
        DxfIntOr(groups, 70, ZcDbRasterImage::kShow | ZcDbRasterImage::kShowUnAligned);
    for (int option : {ZcDbRasterImage::kShow, ZcDbRasterImage::kShowUnAligned, ZcDbRasterImage::kClip,
                       ZcDbRasterImage::kTransparent})
      Check(image->setDisplayOpt(option, (display & option) != 0), "IMAGE", "display flag", image);
  }

  void noteHandle(const std::wstring& handle, ZcDbObjectId id) {
    if (const std::uint64_t number = DxfHandleValue(handle); number != 0) entityHandles_[number] = id;
  }

  ZcDbObjectId append(ZcDbEntity* entity, const char* kind) {
    const std::wstring handle = keepProperties(entity, kind);
    lastInsert_ = ZcDbObjectId();
    const ZcDbObjectId id = appendWith(entity, kind, getAttributes(), true);
    noteHandle(handle, id);
    return id;
  }

  void applyXData(ZcDbEntity* entity) {
    const DxfGroupList xdata = WithoutEmptyXDataApplications(xdata_);
    xdata_.clear();
    if (xdata.empty()) return;
    resbuf* list = DxfGroupsToResbufs(xdata);
    entity->setXData(list);
    zcutRelRb(list);
  }

  void addSetAside(unsigned long index) {
    if (index >= aside_.size()) throw DxfReadError("a POINT lies on a layer whose name the reader keeps for itself");
    const SetAsideEntity& kept = aside_[index];
    // A kind the drawing holds as an object of its own (a DICTIONARY, a LAYER) kept as an entity
    // would be read back as that object, not as an entity: the saved drawing would not open.
    std::unique_ptr<ZcDbObject> known = NewObjectOfKind(kept.kind);
    if (known != nullptr && dynamic_cast<ZcDbEntity*>(known.get()) == nullptr)
      throw DxfReadError("a " + WideToUtf8(kept.kind) + ", which is no entity, stands among the entities");
    // Kept under any other name, it would be saved as what that name says: a name with a
    // character no kind's name has (a NUL ends it), or the name of a kind read otherwise (a LINE
    // spelt with escapes), would come back as another entity or not at all.
    if (!IsDxfKindName(kept.kind) || (known != nullptr && dynamic_cast<ZcDbGroupEntity*>(known.get()) == nullptr))
      throw DxfReadError("an entity's kind \"" + EscapeDxfText(kept.kind) + "\" is not the name of a kind");
    ZcDbGroupEntity* entity = NewGroupEntityOfKind(kept.kind);
    if (entity->setGroups(kept.groups) != Zcad::eOk) {
      delete entity;
      throw DxfReadError("a " + WideToUtf8(kept.kind) + " has an invalid value");
    }
    if (kept.invisible) entity->setVisibility(ZcDb::kInvisible);
    if (!kept.xdata.empty()) {
      resbuf* list = DxfGroupsToResbufs(kept.xdata);
      const Zcad::ErrorStatus status = entity->setXData(list);
      zcutRelRb(list);
      if (status != Zcad::eOk) {
        delete entity;
        throw DxfReadError("a " + WideToUtf8(kept.kind) + " has invalid extended data");
      }
    }
    DL_Attributes attributes(EscapeDxfText(kept.layer), kept.color, -1,
                             kept.linetype.empty() ? std::string() : EscapeDxfText(kept.linetype),
                             kept.linetypeScale);
    attributes.setInPaperSpace(kept.paperSpace);
    const bool attribute = IsSubentityKind(kept.kind);
    // Attributes follow their block reference; the reference says so.
    if (attribute && kept.kind == L"ATTRIB" && !lastInsert_.isNull()) {
      ZcDbBlockReference* insert = nullptr;
      if (zcdbOpenObject(insert, lastInsert_, ZcDb::kForWrite) == Zcad::eOk) {
        insert->setAttributesFollow(true);
        insert->close();
      }
    }
    ZcDbObjectId insert = lastInsert_;
    const bool refers = std::any_of(kept.groups.begin(), kept.groups.end(),
                                    [](const DxfGroup& g) { return g.kind() == ResbufValueKind::kName; });
    const ZcDbObjectId id = appendWith(entity, "set-aside entity", attributes, true);
    noteHandle(kept.handle, id);
    if (refers) referring_.push_back(id);
    lastInsert_ = attribute ? insert : ZcDbObjectId();
  }

  ZcDbObjectId appendWith(ZcDbEntity* entity, const char* kind, const DL_Attributes& attributes,
                          bool flushFirst) {
    std::unique_ptr<ZcDbEntity> owned(entity);
    if (flushFirst) flush();
    ZcDbBlockTableRecord* block = nullptr;
    // Entities of the drawing itself lie in model space unless marked as paper-space ones.
    ZcDbObjectId space = space_;
    if (space == db_.modelSpaceId() && attributes.isInPaperSpace()) space = db_.paperSpaceId();
    Open(zcdbOpenObject(block, space, ZcDb::kForWrite), "a block");
    ZcDbObjectId id;
    Zcad::ErrorStatus status = block->appendZcDbEntity(id, entity);
    block->close();
    if (status != Zcad::eOk) throw DxfReadError(std::string("cannot add a ") + kind);
    owned.release();
    // Names resolve in the entity's own drawing, which it now belongs to.
    applyAttributes(entity, attributes);
    applyXData(entity);
    entity->close();
    return id;
  }

  void flush() {
    if (!pending_) return;
    std::unique_ptr<ZcDbEntity> entity = std::move(pending_);
    if (auto* spline = dynamic_cast<ZcDbSpline*>(entity.get())) {
      bool rational = (splineFlags_ & 4) != 0;
      Zcad::ErrorStatus status = Zcad::eOk;
      if (!control_.empty())
        status = spline->setNurbsData(splineDegree_, rational, (splineFlags_ & 1) != 0,
                                      (splineFlags_ & 2) != 0, control_, knots_, weights_);
      if (status == Zcad::eOk && !fit_.empty()) status = spline->setFitData(fit_, splineDegree_, 0.0);
      if (status != Zcad::eOk || (control_.empty() && fit_.empty()))
        throw DxfReadError("a SPLINE has inconsistent control points, knots or fit points");
    }
    DxfGroupList later = std::move(xdata_);
    xdata_ = std::move(pendingXData_);
    pendingXData_.clear();
    noteHandle(pendingHandle_, appendWith(entity.release(), pendingKind_.c_str(), pendingAttributes_, false));
    pendingHandle_.clear();
    xdata_ = std::move(later);
  }

  // `size`: the size in pixels of the first image showing the definition.
  ZcDbObjectId makeDefinition(const std::string& ref, ZcGeVector2d size) {
    auto link = links_.find(ref);
    if (link == links_.end() || link->second.empty())
      throw DxfReadError("an IMAGE refers to an image definition the file does not hold");
    const std::string& file = link->second;
    ZcDbObjectId dictionaryId;
    Open(ZcDbRasterImageDef::createImageDictionary(&db_, dictionaryId), "the image dictionary");
    auto* definition = new ZcDbRasterImageDef;
    definition->setSourceFileName(UnescapeDxfText(file).c_str());
    // The definition's size in pixels is its own (group 10, x and y from groups 10 and 20), which
    // may differ from the size its images show; a definition without one takes its image's.
    const auto given = imageDefinitions_.find(UnescapeDxfText(ref));
    if (const DxfGroup* pixels = given == imageDefinitions_.end() ? nullptr : FindDxfGroup(given->second, 10)) {
      size = ZcGeVector2d(pixels->point[0], pixels->point[1]);
      if (!(size.x >= 0 && size.y >= 0 && size.x <= kLargestImageSide && size.y <= kLargestImageSide))
        throw DxfReadError("an IMAGEDEF has a size in pixels that is negative, not a number or more than " +
                           std::to_string(std::int64_t(kLargestImageSide)) + " on a side");
    }
    definition->setImageProperties(size, 0, 0, L"", false);
    // The file's pixel size stands until the image file gives one of its own.
    // A pixel's size is the point of group 11 (x and y from groups 11 and 21), in the unit of 281.
    const DxfGroup* pixel = given == imageDefinitions_.end() ? nullptr : FindDxfGroup(given->second, 11);
    if (pixel) {
      const int units = int(DxfIntOr(given->second, 281, ZcDbRasterImageDef::kNone));
      const double perUnit = units == ZcDbRasterImageDef::kNone ? 1.0 : MillimetersPerImageUnit(units);
      const ZcGeVector2d mm(pixel->point[0] * perUnit, pixel->point[1] * perUnit);
      if (perUnit > 0 && definition->setResolutionMMPerPixel(mm) == Zcad::eOk)
        definition->setResolutionUnits(ZcDbRasterImageDef::Units(units));
    }
    ZcDbDictionary* dictionary = nullptr;
    Open(zcdbOpenObject(dictionary, dictionaryId, ZcDb::kForWrite), "the image dictionary");
    // The key is the file's, else the image file's name without folder and extension; made unique.
    std::string stem = std::filesystem::path(file).stem().string();
    const auto fileKey = imageKeys_.find(DxfHandleValue(UnescapeDxfText(ref)));
    std::wstring key = fileKey != imageKeys_.end() ? fileKey->second
                                                   : UnescapeDxfText(stem.empty() ? std::string("image") : stem);
    std::wstring unique = key;
    for (int n = 1; dictionary->has(unique.c_str()); ++n) unique = key + L"_" + std::to_wstring(n);
    ZcDbObjectId id;
    Zcad::ErrorStatus status = dictionary->setAt(unique.c_str(), definition, id);
    dictionary->close();
    if (status != Zcad::eOk) {
      delete definition;
      throw DxfReadError("cannot store an image definition");
    }
    // The host loads the images of a drawing it opens, as it shows them. A missing image file
    // leaves the definition unloaded, naming the file as the drawing gives it: the drawing opens,
    // keeps its reference and says which file is missing when the image is asked for.
    if (definition->searchForActivePath() == Zcad::eOk) {
      definition->load();
    } else {
      const std::filesystem::path missing = Utf8Path(UnescapeDxfText(file));
      const std::filesystem::path folder = std::filesystem::path(db_.fileName()).parent_path();
      definition->setActiveFileName(WidePath(missing.is_relative() ? folder / missing : missing).c_str());
    }
    definition->close();
    return id;
  }

  // The entity shows the definition; a definition reactor owned by the entity ties them.
  void linkImageEntity(const PlacedImage& placed, ZcDbObjectId definitionId) {
    ZcDbRasterImage* image = nullptr;
    Open(zcdbOpenObject(image, placed.id, ZcDb::kForWrite), "an IMAGE");
    image->setImageDefId(definitionId);
    image->setPixelOrientation(placed.orientationOrigin, placed.u, placed.v);
    // The entity shows the size its IMAGE gives, whatever its definition's.
    image->followDefinitionSize(placed.size);
    auto* reactor = new ZcDbRasterImageDefReactor;
    ZcDbObjectId reactorId;
    db_.addZcDbObject(reactorId, reactor);
    reactor->setOwnerId(placed.id);
    reactor->close();
    image->setReactorId(reactorId);
    image->close();
    ZcDbRasterImageDef* definition = nullptr;
    Open(zcdbOpenObject(definition, definitionId, ZcDb::kForWrite), "an image definition");
    definition->addPersistentReactor(reactorId);
    definition->close();
  }

  ZcDbDatabase& db_;
  ZcDbObjectId space_;
  std::map<std::string, std::string> links_;
  std::vector<PlacedImage> images_;
  std::unique_ptr<ZcDbEntity> pending_;
  std::string pendingKind_;
  std::wstring pendingHandle_;
  DL_Attributes pendingAttributes_;
  DL_Dxf* reader_ = nullptr;
  std::string marker_;
  std::vector<SetAsideEntity>& aside_;
  std::vector<DxfPolylineWidths> widths_;
  std::size_t nextWidths_ = 0;
  std::vector<DxfTextOblique> obliques_;
  std::size_t nextOblique_ = 0;
  DxfKeptProperties properties_;
  std::map<std::string, std::size_t> nextProperties_;
  std::map<std::uint64_t, ZcDbObjectId> entityHandles_;
  std::vector<ZcDbObjectId> referring_;
  std::map<std::wstring, DxfGroupList> imageDefinitions_;
  std::map<std::uint64_t, std::wstring> imageKeys_;  // the file's image dictionary: definition -> key
  const DxfPolylineWidths* pendingWidths_ = nullptr;
  ZcDbObjectId lastInsert_;
  std::map<std::uint64_t, std::string> forwardBlocks_;
  DxfGroupList xdata_, pendingXData_;
  int splineDegree_ = 3, splineFlags_ = 0;
  std::vector<double> knots_, weights_;
  std::vector<ZcGePoint3d> control_, fit_;
};

// The text styles that line-type elements and dimension styles name by the file's handles: a
// named style is the table's record of that name; a shape file (a style without a name, which the
// table does not hold) becomes a record of its own outside the table, named after the file and
// made once per handle.
class TextStyleReferences {
 public:
  TextStyleReferences(ZcDbDatabase& db, const std::map<std::wstring, DxfGroupList>& styles)
      : db_(db), styles_(styles) {}

  ZcDbObjectId resolve(const std::wstring& handle) {
    const auto style = styles_.find(handle);
    if (handle.empty() || style == styles_.end()) return ZcDbObjectId();
    const std::wstring name = DxfTextOr(style->second, 2, L"");
    if (!name.empty()) return LookUpSymbol(&db_, db_.textStyleTableId(), name);
    if (const auto made = made_.find(handle); made != made_.end()) return made->second;
    auto* record = new ZcDbTextStyleTableRecord;
    // Named after its file, so that it is a valid record when the drawing is saved.
    const std::wstring file = DxfTextOr(style->second, 3, L"");
    if (record->setName(file.substr(file.find_last_of(L"\\/:") + 1).c_str()) != Zcad::eOk) record->setName(L"SHAPES");
    record->setFileName(file.c_str());
    record->setIsShapeFile((DxfIntOr(style->second, 70, 0) & 1) != 0);
    ZcDbObjectId id;
    if (db_.addZcDbObject(id, record) != Zcad::eOk) {
      delete record;
      return ZcDbObjectId();
    }
    record->close();
    made_[handle] = id;
    return id;
  }

 private:
  ZcDbDatabase& db_;
  const std::map<std::wstring, DxfGroupList>& styles_;
  std::map<std::wstring, ZcDbObjectId> made_;
};

void ResolveEntityReferences(const std::vector<ZcDbObjectId>& entities,
                             const std::map<std::uint64_t, ZcDbObjectId>& objects) {
  for (ZcDbObjectId id : entities) {
    ZcDbGroupEntity* entity = nullptr;
    if (zcdbOpenObject(entity, id, ZcDb::kForWrite) != Zcad::eOk) continue;
    const Zcad::ErrorStatus status = entity->setGroups(ResolvedDxfReferences(entity->groups(), objects));
    entity->close();
    if (status != Zcad::eOk) throw DxfReadError("an entity's references cannot be kept");
  }
}

// Extended data names objects by the file's handles (group 1005), but the drawing numbers the
// objects it reads afresh: a handle of a text style, or of another object the file held
// (`objects`: line types, layers, blocks, entities), becomes that object's handle in the drawing.
// Other handles stay as the file wrote them.
void RenumberXDataHandles(ZcDbDatabase& db, const std::map<std::uint64_t, std::wstring>& styleHandles,
                          TextStyleReferences& styles, const std::map<std::uint64_t, ZcDbObjectId>& objects) {
  for (ZcDbObjectId id : db.allObjectIds()) {
    ZcDbObject* object = nullptr;
    if (zcdbOpenObject(object, id, ZcDb::kForRead) != Zcad::eOk) continue;
    resbuf* list = object->xData();
    bool changed = false;
    for (resbuf* rb = list; rb != nullptr; rb = rb->rbnext) {
      if (rb->restype != 1005 || rb->resval.rstring == nullptr) continue;
      const std::uint64_t handle = DxfHandleValue(rb->resval.rstring);
      ZcDbObjectId target;
      if (const auto style = styleHandles.find(handle); style != styleHandles.end()) target = styles.resolve(style->second);
      if (const auto found = objects.find(handle); found != objects.end()) target = found->second;
      if (target.isNull() || handle == 0) continue;
      char text[24];
      std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(target.handle()));
      const std::wstring renumbered = Utf8ToWide(text);
      ZCHAR* copy = static_cast<ZCHAR*>(std::malloc((renumbered.size() + 1) * sizeof(ZCHAR)));
      if (copy == nullptr) continue;
      std::wcscpy(copy, renumbered.c_str());
      std::free(rb->resval.rstring);
      rb->resval.rstring = copy;
      changed = true;
    }
    if (changed && object->upgradeOpen() == Zcad::eOk) object->setXData(list);
    zcutRelRb(list);
    object->close();
  }
}

}  // namespace

std::unique_ptr<ZcDbDatabase> ReadDxfDrawing(std::istream& in, const std::string& path,
                                             std::string& error) {
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::string reason;
  if (!DxfTextToUtf8(bytes, reason)) {
    error = path + ": " + reason;
    return nullptr;
  }
  std::stringstream text(std::move(bytes));
  if (!CheckDxfGroups(text, reason)) {
    error = path + ": not a readable DXF drawing: " + reason;
    return nullptr;
  }
  auto db = std::make_unique<ZcDbDatabase>(true);
  try {
    // A layer name no file can foresee marks the placeholders.
    std::random_device random;
    const std::string marker = "*JOV_SET_ASIDE_" + std::to_string(random()) + "_";
    std::vector<SetAsideEntity> aside;
    std::vector<SetAsideLinetype> linetypes;
    std::vector<SetAsideDimensionStyle> styles;
    std::vector<DxfGroupList> shapeFiles;
    std::map<std::wstring, DxfGroupList> textStyles;
    std::vector<DxfPolylineWidths> widths = ReadDxfPolylineWidths(text.str());
    std::vector<DxfTextOblique> obliques;
    DxfKeptProperties properties;
    DxfRecordHandles records;
    std::stringstream rest(SetAsideEntities(text.str(), marker, aside, linetypes, styles, shapeFiles, textStyles,
                                            obliques, properties, records));
    DrawingBuilder builder(*db, marker, aside, std::move(widths), std::move(obliques), std::move(properties));
    DL_Dxf dxf;
    builder.readFrom(dxf);
    builder.takeImageDefinitions(records.objects);
    if (!dxf.in(rest, &builder)) {
      error = path + ": not a readable DXF drawing";
      return nullptr;
    }
    builder.finish(path);
    db->shapeFileStyles() = std::move(shapeFiles);
    TextStyleReferences references(*db, textStyles);
    // The descriptions and dashes as the file gives them, each dash with its complex element and
    // that element's style.
    std::map<std::uint64_t, ZcDbObjectId> objectHandles = builder.entityHandles();
    for (const auto& [table, names] : {std::pair{db->layerTableId(), &records.layers},
                                       std::pair{db->blockTableId(), &records.blocks}})
      for (const auto& [handle, name] : *names)
        if (const ZcDbObjectId id = LookUpSymbol(db.get(), table, name); !id.isNull() && DxfHandleValue(handle) != 0)
          objectHandles[DxfHandleValue(handle)] = id;
    for (SetAsideLinetype& kept : linetypes) {
      ZcDbLinetypeTableRecord* record = nullptr;
      ZcDbObjectId id = LookUpSymbol(db.get(), db->linetypeTableId(), kept.name);
      if (id.isNull() || zcdbOpenObject(record, id, ZcDb::kForWrite) != Zcad::eOk) continue;
      if (const std::uint64_t handle = DxfHandleValue(kept.handle); handle != 0) objectHandles[handle] = id;
      for (std::size_t i = 0; i < kept.elements.size() && i < kept.styleHandles.size(); ++i)
        if (const ZcDbObjectId style = references.resolve(kept.styleHandles[i]); !style.isNull())
          kept.elements[i].push_back(DxfId(340, style));
      record->setComments(kept.description.c_str());
      record->setDashes(kept.dashes);
      record->setElements(kept.elements);
      record->close();
    }
    // Named text styles, by the file's handles, for the references of what is kept.
    for (const auto& [handle, groups] : textStyles)
      if (!DxfTextOr(groups, 2, L"").empty() && DxfHandleValue(handle) != 0)
        if (const ZcDbObjectId id = references.resolve(handle); !id.isNull()) objectHandles[DxfHandleValue(handle)] = id;
    KeepNamedObjects(*db, records.objects, objectHandles);
    for (SetAsideDimensionStyle& style : styles) {
      DxfGroupList groups = ResolvedDxfReferences(style.groups, objectHandles);
      if (const ZcDbObjectId id = references.resolve(style.textStyleHandle); !id.isNull())
        groups.push_back(DxfId(340, id));
      db->dimensionStyles().emplace_back(std::move(style.name), std::move(groups));
    }
    ResolveEntityReferences(builder.referringEntities(), objectHandles);
    std::map<std::uint64_t, std::wstring> styleHandles;
    for (const auto& style : textStyles)
      if (const std::uint64_t handle = DxfHandleValue(style.first); handle != 0) styleHandles[handle] = style.first;
    RenumberXDataHandles(*db, styleHandles, references, objectHandles);
  } catch (const DxfReadError& e) {
    error = path + ": " + e.what();
    return nullptr;
  } catch (const std::exception& e) {
    error = path + ": not a readable DXF drawing: " + e.what();
    return nullptr;
  }
  return db;
}
