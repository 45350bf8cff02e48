#include <cmath>
#include <filesystem>
#include <memory>
#include <set>

#include <dxflib/dl_dxf.h>
#include <dxflib/dl_writer_ascii.h>

#include "platform/host/database/database.h"
#include "platform/host/database/dictionary.h"
#include "platform/host/database/drawing_file.h"
#include "platform/host/database/dxf_text.h"
#include "platform/host/database/entities.h"
#include "platform/host/database/group_entity.h"
#include "platform/host/database/raster_image.h"
#include "platform/host/database/symbol_tables.h"
#include "platform/host/database/text_style_font.h"

namespace {

const double kToDegrees = 180.0 / 3.14159265358979323846;

template <class T>
T* Object(ZcDbObjectId id) {
  return id.isValid() ? dynamic_cast<T*>(id.stub()->object.get()) : nullptr;
}

// The records of a table that are not erased, in table order.
template <class Record>
std::vector<Record*> LiveRecords(ZcDbObjectId tableId) {
  std::vector<Record*> records;
  auto* table = Object<ZcDbSymbolTable>(tableId);
  for (ZcDbObjectId id : table->recordIds())
    if (auto* record = Object<Record>(id); record && !record->isErased()) records.push_back(record);
  return records;
}

std::string Name(ZcDbObjectId record) { return EscapeDxfText(SymbolName(record)); }

DL_Attributes AttributesOf(const ZcDbEntity& entity) {
  std::string linetype = Name(entity.linetypeId());
  return DL_Attributes(Name(entity.layerId()), entity.colorIndex(), -1,
                       linetype.empty() ? "BYLAYER" : linetype, entity.linetypeScale());
}

class DrawingWriter {
 public:
  DrawingWriter(ZcDbDatabase& db, DL_Dxf& dxf, DL_WriterA& dw) : db_(db), dxf_(dxf), dw_(dw) {}

  void write() {
    dxf_.writeHeader(dw_);
    dw_.dxfString(9, "$INSUNITS");
    dw_.dxfInt(70, db_.insunits());
    dw_.sectionEnd();
    dw_.sectionTables();
    dxf_.writeVPort(dw_);
    writeLinetypes();
    writeLayers();
    writeStyles();
    dxf_.writeView(dw_);
    dxf_.writeUcs(dw_);
    dw_.tableAppid(1);
    dxf_.writeAppid(dw_, "ACAD");
    dw_.tableEnd();
    dxf_.writeDimStyle(dw_, 1, 1, 1, 1, 1);
    auto* blocks = Object<ZcDbBlockTable>(db_.blockTableId());
    dxf_.writeBlockRecord(dw_);
    for (ZcDbObjectId id : blocks->recordIds()) {
      auto* block = Object<ZcDbBlockTableRecord>(id);
      if (block && !block->isErased() && !block->isLayout()) dxf_.writeBlockRecord(dw_, Name(id));
    }
    dw_.tableEnd();
    dw_.sectionEnd();
    dw_.sectionBlocks();
    for (const ZCHAR* layout : {ZCDB_MODEL_SPACE, ZCDB_PAPER_SPACE}) {
      std::string name = EscapeDxfText(layout);
      dxf_.writeBlock(dw_, DL_BlockData(name, 0, 0, 0, 0));
      dxf_.writeEndBlock(dw_, name);
    }
    for (ZcDbObjectId id : blocks->recordIds()) {
      auto* block = Object<ZcDbBlockTableRecord>(id);
      if (!block || block->isErased() || block->isLayout()) continue;
      ZcGePoint3d origin = block->origin();
      dxf_.writeBlock(dw_, DL_BlockData(Name(id), 0, origin.x, origin.y, origin.z));
      writeEntities(*block);
      dxf_.writeEndBlock(dw_, Name(id));
    }
    dw_.sectionEnd();
    dw_.sectionEntities();
    if (auto* model = Object<ZcDbBlockTableRecord>(db_.modelSpaceId())) writeEntities(*model);
    dw_.sectionEnd();
    // The image dictionary of the root dictionary names every image definition written.
    dxf_.writeObjects(dw_, images_.empty() ? "" : "ACAD_IMAGE_DICT");
    if (!images_.empty()) {
      dxf_.writeAppDictionary(dw_);
      std::set<std::wstring> keys;
      for (const auto& written : images_) {
        std::wstring key = DefinitionKey(written.second);
        std::wstring unique = key;
        for (int n = 2; !keys.insert(unique).second; ++n) unique = key + L"_" + std::to_wstring(n);
        dw_.dxfString(3, EscapeDxfText(unique));
        dw_.dxfHex(350, int(written.first));
      }
      for (const auto& written : images_) writeDefinition(written.first, *Object<ZcDbRasterImageDef>(written.second));
    }
    dxf_.writeObjectsEnd(dw_);
    dw_.dxfEOF();
  }

