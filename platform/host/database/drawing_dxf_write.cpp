#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include <dxflib/dl_dxf.h>
#include <dxflib/dl_writer_ascii.h>

#include "platform/host/database/database.h"
#include "platform/host/database/dictionary.h"
#include "platform/host/database/drawing_file.h"
#include "platform/host/database/dxf_text.h"
#include "platform/host/database/entities.h"
#include "platform/host/database/group_entity.h"
#include "platform/host/database/kept_object.h"
#include "platform/host/database/raster_image.h"
#include "platform/host/database/symbol_tables.h"
#include "platform/host/database/text_style_font.h"
#include "platform/host/database/utf8_path.h"

namespace {

const double kToDegrees = 180.0 / 3.14159265358979323846;
// An image's clipping boundary kinds (group 71): two corners, or the corners of a polygon.
constexpr int kRectangleBoundary = 1;
constexpr int kPolygonBoundary = 2;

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

// Layer, colour, line type and its scale, lineweight and true colour.
DL_Attributes AttributesOf(const ZcDbEntity& entity) {
  std::string linetype = Name(entity.linetypeId());
  DL_Attributes attributes(Name(entity.layerId()), entity.colorIndex(), -1,
                           linetype.empty() ? "BYLAYER" : linetype, entity.linetypeScale());
  if (const DxfGroup* lineweight = FindDxfGroup(entity.keptProperties(), 370)) attributes.setWidth(int(lineweight->integer));
  if (const DxfGroup* trueColour = FindDxfGroup(entity.keptProperties(), 420)) attributes.setColor24(int(trueColour->integer));
  return attributes;
}

// Entries of a dictionary: keys as the file writes them, with the handles they name.
using DictionaryEntries = std::vector<std::pair<std::string, unsigned long>>;

// The DXF library's file writer, which also sets handles aside: text styles are named by handle
// in line types written before them. The library's groups come here as text and are written to
// the file in large pieces (the library's own stream would be written at every real number);
// without a file the groups are only followed for the handles they give.
class DxfFileWriter : public DL_WriterA {
 public:
  // Writes to `path` (made or emptied now); an empty path writes nothing.
  explicit DxfFileWriter(const std::string& path)
      : DL_WriterA("/dev/null", DL_Codes::AC1015),
        file_(path.empty() ? nullptr : std::fopen(path.c_str(), "wb")),
        failed_(!path.empty() && !file_) {}
  ~DxfFileWriter() override { finish(); }
  DxfFileWriter(const DxfFileWriter&) = delete;
  DxfFileWriter& operator=(const DxfFileWriter&) = delete;

  bool openFailed() const { return failed_; }
  // Why the groups written so far cannot be read back (a value longer than a DXF line may be);
  // empty when they can.
  const std::string& unreadable() const { return unreadable_; }
  // Writes what is held and closes the file; false when anything could not be written.
  bool finish() {
    if (file_) {
      failed_ = !flush() || failed_;
      failed_ = std::fclose(file_) != 0 || failed_;
      file_ = nullptr;
    }
    return !failed_;
  }

  unsigned long reserveHandle() { return m_handle++; }
  // Entries (key, handle) a dictionary names after those the DXF library gives it: the root
  // dictionary (key empty), or the dictionary the root names under the key.
  void addDictionaryEntries(const std::string& key, DictionaryEntries entries) { added_[key] = std::move(entries); }
  // The handle of the first object of the kind written to the OBJECTS section; 0 for none.
  unsigned long firstObjectOfKind(const std::string& kind) const {
    const auto found = firstOfKind_.find(kind);
    return found == firstOfKind_.end() ? 0 : found->second;
  }

  // The next entity lies in paper space: the DXF library has no group for that, so it goes
  // before the entity's layer.
  void markPaperSpace() { paperSpace_ = true; }
  // The next entity's colour name (group 430), which the DXF library has no group for: it
  // follows the entity's line type, the last of the groups the library writes for every entity.
  void setColourName(std::string name) { colourName_ = std::move(name); }
  // The handle of the next object written, once it has been written.
  void watchHandle() {
    watching_ = true;
    watched_ = 0;
  }
  unsigned long watchedHandle() const { return watched_; }
  void dxfHex(int gc, int value) const override {
    if (gc == 5 && watching_) {
      watching_ = false;
      watched_ = static_cast<unsigned long>(value);
    }
    DL_WriterA::dxfHex(gc, value);
    if (!inObjects_) return;
    // Every object of the OBJECTS section is written after the dictionary that names it (the
    // DXF library's as well as ours), so its owner is known when its handle is written: other
    // programs take an object without one for a damaged file.
    if (gc == 5) {
      object_ = static_cast<unsigned long>(value);
      firstOfKind_.emplace(kind_, object_);
      if (const auto named = namedByRoot_.find(object_); named != namedByRoot_.end()) adding_ = &added_[named->second];
      const auto owner = owners_.find(object_);
      DL_WriterA::dxfHex(330, owner == owners_.end() ? 0 : int(owner->second));
    } else if (gc == 350) {
      owners_.emplace(static_cast<unsigned long>(value), object_);
      if (inRoot_ && added_.count(rootKey_)) namedByRoot_[static_cast<unsigned long>(value)] = rootKey_;
    }
  }
  void dxfString(int gc, const std::string& value) const override { dxfString(gc, value.c_str()); }
  void dxfString(int gc, const char* value) const override {
    if (value == nullptr) DL_WriterA::dxfString(gc, value);  // the library's refusal
    // A section's name follows its start; other names (a block's, a layer's) may be "OBJECTS" too.
    if (gc == 2 && sectionStarting_) inObjects_ = std::string(value) == "OBJECTS";
    sectionStarting_ = gc == 0 && std::string(value) == "SECTION";
    if (gc == 0 && inObjects_) {
      // A dictionary given entries ends with them; the root is the first of the section.
      inRoot_ = false;
      if (const DictionaryEntries* adding = std::exchange(adding_, nullptr))
        for (const auto& [key, handle] : *adding) {
          put(3, key.c_str());
          dxfHex(350, int(handle));
        }
      if (!rootSeen_ && std::string(value) == "DICTIONARY") {
        rootSeen_ = inRoot_ = true;
        adding_ = &added_[""];
      }
    }
    if (gc == 3 && inRoot_) rootKey_ = value;
    if (gc == 8 && paperSpace_) {
      paperSpace_ = false;
      put(67, "1");
    }
    put(gc, value);
    if (gc == 6 && !colourName_.empty()) {
      const std::string name = std::move(colourName_);
      colourName_.clear();
      put(430, name.c_str());
    }
  }
  void dxfInt(int gc, int value) const override { put(gc, std::to_string(value).c_str()); }
  // Without a file a real number gives no handle: only its group is followed.
  // Written in the fewest digits that read back as the very same number (the DXF library's own
  // sixteen decimals lose small numbers and the last bit of others), with a decimal point.
  void dxfReal(int gc, double value) const override {
    if (!file_) {
      dxfString(gc, "");
      return;
    }
    char text[64];
    const std::to_chars_result written = std::to_chars(text, text + sizeof text - 3, value);
    std::size_t length = std::size_t(written.ptr - text);
    if (std::string_view(text, length).find_first_of(".en") == std::string_view::npos) {
      text[length++] = '.';
      text[length++] = '0';
    }
    text[length] = '\0';
    dxfString(gc, text);
  }