 private:
  // The definition's key in the drawing's image dictionary, else its file's name.
  std::wstring DefinitionKey(ZcDbObjectId definition) const {
    if (auto* dictionary = Object<ZcDbDictionary>(ZcDbRasterImageDef::imageDictionary(&db_)))
      for (const auto& entry : dictionary->entries())
        if (entry.second == definition) return entry.first;
    return std::filesystem::path(Object<ZcDbRasterImageDef>(definition)->sourceFileName()).stem().wstring();
  }

  // An image definition with its size and the size of a pixel in the units DXF knows
  // (centimetres or inches; none keeps the value as it is).
  void writeDefinition(unsigned long handle, const ZcDbRasterImageDef& definition) {
    ZcGeVector2d size = definition.size(), mm = definition.resolutionMMPerPixel();
    int units = definition.resolutionUnits();
    int dxfUnits = units == ZcDbRasterImageDef::kNone ? 0
                   : units >= ZcDbRasterImageDef::kInch ? ZcDbRasterImageDef::kInch
                                                         : ZcDbRasterImageDef::kCentimeter;
    double perUnit = dxfUnits == 0 ? 1.0 : MillimetersPerImageUnit(dxfUnits);
    dw_.dxfString(0, "IMAGEDEF");
    dw_.dxfHex(5, int(handle));
    dw_.dxfString(100, "AcDbRasterImageDef");
    dw_.dxfInt(90, 0);
    dw_.dxfString(1, EscapeDxfText(definition.sourceFileName()));
    dw_.dxfReal(10, size.x);
    dw_.dxfReal(20, size.y);
    dw_.dxfReal(11, mm.x / perUnit);
    dw_.dxfReal(21, mm.y / perUnit);
    dw_.dxfInt(280, 1);
    dw_.dxfInt(281, dxfUnits);
  }

  void writeLinetypes() {
    std::vector<ZcDbLinetypeTableRecord*> records = LiveRecords<ZcDbLinetypeTableRecord>(db_.linetypeTableId());
    dw_.tableLinetypes(int(records.size()));
    for (auto* record : records) {
      std::vector<double> dashes;
      for (int i = 0; i < record->numDashes(); ++i) dashes.push_back(record->dashLengthAt(i));
      dxf_.writeLinetype(dw_, DL_LinetypeData(EscapeDxfText(record->name()),
                                              EscapeDxfText(record->comments()), 0,
                                              record->numDashes(), record->patternLength(),
                                              dashes.empty() ? nullptr : dashes.data()));
    }
    dw_.tableEnd();
  }

  void writeLayers() {
    std::vector<ZcDbLayerTableRecord*> records = LiveRecords<ZcDbLayerTableRecord>(db_.layerTableId());
    dw_.tableLayers(int(records.size()));
    for (auto* record : records) {
      int flags = (record->isFrozen() ? 1 : 0) | (record->VPDFLT() ? 2 : 0) | (record->isLocked() ? 4 : 0);
      int color = record->color().colorIndex();
      std::string linetype = Name(record->linetypeObjectId());
      dxf_.writeLayer(dw_, DL_LayerData(EscapeDxfText(record->name()), flags, record->isOff()),
                      DL_Attributes("", record->isOff() ? -color : color, -1,
                                    linetype.empty() ? "CONTINUOUS" : linetype, 1.0));
    }
    dw_.tableEnd();
  }

  void writeStyles() {
    std::vector<ZcDbTextStyleTableRecord*> records = LiveRecords<ZcDbTextStyleTableRecord>(db_.textStyleTableId());
    dw_.tableStyle(int(records.size()));
    for (auto* record : records) {
      std::wstring face;
      std::int64_t flags = 0;
      if (StyleFontDescription(*record, face, flags)) {
        writeTrueTypeStyle(*record, face, flags);
        continue;
      }
      dxf_.writeStyle(dw_, DL_StyleData(EscapeDxfText(record->name()), record->isShapeFile() ? 1 : 0,
                                        record->textSize(), record->xScale(), record->obliquingAngle() * kToDegrees,
                                        record->flagBits(), record->textSize(),
                                        EscapeDxfText(record->fileName()),
                                        EscapeDxfText(record->bigFontFileName())));
    }
    dw_.tableEnd();
  }