 private:
  static constexpr std::size_t kPiece = std::size_t(1) << 20;

  // One group as the file holds it: the code right-aligned in three places, then the value.
  void put(int gc, const char* value) const {
    if (gc == 0) kind_ = value;
    if (const std::size_t length = std::strlen(value); length > kLongestDxfLine && unreadable_.empty())
      unreadable_ = "a " + kind_ + " holds a value of " + std::to_string(length) + " characters (group " +
                    std::to_string(gc) + "), more than the " + std::to_string(kLongestDxfLine) +
                    " a DXF line may hold: the DXF file could not be opened again";
    if (!file_) return;
    held_.append(gc < 10 ? "  " : gc < 100 ? " " : "");
    held_.append(std::to_string(gc));
    held_.push_back('\n');
    held_.append(value);
    held_.push_back('\n');
    if (held_.size() >= kPiece && !flush()) failed_ = true;
  }
  bool flush() const {
    const bool written = held_.empty() || std::fwrite(held_.data(), 1, held_.size(), file_) == held_.size();
    held_.clear();
    return written;
  }

  std::FILE* file_ = nullptr;
  mutable bool failed_ = false;
  mutable std::string held_;
  mutable std::string kind_;        // of the object being written
  mutable std::string unreadable_;
  mutable bool paperSpace_ = false;
  mutable std::string colourName_;
  mutable bool watching_ = false;
  mutable unsigned long watched_ = 0;
  mutable bool sectionStarting_ = false;
  mutable bool inObjects_ = false;
  mutable unsigned long object_ = 0;                       // the object being written
  mutable std::map<unsigned long, unsigned long> owners_;  // object -> the dictionary naming it
  mutable std::map<std::string, unsigned long> firstOfKind_;
  mutable std::map<std::string, DictionaryEntries> added_;     // by the root's key, "" the root
  mutable std::map<unsigned long, std::string> namedByRoot_;  // dictionary given entries -> its key
  mutable const DictionaryEntries* adding_ = nullptr;         // to the dictionary being written
  mutable std::string rootKey_;                               // the root's last key written
  mutable bool rootSeen_ = false, inRoot_ = false;
};

std::string Hex(std::uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(value));
  return text;
}

std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) c = wchar_t(std::towlower(c));
  return text;
}

// A tolerance's line breaks and carets as the file writes them ("^J", "^M", "^ ").
std::wstring CaretEncoded(const std::wstring& text) {
  std::wstring out;
  for (wchar_t c : text) out += c == L'\n' ? L"^J" : c == L'\r' ? L"^M" : c == L'^' ? L"^ " : std::wstring(1, c);
  return out;
}

// A text style the file holds: a record of the table, or a shape file without a name (its
// groups 2, 70 and 3 as the file gave them, or those of a record outside the table).
struct StyleToWrite {
  const ZcDbTextStyleTableRecord* record = nullptr;
  std::wstring shapeFile;
  int flags = 1;
  unsigned long handle = 0;
};

class DrawingWriter {
 public:
  // `written` holds the handles objects had in an earlier writing of the drawing, so that
  // extended data can name objects written after it.
  // `objects` is the writer of that earlier writing, which names the OBJECTS section's objects.
  DrawingWriter(ZcDbDatabase& db, DL_Dxf& dxf, DxfFileWriter& dw, std::filesystem::path folder,
                std::map<std::uint64_t, unsigned long> written = {}, const DxfFileWriter* objects = nullptr)
      : db_(db), dxf_(dxf), dw_(dw), folder_(std::move(folder)), written_(std::move(written)), objects_(objects) {}

  // Handle in the drawing -> handle in the file, of every object written.
  const std::map<std::uint64_t, unsigned long>& writtenHandles() const { return written_; }