  // A style with a TrueType face keeps its font file in group 3 and its face in the extended data
  // of "ACAD", where other programs look for it (the DXF library would move a TrueType file name
  // into that data in place of the face).
  void writeTrueTypeStyle(const ZcDbTextStyleTableRecord& record, const std::wstring& face, std::int64_t flags) {
    dw_.dxfString(0, "STYLE");
    dw_.handle();
    dw_.dxfString(100, "AcDbSymbolTableRecord");
    dw_.dxfString(100, "AcDbTextStyleTableRecord");
    dw_.dxfString(2, EscapeDxfText(record.name()));
    dw_.dxfInt(70, record.isShapeFile() ? 1 : 0);
    dw_.dxfReal(40, record.textSize());
    dw_.dxfReal(41, record.xScale());
    dw_.dxfReal(50, record.obliquingAngle() * kToDegrees);
    dw_.dxfInt(71, record.flagBits());
    dw_.dxfReal(42, record.textSize());
    dw_.dxfString(3, EscapeDxfText(record.fileName()));
    dw_.dxfString(4, EscapeDxfText(record.bigFontFileName()));
    dw_.dxfString(1001, "ACAD");
    dw_.dxfString(1000, EscapeDxfText(face));
    dw_.dxfInt(1071, int(flags));
  }

  void writeEntities(const ZcDbBlockTableRecord& block) {
    for (ZcDbObjectId id : block.entityIds()) {
      auto* entity = Object<ZcDbEntity>(id);
      if (!entity || entity->isErased()) continue;
      writeEntity(*entity);
    }
  }

  void writeEntity(const ZcDbEntity& e) {
    DL_Attributes a = AttributesOf(e);
    if (auto* line = dynamic_cast<const ZcDbLine*>(&e)) {
      ZcGePoint3d s = line->startPoint(), t = line->endPoint();
      dxf_.writeLine(dw_, DL_LineData(s.x, s.y, s.z, t.x, t.y, t.z), a);
    } else if (auto* arc = dynamic_cast<const ZcDbArc*>(&e)) {
      ZcGePoint3d c = arc->center();
      dxf_.writeArc(dw_, DL_ArcData(c.x, c.y, c.z, arc->radius(), arc->startAngle() * kToDegrees,
                                    arc->endAngle() * kToDegrees), a);
    } else if (auto* circle = dynamic_cast<const ZcDbCircle*>(&e)) {
      ZcGePoint3d c = circle->center();
      dxf_.writeCircle(dw_, DL_CircleData(c.x, c.y, c.z, circle->radius()), a);
    } else if (auto* solid = dynamic_cast<const ZcDbSolid*>(&e)) {
      ZcGePoint3d p[4] = {solid->pointAt(0), solid->pointAt(1), solid->pointAt(2), solid->pointAt(3)};
      dxf_.writeSolid(dw_, DL_SolidData(p[0].x, p[0].y, p[0].z, p[1].x, p[1].y, p[1].z, p[2].x, p[2].y,
                                        p[2].z, p[3].x, p[3].y, p[3].z, 0.0), a);
    } else if (auto* text = dynamic_cast<const ZcDbText*>(&e)) {
      ZcGePoint3d p = text->position(), q = text->alignmentPoint();
      std::string style = Name(text->textStyle());
      dxf_.writeText(dw_, DL_TextData(p.x, p.y, p.z, q.x, q.y, q.z, text->height(), text->widthFactor(),
                                      text->generationFlags(), text->horizontalMode(),
                                      text->verticalMode(), EscapeDxfText(text->textStringConst()),
                                      style.empty() ? "Standard" : style, text->rotation()), a);
    } else if (auto* light = dynamic_cast<const ZcDbPolyline*>(&e)) {
      dxf_.writePolyline(dw_, DL_PolylineData(int(light->numVerts()), 0, 0, light->isClosed() ? 1 : 0,
                                              light->elevation()), a);
      if (light->constantWidth() != 0) dw_.dxfReal(43, light->constantWidth());
      for (const auto& v : light->vertices()) writeVertex(v, light->elevation());
      dxf_.writePolylineEnd(dw_);
    } else if (auto* old = dynamic_cast<const ZcDb2dPolyline*>(&e)) {
      // This DXF version keeps 2D polylines as light polylines.
      dxf_.writePolyline(dw_, DL_PolylineData(int(old->vertices().size()), 0, 0, old->isClosed() ? 1 : 0,
                                              old->elevation()), a);
      for (const auto& v : old->vertices()) writeVertex(v, old->elevation());
      dxf_.writePolylineEnd(dw_);
    } else if (auto* spline = dynamic_cast<const ZcDbSpline*>(&e)) {
      writeSpline(*spline, a);
    } else if (auto* insert = dynamic_cast<const ZcDbBlockReference*>(&e)) {
      ZcGePoint3d p = insert->position();
      ZcGeVector3d s = insert->scaleFactors();
      dxf_.writeInsert(dw_, DL_InsertData(Name(insert->blockTableRecord()), p.x, p.y, p.z, s.x, s.y, s.z,
                                          insert->rotation() * kToDegrees, insert->columnCount(),
                                          insert->rowCount(), insert->columnSpacing(),
                                          insert->rowSpacing()), a);
      // Attributes and their sequence end follow as the next entities.
      if (insert->attributesFollow()) dw_.dxfInt(66, 1);
    } else if (auto* image = dynamic_cast<const ZcDbRasterImage*>(&e)) {
      writeImage(*image, a);
    } else if (auto* point = dynamic_cast<const ZcDbPoint*>(&e)) {
      ZcGePoint3d p = point->position();
      dxf_.writePoint(dw_, DL_PointData(p.x, p.y, p.z), a);
    } else if (auto* kept = dynamic_cast<const ZcDbGroupEntity*>(&e)) {
      writeGroupEntity(*kept, a);
    }
  }

  // The entity's own groups as they were read or made; angles back in degrees.
  void writeGroupEntity(const ZcDbGroupEntity& entity, const DL_Attributes& a) {
    dw_.entity(EscapeDxfText(entity.dxfName()).c_str());
    dw_.dxfString(100, "AcDbEntity");
    dw_.entityAttributes(a);
    if (entity.visibility() == ZcDb::kInvisible) dw_.dxfInt(60, 1);
    for (const DxfGroup& g : entity.groups()) {
      switch (g.kind()) {
        case ResbufValueKind::kString:
          dw_.dxfString(g.code, EscapeDxfText(g.text));
          break;
        case ResbufValueKind::kReal:
          dw_.dxfReal(g.code, g.code >= 50 && g.code <= 58 ? g.real * kToDegrees : g.real);
          break;
        case ResbufValueKind::kShort:
        case ResbufValueKind::kLong:
        case ResbufValueKind::kInt64:
          dw_.dxfInt(g.code, int(g.integer));
          break;
        case ResbufValueKind::kPoint:
          dw_.dxfReal(g.code, g.point[0]);
          dw_.dxfReal(g.code + 10, g.point[1]);
          dw_.dxfReal(g.code + 20, g.point[2]);
          break;
        default:
          break;
      }
    }
  }

  // A light polyline's vertex with its widths, which the library's vertex record leaves out.
  void writeVertex(const ZcDbPolylineVertex& v, double elevation) {
    dxf_.writeVertex(dw_, DL_VertexData(v.point.x, v.point.y, elevation, v.bulge));
    if (v.startWidth != 0 || v.endWidth != 0) {
      dw_.dxfReal(40, v.startWidth);
      dw_.dxfReal(41, v.endWidth);
    }
  }

  void writeSpline(const ZcDbSpline& spline, const DL_Attributes& a) {
    DL_SplineData data(spline.degree(), int(spline.knots().size()), spline.numControlPoints(),
                       spline.numFitPoints(), spline.flags());
    dxf_.writeSpline(dw_, data, a);
    const auto& weights = spline.weights();
    for (double k : spline.knots()) dxf_.writeKnot(dw_, DL_KnotData(k));
    for (std::size_t i = 0; i < spline.controlPoints().size(); ++i) {
      const ZcGePoint3d& p = spline.controlPoints()[i];
      dxf_.writeControlPoint(dw_, DL_ControlPointData(p.x, p.y, p.z, i < weights.size() ? weights[i] : 1.0));
    }
    for (const ZcGePoint3d& p : spline.fitPoints()) dxf_.writeFitPoint(dw_, DL_FitPointData(p.x, p.y, p.z));
  }

  void writeImage(const ZcDbRasterImage& image, const DL_Attributes& a) {
    if (!Object<ZcDbRasterImageDef>(image.imageDefId())) return;
    ZcGePoint3d origin;
    ZcGeVector3d u, v;
    image.getOrientation(origin, u, v);
    ZcGeVector2d size = image.imageSize();
    double w = size.x > 0 ? size.x : 1, h = size.y > 0 ? size.y : 1;
    unsigned long handle = dxf_.writeImage(
        dw_, DL_ImageData("", origin.x, origin.y, origin.z, u.x / w, u.y / w, u.z / w, v.x / h, v.y / h,
                          v.z / h, int(w), int(h), image.brightness(), image.contrast(), image.fade()),
        a);
    images_.emplace_back(handle, image.imageDefId());
  }

  ZcDbDatabase& db_;
  DL_Dxf& dxf_;
  DL_WriterA& dw_;
  std::vector<std::pair<unsigned long, ZcDbObjectId>> images_;
};

}  // namespace

bool WriteDxfDrawing(ZcDbDatabase& database, const std::string& path, std::string& error) {
  DL_Dxf dxf;
  std::unique_ptr<DL_WriterA> dw(dxf.out(path.c_str(), DL_Codes::AC1015));
  if (!dw) {
    error = "cannot write the DXF file";
    return false;
  }
  DrawingWriter(database, dxf, *dw).write();
  dw->close();
  return true;
}