  void write() {
    collectNamedObjects();
    dxf_.writeHeader(dw_);
    dw_.dxfString(9, "$INSUNITS");
    dw_.dxfInt(70, db_.insunits());
    writeExtents();
    dw_.sectionEnd();
    dw_.sectionTables();
    dxf_.writeVPort(dw_);
    collectStyles();
    writeLinetypes();
    writeLayers();
    writeStyles();
    dxf_.writeView(dw_);
    dxf_.writeUcs(dw_);
    writeApplications();
    writeDimensionStyles();
    auto* blocks = Object<ZcDbBlockTable>(db_.blockTableId());
    dxf_.writeBlockRecord(dw_);
    for (ZcDbObjectId id : blocks->recordIds()) {
      auto* block = Object<ZcDbBlockTableRecord>(id);
      if (!block || block->isErased() || block->isLayout()) continue;
      dw_.watchHandle();
      dxf_.writeBlockRecord(dw_, Name(id));
      if (dw_.watchedHandle() != 0) written_[id.handle()] = dw_.watchedHandle();
      // A layout's block names its layout.
      if (const auto layout = layoutOfBlock_.find(id.handle()); layout != layoutOfBlock_.end())
        dw_.dxfHex(340, int(writtenHandle(layout->second)));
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
    if (auto* paper = Object<ZcDbBlockTableRecord>(db_.paperSpaceId())) writeEntities(*paper, true);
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
    writeNamedObjects();
    dxf_.writeObjectsEnd(dw_);
    dw_.dxfEOF();
  }

  // The objects the named-objects dictionary holds under keys the writer does not make itself,
  // and what those dictionaries hold, each with the handle it will be written under; the root
  // dictionary names the first ones.
  // The layouts of the drawing's own (beyond those the DXF library writes) join the library's
  // layout dictionary.
  void collectNamedObjects() {
    auto* named = Object<ZcDbDictionary>(db_.namedObjectsDictionaryId());
    if (!named) return;
    DictionaryEntries root;
    for (const auto& [key, id] : named->entries())
      if (!IsDxfWriterDictionaryKey(key) && collectNamed(id)) root.emplace_back(EscapeDxfText(key), written_[id.handle()]);
    dw_.addDictionaryEntries("", std::move(root));
    ZcDbObjectId layoutsId;
    auto* layouts = named->getAt(kLayoutDictionaryKey, layoutsId) == Zcad::eOk ? Object<ZcDbDictionary>(layoutsId) : nullptr;
    if (!layouts || layouts->isErased()) return;
    DictionaryEntries added;
    for (const auto& [key, id] : layouts->entries())
      if (collectNamed(id)) {
        added.emplace_back(EscapeDxfText(key), written_[id.handle()]);
        if (const ZcDbObjectId block = LayoutBlock(*Object<ZcDbObject>(id)); !block.isNull())
          layoutOfBlock_[block.handle()] = id;
      }
    dw_.addDictionaryEntries(EscapeDxfText(kLayoutDictionaryKey), std::move(added));
  }

  // A layout's paper-space block: its reference of group 330; null for none.
  static ZcDbObjectId LayoutBlock(const ZcDbObject& layout) {
    DxfGroupList groups;
    layout.dxfOutFields(groups);
    for (const DxfGroup& g : groups)
      if (g.code == 330 && g.kind() == ResbufValueKind::kName) return g.id;
    return ZcDbObjectId();
  }

  // Whether the object is written whole as DXF: another program's object kept as it came, the
  // raster variables, or a dictionary of such objects only (the plug-ins' own objects are not
  // written; a dictionary within itself is not either).
  static bool Writable(ZcDbObjectId id, std::set<std::uint64_t>& seen) {
    auto* object = Object<ZcDbObject>(id);
    if (!object || object->isErased() || !seen.insert(id.handle()).second) return false;
    if (dynamic_cast<ZcDbKeptObject*>(object) || dynamic_cast<ZcDbRasterVariables*>(object)) return true;
    auto* dictionary = dynamic_cast<ZcDbDictionary*>(object);
    if (!dictionary) return false;
    for (const auto& entry : dictionary->entries())
      if (!Writable(entry.second, seen)) return false;
    return true;
  }

  // Whether the object is written; if so, it and what it names get their handles.
  bool collectNamed(ZcDbObjectId id) {
    std::set<std::uint64_t> seen;
    if (named_.count(id.handle()) || !Writable(id, seen)) return false;
    named_.insert(id.handle());
    auto* object = Object<ZcDbObject>(id);
    written_[id.handle()] = dw_.reserveHandle();
    namedOrder_.push_back(object);
    if (auto* dictionary = dynamic_cast<ZcDbDictionary*>(object))
      for (const auto& entry : dictionary->entries()) collectNamed(entry.second);
    return true;
  }

  void writeNamedObjects() {
    for (const ZcDbObject* object : namedOrder_) {
      dw_.dxfString(0, EscapeDxfText(object->dxfName()));
      dw_.dxfHex(5, int(writtenHandle(object->objectId())));
      if (auto* dictionary = dynamic_cast<const ZcDbDictionary*>(object)) {
        dw_.dxfString(100, "AcDbDictionary");
        dw_.dxfInt(281, 1);
        for (const auto& [key, id] : dictionary->entries()) {
          if (writtenHandle(id) == 0) continue;
          dw_.dxfString(3, EscapeDxfText(key));
          dw_.dxfHex(350, int(writtenHandle(id)));
        }
        continue;
      }
      if (dynamic_cast<const ZcDbRasterVariables*>(object)) dw_.dxfString(100, "AcDbRasterVariables");
      DxfGroupList groups;
      object->dxfOutFields(groups);
      for (const DxfGroup& g : groups) {
        if (g.kind() == ResbufValueKind::kName) {
          if (writtenHandle(g.id) != 0) dw_.dxfHex(g.code, int(writtenHandle(g.id)));
        } else {
          writeGroup(g);
        }
      }
    }
  }

 private:
  // The model space's extents; an empty drawing has the host's inverted extents.
  void writeExtents() {
    ZcDbExtents all;
    if (auto* model = Object<ZcDbBlockTableRecord>(db_.modelSpaceId()))
      for (ZcDbObjectId id : model->entityIds()) {
        auto* entity = Object<ZcDbEntity>(id);
        ZcDbExtents extents;
        if (!entity || entity->isErased() || entity->getGeomExtents(extents) != Zcad::eOk || extents.isEmpty())
          continue;
        all.addPoint(extents.minPoint);
        all.addPoint(extents.maxPoint);
      }
    const bool empty = all.isEmpty();
    const ZcGePoint3d low = empty ? ZcGePoint3d(1e20, 1e20, 1e20) : all.minPoint;
    const ZcGePoint3d high = empty ? ZcGePoint3d(-1e20, -1e20, -1e20) : all.maxPoint;
    for (const auto& [name, point] : {std::pair{"$EXTMIN", low}, std::pair{"$EXTMAX", high}}) {
      dw_.dxfString(9, name);
      dw_.dxfReal(10, point.x);
      dw_.dxfReal(20, point.y);
      dw_.dxfReal(30, point.z);
    }
  }

  // A file shown in place of a missing one is not the drawing's reference: the missing one is.
  std::wstring ImagePathInDrawing(const ZcDbRasterImageDef& definition) const {
    const std::wstring missing = definition.missingFileName();
    const std::wstring active = missing.empty() ? std::wstring(definition.activeFileName()) : missing;
    return ImagePathInFolder(active.empty() ? std::wstring(definition.sourceFileName()) : active, folder_);
  }

  // The definition's key in the drawing's image dictionary, else its file's name.
  std::wstring DefinitionKey(ZcDbObjectId definition) const {
    if (auto* dictionary = Object<ZcDbDictionary>(ZcDbRasterImageDef::imageDictionary(&db_)))
      for (const auto& entry : dictionary->entries())
        if (entry.second == definition) return entry.first;
    return WidePath(Utf8Path(Object<ZcDbRasterImageDef>(definition)->sourceFileName()).stem());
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
    dw_.dxfString(1, EscapeDxfText(ImagePathInDrawing(definition)));
    dw_.dxfReal(10, size.x);
    dw_.dxfReal(20, size.y);
    dw_.dxfReal(11, mm.x / perUnit);
    dw_.dxfReal(21, mm.y / perUnit);
    dw_.dxfInt(280, 1);
    dw_.dxfInt(281, dxfUnits);
  }

  // Every text style gets its handle now: line types and dimension styles name them. Shape files
  // without a name come from the file read, or from the records outside the table that line-type
  // elements and dimension styles name; one record per file.
  void collectStyles() {
    for (auto* record : LiveRecords<ZcDbTextStyleTableRecord>(db_.textStyleTableId()))
      styles_.push_back(StyleToWrite{record, L"", 0, 0});
    for (const DxfGroupList& kept : db_.shapeFileStyles())
      if (DxfTextOr(kept, 2, L"").empty()) shapeFileStyle(DxfTextOr(kept, 3, L""), int(DxfIntOr(kept, 70, 1)));
    for (auto* linetype : LiveRecords<ZcDbLinetypeTableRecord>(db_.linetypeTableId()))
      for (int i = 0; i < linetype->numDashes(); ++i) {
        const DxfGroupList element = linetype->elementAt(i);
        if (const DxfGroup* style = FindDxfGroup(element, 340)) nameOutsideTable(style->id);
      }
    for (const auto& style : db_.dimensionStyles())
      if (const DxfGroup* text = FindDxfGroup(style.second, 340)) nameOutsideTable(text->id);
    for (StyleToWrite& style : styles_) {
      style.handle = dw_.reserveHandle();
      if (style.record) written_[style.record->objectId().handle()] = style.handle;
    }
    for (const auto& [record, index] : outsideTable_) written_[record] = styles_[index].handle;
  }

  std::size_t shapeFileStyle(const std::wstring& file, int flags) {
    for (std::size_t i = 0; i < styles_.size(); ++i)
      if (!styles_[i].record && Lower(styles_[i].shapeFile) == Lower(file)) return i;
    styles_.push_back(StyleToWrite{nullptr, file, flags, 0});
    return styles_.size() - 1;
  }

  // A text style record that the table does not hold stands for a shape file without a name.
  void nameOutsideTable(ZcDbObjectId id) {
    auto* record = Object<ZcDbTextStyleTableRecord>(id);
    if (!record || record->isErased()) return;
    for (const StyleToWrite& style : styles_)
      if (style.record == record) return;
    outsideTable_[id.handle()] = shapeFileStyle(record->fileName(), record->isShapeFile() ? 1 : 0);
  }

  // The handle an object of the drawing has in the file; 0 when it is not written with a handle
  // known beforehand.
  unsigned long writtenHandle(ZcDbObjectId id) const {
    const auto found = written_.find(id.handle());
    return found == written_.end() ? 0 : found->second;
  }

  // Each dash with its complex element: shape or text, its style, scale, rotation and offset.
  void writeLinetypes() {
    std::vector<ZcDbLinetypeTableRecord*> records = LiveRecords<ZcDbLinetypeTableRecord>(db_.linetypeTableId());
    dw_.tableLinetypes(int(records.size()));
    for (auto* record : records) {
      dw_.dxfString(0, "LTYPE");
      written_[record->objectId().handle()] = dw_.handle();
      dw_.dxfString(100, "AcDbSymbolTableRecord");
      dw_.dxfString(100, "AcDbLinetypeTableRecord");
      dw_.dxfString(2, EscapeDxfText(record->name()));
      dw_.dxfInt(70, 0);
      dw_.dxfString(3, EscapeDxfText(record->comments()));
      dw_.dxfInt(72, 65);
      dw_.dxfInt(73, record->numDashes());
      dw_.dxfReal(40, record->patternLength());
      for (int i = 0; i < record->numDashes(); ++i) {
        const DxfGroupList element = record->elementAt(i);
        const int flags = int(DxfIntOr(element, 74, 0));
        dw_.dxfReal(49, record->dashLengthAt(i));
        dw_.dxfInt(74, flags);
        if (flags == 0) continue;
        dw_.dxfInt(75, int(DxfIntOr(element, 75, 0)));
        if (const DxfGroup* style = FindDxfGroup(element, 340); style && writtenHandle(style->id) != 0)
          dw_.dxfHex(340, int(writtenHandle(style->id)));
        dw_.dxfReal(46, DxfRealOr(element, 46, 1.0));
        dw_.dxfReal(50, DxfRealOr(element, 50, 0.0) * kToDegrees);
        dw_.dxfReal(44, DxfRealOr(element, 44, 0.0));
        dw_.dxfReal(45, DxfRealOr(element, 45, 0.0));
        if ((flags & 2) != 0) dw_.dxfString(9, EscapeDxfText(DxfTextOr(element, 9, L"")));
      }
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
      dw_.watchHandle();
      dxf_.writeLayer(dw_, DL_LayerData(EscapeDxfText(record->name()), flags, record->isOff()),
                      DL_Attributes("", record->isOff() ? -color : color, -1,
                                    linetype.empty() ? "CONTINUOUS" : linetype, 1.0));
      written_[record->objectId().handle()] = dw_.watchedHandle();
    }
    dw_.tableEnd();
  }

  void writeStyles() {
    dw_.tableStyle(int(styles_.size()));
    for (const StyleToWrite& style : styles_) {
      dw_.dxfString(0, "STYLE");
      dw_.dxfHex(5, int(style.handle));
      dw_.dxfString(100, "AcDbSymbolTableRecord");
      dw_.dxfString(100, "AcDbTextStyleTableRecord");
      if (!style.record) {
        dw_.dxfString(2, "");
        dw_.dxfInt(70, style.flags);
        dw_.dxfReal(40, 0.0);
        dw_.dxfReal(41, 1.0);
        dw_.dxfReal(50, 0.0);
        dw_.dxfInt(71, 0);
        dw_.dxfReal(42, 1.0);
        dw_.dxfString(3, EscapeDxfText(style.shapeFile));
        dw_.dxfString(4, "");
        continue;
      }
      const ZcDbTextStyleTableRecord& record = *style.record;
      dw_.dxfString(2, EscapeDxfText(record.name()));
      dw_.dxfInt(70, record.isShapeFile() ? 1 : 0);
      dw_.dxfReal(40, record.textSize());
      dw_.dxfReal(41, record.xScale());
      dw_.dxfReal(50, record.obliquingAngle() * kToDegrees);
      dw_.dxfInt(71, record.flagBits());
      dw_.dxfReal(42, record.textSize() > 0 ? record.textSize() : 1.0);
      dw_.dxfString(3, EscapeDxfText(record.fileName()));
      dw_.dxfString(4, EscapeDxfText(record.bigFontFileName()));
      // A TrueType face goes in the extended data of "ACAD", where other programs look for it.
      std::wstring face;
      std::int64_t flags = 0;
      if (StyleFontDescription(record, face, flags)) {
        dw_.dxfString(1001, "ACAD");
        dw_.dxfString(1000, EscapeDxfText(face));
        dw_.dxfInt(1071, int(flags));
      }
    }
    dw_.tableEnd();
  }

  // Every application whose extended data an entity written carries (one in a block's list) is
  // registered.
  void writeApplications() {
    std::set<std::wstring> seen{L"ACAD"};
    std::vector<std::wstring> names{L"ACAD"};
    std::set<std::uint64_t> listed;
    for (ZcDbObjectId blockId : Object<ZcDbBlockTable>(db_.blockTableId())->recordIds())
      if (auto* block = Object<ZcDbBlockTableRecord>(blockId); block && !block->isErased())
        for (ZcDbObjectId id : block->entityIds()) listed.insert(id.handle());
    for (ZcDbObjectId id : db_.allObjectIds()) {
      auto* entity = Object<ZcDbEntity>(id);
      if (!entity || entity->isErased() || !listed.count(id.handle())) continue;
      for (const DxfGroup& g : XDataOf(*entity))
        if (g.code == 1001 && seen.insert(Lower(g.text)).second) names.push_back(g.text);
    }
    dw_.tableAppid(int(names.size()));
    for (const std::wstring& name : names) dxf_.writeAppid(dw_, EscapeDxfText(name));
    dw_.tableEnd();
  }

  // The dimension styles the drawing's file brought, with the text style each names; a drawing
  // without any has the standard one.
  void writeDimensionStyles() {
    std::vector<std::pair<std::wstring, DxfGroupList>> styles = db_.dimensionStyles();
    if (styles.empty()) {
      DxfGroupList standard{DxfInt(70, 0)};
      if (ZcDbObjectId text = LookUpSymbol(&db_, db_.textStyleTableId(), L"Standard"); !text.isNull())
        standard.push_back(DxfId(340, text));
      styles.emplace_back(L"Standard", standard);
    }
    dw_.table("DIMSTYLE", int(styles.size()), 0xA);
    dw_.dxfString(100, "AcDbDimStyleTable");
    dw_.dxfInt(71, 0);
    for (const auto& [name, groups] : styles) {
      dw_.dxfString(0, "DIMSTYLE");
      dw_.handle(105);
      dw_.dxfString(100, "AcDbSymbolTableRecord");
      dw_.dxfString(100, "AcDbDimStyleTableRecord");
      dw_.dxfString(2, EscapeDxfText(name));
      for (const DxfGroup& g : groups) {
        if (g.kind() == ResbufValueKind::kName) {
          if (writtenHandle(g.id) != 0) dw_.dxfHex(g.code, int(writtenHandle(g.id)));
        } else {
          writeGroup(g);
        }
      }
    }
    dw_.tableEnd();
  }

  void writeEntities(const ZcDbBlockTableRecord& block, bool paperSpace = false) {
    for (ZcDbObjectId id : block.entityIds()) {
      auto* entity = Object<ZcDbEntity>(id);
      if (!entity || entity->isErased()) continue;
      if (paperSpace) dw_.markPaperSpace();
      dw_.watchHandle();
      writeEntity(*entity);
      if (dw_.watchedHandle() != 0) written_[id.handle()] = dw_.watchedHandle();
      writeXData(*entity);
    }
  }

  void writeEntity(const ZcDbEntity& e) {
    DL_Attributes a = AttributesOf(e);
    const DxfGroup* colourName = FindDxfGroup(e.keptProperties(), 430);
    dw_.setColourName(colourName ? EscapeDxfText(colourName->text) : std::string());
    if (auto* arc = dynamic_cast<const ZcDbArc*>(&e)) {
      writeArc(*arc, a);
    } else if (auto* text = dynamic_cast<const ZcDbText*>(&e)) {
      writeText(*text, a);
    } else if (auto* kept = dynamic_cast<const ZcDbGroupEntity*>(&e)) {
      writeGroupEntity(*kept, a);
    } else {
      writeModelledEntity(e, a);
      // The thickness and extrusion close the entity's own groups (the DXF library writes a
      // solid's thickness itself).
      if (!dynamic_cast<const ZcDbSolid*>(&e)) writeKeptGroup(e, 39);
      writeKeptGroup(e, 210);
    }
  }

  // The entity's kind and the groups every entity has.
  void startEntity(const char* kind, const DL_Attributes& a) {
    dw_.entity(kind);
    dw_.dxfString(100, "AcDbEntity");
    dw_.entityAttributes(a);
  }

  void writeKeptGroup(const ZcDbEntity& e, int code) {
    if (const DxfGroup* g = FindDxfGroup(e.keptProperties(), code)) writeGroup(*g);
  }

  // An arc with its thickness and extrusion in the circle's part, where the DXF library has none.
  void writeArc(const ZcDbArc& arc, const DL_Attributes& a) {
    const ZcGePoint3d c = arc.center();
    startEntity("ARC", a);
    dw_.dxfString(100, "AcDbCircle");
    writeKeptGroup(arc, 39);
    dw_.coord(10, c.x, c.y, c.z);
    dw_.dxfReal(40, arc.radius());
    writeKeptGroup(arc, 210);
    dw_.dxfString(100, "AcDbArc");
    dw_.dxfReal(50, arc.startAngle() * kToDegrees);
    dw_.dxfReal(51, arc.endAngle() * kToDegrees);
  }

  void writeModelledEntity(const ZcDbEntity& e, const DL_Attributes& a) {
    if (auto* line = dynamic_cast<const ZcDbLine*>(&e)) {
      ZcGePoint3d s = line->startPoint(), t = line->endPoint();
      dxf_.writeLine(dw_, DL_LineData(s.x, s.y, s.z, t.x, t.y, t.z), a);
    } else if (auto* circle = dynamic_cast<const ZcDbCircle*>(&e)) {
      ZcGePoint3d c = circle->center();
      dxf_.writeCircle(dw_, DL_CircleData(c.x, c.y, c.z, circle->radius()), a);
    } else if (auto* solid = dynamic_cast<const ZcDbSolid*>(&e)) {
      ZcGePoint3d p[4] = {solid->pointAt(0), solid->pointAt(1), solid->pointAt(2), solid->pointAt(3)};
      const DxfGroup* thickness = FindDxfGroup(solid->keptProperties(), 39);
      dxf_.writeSolid(dw_, DL_SolidData(p[0].x, p[0].y, p[0].z, p[1].x, p[1].y, p[1].z, p[2].x, p[2].y,
                                        p[2].z, p[3].x, p[3].y, p[3].z, thickness ? thickness->real : 0.0), a);
    } else if (auto* light = dynamic_cast<const ZcDbPolyline*>(&e)) {
      dxf_.writePolyline(dw_, DL_PolylineData(int(light->numVerts()), 0, 0, light->isClosed() ? 1 : 0,
                                              light->elevation()), a);
      // The DXF library writes the elevation of old-style polylines only.
      if (light->elevation() != 0) dw_.dxfReal(38, light->elevation());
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
    }
  }

  // The entity's own groups as they were read or made; angles back in degrees.
  // Its lineweight is among them, and written once, with the layer.
  void writeGroupEntity(const ZcDbGroupEntity& entity, DL_Attributes a) {
    if (const DxfGroup* lineweight = FindDxfGroup(entity.groups(), 370)) a.setWidth(int(lineweight->integer));
    startEntity(EscapeDxfText(entity.dxfName()).c_str(), a);
    if (entity.visibility() == ZcDb::kInvisible) dw_.dxfInt(60, 1);
    const std::wstring kind = entity.dxfName();
    const bool tolerance = kind == L"TOLERANCE";
    for (const DxfGroup& g : entity.groups()) {
      if (g.code == 370) continue;
      if (tolerance && g.code == 1) {
        dw_.dxfString(1, EscapeDxfText(CaretEncoded(g.text)));
      } else if (g.kind() == ResbufValueKind::kName) {
        if (writtenHandle(g.id) != 0) dw_.dxfHex(g.code, int(writtenHandle(g.id)));
      } else {
        writeGroup(g);
      }
      if (kind == L"MLINE" && g.code == 2) writeMlineStyle(entity);
    }
  }

  // A multi-line names its style by name (group 2) and by handle: the drawing keeps no styles of
  // its own, so the handle is that of the style the file's objects hold.
  void writeMlineStyle(const ZcDbGroupEntity& mline) {
    const unsigned long style = objects_ ? objects_->firstObjectOfKind("MLINESTYLE") : 0;
    if (style != 0 && !FindDxfGroup(mline.groups(), 340)) dw_.dxfHex(340, int(style));
  }

  void writeGroup(const DxfGroup& g) {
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

  DxfGroupList XDataOf(const ZcDbObject& object) {
    DxfGroupList groups;
    resbuf* list = object.xData();
    if (list && !ResbufsToDxfGroups(list, &db_, groups, nullptr)) groups.clear();
    zcutRelRb(list);
    return WithoutEmptyXDataApplications(groups);
  }

  // The entity's extended data after its own groups. A handle that names an object the file
  // holds is that object's handle in the file.
  void writeXData(const ZcDbEntity& entity) {
    for (const DxfGroup& g : XDataOf(entity)) {
      if (g.code == 1005) {
        const std::string text = EscapeDxfText(g.text);
        char* end = nullptr;
        const unsigned long long handle = std::strtoull(text.c_str(), &end, 16);
        const unsigned long written =
            !text.empty() && end && *end == '\0' ? writtenHandle(db_.idFromHandle(handle)) : 0;
        dw_.dxfString(1005, written != 0 ? Hex(written) : text);
      } else if (g.code == 1004) {
        std::string hex;
        for (unsigned char byte : g.bytes) hex += Hex(byte / 16) + Hex(byte % 16);
        dw_.dxfString(1004, hex);
      } else {
        writeGroup(g);
      }
    }
  }

  // A text with its slant, which the DXF library does not write.
  void writeText(const ZcDbText& text, const DL_Attributes& a) {
    const ZcGePoint3d p = text.position(), q = text.alignmentPoint();
    const std::string style = Name(text.textStyle());
    startEntity("TEXT", a);
    dw_.dxfString(100, "AcDbText");
    writeKeptGroup(text, 39);
    dw_.coord(10, p.x, p.y, p.z);
    dw_.dxfReal(40, text.height());
    dw_.dxfString(1, EscapeDxfText(text.textStringConst()));
    dw_.dxfReal(50, text.rotation() * kToDegrees);
    dw_.dxfReal(41, text.widthFactor());
    if (text.oblique() != 0) dw_.dxfReal(51, text.oblique() * kToDegrees);
    dw_.dxfString(7, style.empty() ? "Standard" : style);
    dw_.dxfInt(71, text.generationFlags());
    dw_.dxfInt(72, text.horizontalMode());
    dw_.coord(11, q.x, q.y, q.z);
    writeKeptGroup(text, 210);
    dw_.dxfString(100, "AcDbText");
    dw_.dxfInt(73, text.verticalMode());
  }

  // A light polyline's vertex with its widths, which the library's vertex record leaves out.
  void writeVertex(const ZcDbPolylineVertex& v, double elevation) {
    dxf_.writeVertex(dw_, DL_VertexData(v.point.x, v.point.y, elevation, v.bulge));
    if (v.startWidth != 0 || v.endWidth != 0) {
      dw_.dxfReal(40, v.startWidth);
      dw_.dxfReal(41, v.endWidth);
    }
  }

  // A spline given by its fit points alone is written so, as it was read: the NURBS data made
  // from them is made again when the file is read.
  void writeSpline(const ZcDbSpline& spline, const DL_Attributes& a) {
    const std::vector<double> none;
    const std::vector<ZcGePoint3d> noPoints;
    const bool fitOnly = spline.nurbsFromFitPoints();
    const std::vector<double>& knots = fitOnly ? none : spline.knots();
    const std::vector<ZcGePoint3d>& control = fitOnly ? noPoints : spline.controlPoints();
    DL_SplineData data(spline.degree(), int(knots.size()), int(control.size()), spline.numFitPoints(),
                       spline.flags());
    dxf_.writeSpline(dw_, data, a);
    const auto& weights = spline.weights();
    for (double k : knots) dxf_.writeKnot(dw_, DL_KnotData(k));
    for (std::size_t i = 0; i < control.size(); ++i) {
      const ZcGePoint3d& p = control[i];
      dxf_.writeControlPoint(dw_, DL_ControlPointData(p.x, p.y, p.z, i < weights.size() ? weights[i] : 1.0));
    }
    // The DXF library leaves out the weights of a rational spline: they follow the control points.
    if ((spline.flags() & 4) != 0)
      for (std::size_t i = 0; i < control.size(); ++i) dw_.dxfReal(41, i < weights.size() ? weights[i] : 1.0);
    for (const ZcGePoint3d& p : spline.fitPoints()) dxf_.writeFitPoint(dw_, DL_FitPointData(p.x, p.y, p.z));
  }

  // An image with its display flags, clipping state and boundary, which the DXF library's
  // image record leaves out; its definition is written with the objects, under the handle
  // taken here.
  void writeImage(const ZcDbRasterImage& image, const DL_Attributes& a) {
    if (!Object<ZcDbRasterImageDef>(image.imageDefId())) return;
    ZcGePoint3d origin;
    ZcGeVector3d u, v, uSide, vSide;
    image.getOrientation(origin, uSide, vSide);
    image.getPixelVectors(u, v);
    ZcGeVector2d size = image.imageSize();
    double w = size.x > 0 ? size.x : 1, h = size.y > 0 ? size.y : 1;
    startEntity("IMAGE", a);
    dw_.dxfString(100, "AcDbRasterImage");
    dw_.dxfInt(90, 0);
    dw_.coord(10, origin.x, origin.y, origin.z);
    dw_.coord(11, u.x, u.y, u.z);
    dw_.coord(12, v.x, v.y, v.z);
    dw_.dxfReal(13, double(int(w)));
    dw_.dxfReal(23, double(int(h)));
    // Images of one definition name one IMAGEDEF, written once.
    const auto [known, fresh] = definitionHandles_.try_emplace(image.imageDefId().handle(), 0);
    if (fresh) known->second = dw_.reserveHandle();
    const unsigned long definition = known->second;
    dw_.dxfHex(340, int(definition));
    int display = 0;
    for (auto option : {ZcDbRasterImage::kShow, ZcDbRasterImage::kShowUnAligned, ZcDbRasterImage::kClip,
                        ZcDbRasterImage::kTransparent})
      if (image.isSetDisplayOpt(option)) display |= option;
    dw_.dxfInt(70, display);
    const std::vector<ZcGePoint2d>& boundary = image.clipBoundary();
    dw_.dxfInt(280, image.clippingOn() ? 1 : 0);
    dw_.dxfInt(281, image.brightness());
    dw_.dxfInt(282, image.contrast());
    dw_.dxfInt(283, image.fade());
    if (!boundary.empty()) {
      dw_.dxfInt(71, boundary.size() == 2 ? kRectangleBoundary : kPolygonBoundary);
      dw_.dxfInt(91, int(boundary.size()));
      for (const ZcGePoint2d& p : boundary) {
        dw_.dxfReal(14, p.x);
        dw_.dxfReal(24, p.y);
      }
    }
    if (fresh) images_.emplace_back(definition, image.imageDefId());
  }

  ZcDbDatabase& db_;
  DL_Dxf& dxf_;
  DxfFileWriter& dw_;
  std::filesystem::path folder_;  // the drawing's folder, absolute
  std::vector<std::pair<unsigned long, ZcDbObjectId>> images_;
  std::vector<StyleToWrite> styles_;
  std::map<std::uint64_t, std::size_t> outsideTable_;  // record handle -> its shape-file style
  std::map<std::uint64_t, unsigned long> written_;     // handle in the drawing -> handle in the file
  const DxfFileWriter* objects_;
  std::map<std::uint64_t, ZcDbObjectId> layoutOfBlock_;        // block -> the layout it shows
  std::map<std::uint64_t, unsigned long> definitionHandles_;  // image definition -> its handle in the file
  std::set<std::uint64_t> named_;              // the named objects written, by their handles
  std::vector<const ZcDbObject*> namedOrder_;  // in the order they are written
};

}  // namespace

bool WriteDxfDrawing(ZcDbDatabase& database, const std::string& path, std::string& error) {
  DL_Dxf dxf;
  DxfFileWriter dw(path);
  if (dw.openFailed()) {
    error = "cannot write the DXF file";
    return false;
  }
  // Extended data may name an entity written after it: a first pass that writes nothing gives
  // every object the handle the file will give it.
  std::error_code failed;
  std::filesystem::path folder = std::filesystem::absolute(path, failed).lexically_normal().parent_path();
  if (failed) folder.clear();
  DL_Dxf probeDxf;
  DxfFileWriter probe("");
  DrawingWriter first(database, probeDxf, probe, folder);
  first.write();
  // What the reader would refuse is not written: the drawing's file stays as it was.
  if (!probe.unreadable().empty()) {
    error = "the drawing cannot be saved as DXF: " + probe.unreadable();
    return false;
  }
  DrawingWriter(database, dxf, dw, folder, first.writtenHandles(), &probe).write();
  if (!dw.finish()) {
    error = "cannot write the whole DXF file (disk full?)";
    return false;
  }
  // The DXF library does not report failed writes (a full disk): a file that does not end with
  // its end-of-file group was not written whole, and must not replace the drawing's file.
  std::ifstream written(path, std::ios::binary);
  std::string tail(8, '\0');
  written.seekg(-std::streamoff(tail.size()), std::ios::end);
  if (!written.read(tail.data(), std::streamsize(tail.size())) || tail.substr(tail.size() - 4) != "EOF\n") {
    error = "cannot write the whole DXF file (disk full?)";
    return false;
  }
  return true;
}
