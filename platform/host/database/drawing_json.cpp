/*
 * Turns a drawing database into one JSON document and back. Writing first settles which objects
 * can be read back, then gives each one's links and DXF groups and drops references to the rest.
 * Reading goes over the text twice, because objects name one another by handle in any order: the
 * first read keeps enough to make each object, the second supplies links and groups once all
 * handles resolve. Load then applies the definitions in three passes and checks what a drawing
 * must have. Its checks throw ShapeError, which ReadJsonDrawing turns into the error text and a
 * null result.
 */
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/host/database/database.h"
#include "platform/host/database/dictionary.h"
#include "platform/host/database/drawing_file.h"
#include "platform/host/database/drawing_json.h"
#include "platform/host/database/dxf_text.h"
#include "platform/host/database/entity.h"
#include "platform/host/database/json_list_stream.h"
#include "platform/host/database/kept_object.h"
#include "platform/host/database/object_access.h"
#include "platform/host/database/object_factory.h"
#include "platform/host/database/raster_image.h"
#include "platform/host/database/symbol_tables.h"
#include "platform/host/database/utf8_path.h"

using nlohmann::json;

namespace {

// Load compares this name and the version for equality, so a change to either makes it refuse the
// files already written.
const char* const kFormatName = "jovrast drawing";
const int kFormatVersion = 1;

// Writing

json GroupValue(const DxfGroup& g) {
  // ReadGroups switches on the same kinds and expects exactly these JSON shapes, so a change here
  // needs its counterpart there. Texts go through EscapeNameBytes here and UnescapeNameBytes
  // there.
  switch (g.kind()) {
    case ResbufValueKind::kString: return EscapeNameBytes(g.text);
    case ResbufValueKind::kPoint: return json::array({g.point[0], g.point[1], g.point[2]});
    case ResbufValueKind::kReal: return g.real;
    case ResbufValueKind::kShort:
    case ResbufValueKind::kLong:
    case ResbufValueKind::kInt64: return g.integer;
    case ResbufValueKind::kName: return g.id.handle();
    case ResbufValueKind::kBinary: {
      static const char* digits = "0123456789ABCDEF";
      std::string hex;
      for (unsigned char b : g.bytes) {
        // High half first, in capitals: byte 175 gives digits 10 and 15, so "AF". ReadGroups takes
        // no small letters.
        hex += digits[b >> 4];
        hex += digits[b & 15];
      }
      return hex;
    }
    case ResbufValueKind::kNone: return nullptr;
  }
  return nullptr;
}

// Groups as [code, value] pairs; references to objects that are not written (kinds this
// database cannot read back) are left out, with the dictionary key that names them.
json GroupsJson(const DxfGroupList& groups, const std::set<std::uint64_t>& written) {
  json out = json::array();
  for (const DxfGroup& g : groups) {
    // A null reference is kept, since it names no object that could be absent from the file.
    if (g.kind() == ResbufValueKind::kName && !g.id.isNull() && !written.count(g.id.handle())) {
      // The key is the pair written just before, with code 3. With 77 not written, a key "A"
      // followed by a reference to 77 leaves neither behind, rather than a key with no object.
      if (!out.empty() && out.back()[0] == 3) out.erase(out.size() - 1);
      continue;
    }
    out.push_back(json::array({g.code, GroupValue(g)}));
  }
  return out;
}

// A text style's TrueType face, which is not among its groups; none for a style drawn with its
// SHX files.
json StyleFontJson(const ZcDbObject* object) {
  const auto* style = dynamic_cast<const ZcDbTextStyleTableRecord*>(object);
  std::wstring typeface;
  bool bold = false, italic = false;
  int charset = 1, pitchAndFamily = 0;
  // The null result tells DrawingJsonDocument to write no "font" member at all. The test of style
  // comes first, so font() is not called on an object of another class.
  if (!style || style->font(typeface, bold, italic, charset, pitchAndFamily) != Zcad::eOk || typeface.empty())
    return nullptr;
  // ReadStyleFont demands all five of these members once a "font" is there.
  return {{"typeface", WideToUtf8(typeface)},
          {"bold", bold},
          {"italic", italic},
          {"charset", charset},
          {"pitchAndFamily", pitchAndFamily}};
}

// Reading

struct ShapeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A drawing nests its values a few levels deep (an object's groups hold points). Every level
// read costs far more memory than the byte that opened it, so a file nested deeper is refused
// as its parse goes down, before it can take many times its size.
constexpr int kMaxNesting = 16;

// The reference answered points into the object given, so it holds only as long as that object
// lives unchanged. The text in where opens the error message, so callers pass the position in the
// document.
const json& Member(const json& object, const char* key, const std::string& where) {
  auto it = object.find(key);
  if (it == object.end()) throw ShapeError(where + " has no \"" + key + "\"");
  return *it;
}

std::int64_t Integer(const json& value, const std::string& where) {
  // The parser makes a floating-point value of 5.0, so 5 passes here and 5.0 is refused.
  if (!value.is_number_integer()) throw ShapeError(where + " is not an integer");
  return value.get<std::int64_t>();
}

double Real(const json& value, const std::string& where) {
  // A whole number passes too: 2 is read as 2.0.
  if (!value.is_number()) throw ShapeError(where + " is not a number");
  double v = value.get<double>();
  if (!std::isfinite(v)) throw ShapeError(where + " is not a finite number");
  return v;
}

// The handle must belong to an object already added to the database, so Load comes here only after
// it has made them all. The parser stores numbers from 0 up as unsigned; the second half of the
// test also admits signed values that are not negative.
ZcDbObjectId Reference(ZcDbDatabase& db, const json& value, const std::string& where) {
  if (!value.is_number_unsigned() && !(value.is_number_integer() && value.get<std::int64_t>() >= 0))
    throw ShapeError(where + " is not a handle");
  std::uint64_t handle = value.get<std::uint64_t>();
  // Handle 0 is the null reference and no error here. Callers that need an object, such as Root,
  // refuse it themselves.
  if (handle == 0) return ZcDbObjectId();
  ZcDbObjectId id = db.idFromHandle(handle);
  if (id.isNull()) throw ShapeError(where + " names handle " + std::to_string(handle) + ", which no object has");
  return id;
}

// Reads what GroupsJson writes. The kind that the code implies decides which JSON type is
// accepted, and a mismatch throws with the position, as in "objects[4].groups[2]".
DxfGroupList ReadGroups(ZcDbDatabase& db, const json& list, const std::string& where) {
  if (!list.is_array()) throw ShapeError(where + " is not a list");
  DxfGroupList groups;
  for (std::size_t i = 0; i < list.size(); ++i) {
    std::string at = where + "[" + std::to_string(i) + "]";
    const json& pair = list[i];
    if (!pair.is_array() || pair.size() != 2) throw ShapeError(at + " is not a [code, value] pair");
    std::int64_t code = Integer(pair[0], at + " code");
    // Checked before the code is narrowed to int, so that kind() is asked only about codes from -5
    // to 1071.
    if (code < -5 || code > 1071) throw ShapeError(at + " has the unknown code " + std::to_string(code));
    DxfGroup g;
    g.code = int(code);
    const json& value = pair[1];
    switch (g.kind()) {
      case ResbufValueKind::kString:
        if (!value.is_string()) throw ShapeError(at + " is not a text");
        g.text = UnescapeNameBytes(value.get<std::string>());
        break;
      case ResbufValueKind::kPoint:
        if (!value.is_array() || value.size() != 3) throw ShapeError(at + " is not a point");
        for (int k = 0; k < 3; ++k) g.point[k] = Real(value[std::size_t(k)], at);
        break;
      case ResbufValueKind::kReal: g.real = Real(value, at); break;
      case ResbufValueKind::kShort: {
        std::int64_t v = Integer(value, at);
        // The group holds its integer in a wider field, so the limit of the kind has to be kept
        // here: 32767 passes and 32768 is refused.
        if (v < -32768 || v > 32767) throw ShapeError(at + " does not fit 16 bits");
        g.integer = v;
        break;
      }
      case ResbufValueKind::kLong: {
        std::int64_t v = Integer(value, at);
        if (v < INT32_MIN || v > INT32_MAX) throw ShapeError(at + " does not fit 32 bits");
        g.integer = v;
        break;
      }
      case ResbufValueKind::kInt64: g.integer = Integer(value, at); break;
      case ResbufValueKind::kName: g.id = Reference(db, value, at); break;
      case ResbufValueKind::kBinary: {
        // An even length is what lets the loop below take two digits at a time without running
        // past the end.
        if (!value.is_string() || value.get<std::string>().size() % 2) throw ShapeError(at + " is not hex bytes");
        const std::string hex = value.get<std::string>();
        for (std::size_t k = 0; k < hex.size(); k += 2) {
          unsigned int byte = 0;
          for (std::size_t d = k; d < k + 2; ++d) {
            char c = hex[d];
            // Any character but 0 to 9 and A to F gives -1. For "AF" the digits are 10 and 15, and
            // 10 * 16 + 15 makes byte 175 again.
            int nibble = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (nibble < 0) throw ShapeError(at + " is not hex bytes");
            byte = byte * 16 + unsigned(nibble);
          }
          g.bytes.push_back(static_cast<unsigned char>(byte));
        }
        break;
      }
      case ResbufValueKind::kNone:
        // GroupValue writes null for such a code, so nothing else is accepted back.
        if (!value.is_null()) throw ShapeError(at + " has a value its code does not take");
        break;
    }
    groups.push_back(std::move(g));
  }
  return groups;
}

// Finds one of the root tables. A handle alone does not say what it names, so the object's class
// is checked against T; the validity test comes first because a null id has no object to look at.
template <class T>
ZcDbObjectId Root(ZcDbDatabase& db, const json& roots, const char* key) {
  std::string where = std::string("roots.") + key;
  ZcDbObjectId id = Reference(db, Member(roots, key, "roots"), where);
  if (!id.isValid() || !dynamic_cast<T*>(id.stub()->object.get()))
    throw ShapeError(where + " does not name an object of the right kind");
  return id;
}

// Drawings written before faces were kept have no "font": the style keeps none.
void ReadStyleFont(ZcDbObject* object, const json& entry, const std::string& where) {
  auto it = entry.find("font");
  if (it == entry.end()) return;
  auto* style = dynamic_cast<ZcDbTextStyleTableRecord*>(object);
  if (!style) throw ShapeError(where + " has a font but is not a text style");
  if (!it->is_object()) throw ShapeError(where + ".font is not an object");
  const std::string at = where + ".font";
  const json& typeface = Member(*it, "typeface", at);
  if (!typeface.is_string()) throw ShapeError(at + ".typeface is not a text");
  // Both helpers throw if their member is absent, so a font is taken whole or not at all.
  auto flag = [&](const char* key) {
    const json& value = Member(*it, key, at);
    if (!value.is_boolean()) throw ShapeError(at + "." + key + " is not true or false");
    return value.get<bool>();
  };
  auto number = [&](const char* key) {
    std::int64_t value = Integer(Member(*it, key, at), at + "." + key);
    // Checked on the 64-bit value, before the conversion to int could change it.
    if (value < INT32_MIN || value > INT32_MAX) throw ShapeError(at + "." + key + " does not fit 32 bits");
    return int(value);
  };
  if (style->setFont(Utf8ToWide(typeface.get<std::string>()).c_str(), flag("bold"), flag("italic"),
                     number("charset"), number("pitchAndFamily")) != Zcad::eOk)
    throw ShapeError(where + ".font could not be given to the style");
}

// The order definitions are taken in: names are looked up in tables read before them.
int Pass(const ZcDbObject* object) {
  // Layers come after the tables of pass 0, line types among them, and entities come last, when
  // layers, line types and text styles have their names. Load runs passes 0 to 2, so a further
  // number here needs its loop extended.
  if (dynamic_cast<const ZcDbEntity*>(object)) return 2;
  if (dynamic_cast<const ZcDbLayerTableRecord*>(object)) return 1;
  return 0;
}

// What the first read keeps of each object: enough to make it, so that every object exists
// before any reference between them is read.
struct ObjectHead {
  // False when the list entry was something else, such as a number. Load reports it with its
  // position, after the top level has been checked.
  bool isObject = false;
  // Empty when the member is absent, which Load reports differently from a member with a value of
  // the wrong type.
  std::optional<json> handle;
  std::optional<json> kind;
  std::optional<json> kept;  // another program's object kept as its groups
};

// The objects read apart from the rest of the document (the list streamed, see
// json_list_stream.h): the first read made the heads, the second hands each object over again.
struct ObjectList {
  // Only a reference: the heads must outlive this list, and their order must be that of the
  // entries which readAgain hands over.
  const std::vector<ObjectHead>& heads;
  std::function<void(const std::function<void(std::size_t, json&&)>&)> readAgain;
};

// Positions count from 0, so the first object is "objects[0]".
std::string Where(std::size_t i) { return "objects[" + std::to_string(i) + "]"; }

// The groups and links of one object, taken while its value is at hand; the definitions wait
// for every object's links, since a definition may name another object's owner.
void ReadObjectLinks(ZcDbDatabase& db, ZcDbObject* object, const json& entry, std::size_t i,
                     DxfGroupList& definition, json& font) {
  // The owner, like the other links below, may be absent, and the object then keeps what it was
  // made with. A link that is present must name an object of this file or be 0.
  if (auto it = entry.find("owner"); it != entry.end())
    ZcDbObjectAccess::setOwner(object, Reference(db, *it, Where(i) + ".owner"));
  if (auto it = entry.find("erased"); it != entry.end()) {
    if (!it->is_boolean()) throw ShapeError(Where(i) + ".erased is not true or false");
    ZcDbObjectAccess::setErased(object, it->get<bool>());
  }
  if (auto it = entry.find("extensionDictionary"); it != entry.end()) {
    ZcDbObjectId dictionary = Reference(db, *it, Where(i) + ".extensionDictionary");
    // A null dictionary is let through before the cast, which needs an object to look at.
    if (!dictionary.isNull() && !dynamic_cast<ZcDbDictionary*>(dictionary.stub()->object.get()))
      throw ShapeError(Where(i) + ".extensionDictionary is not a dictionary");
    ZcDbObjectAccess::setExtensionDictionary(object, dictionary);
  }
  if (auto it = entry.find("reactors"); it != entry.end()) {
    if (!it->is_array()) throw ShapeError(Where(i) + ".reactors is not a list");
    for (std::size_t k = 0; k < it->size(); ++k) {
      ZcDbObjectId reactor = Reference(db, (*it)[k], Where(i) + ".reactors[" + std::to_string(k) + "]");
      // The reactors added in earlier turns of this loop count as well, so a handle listed twice
      // is refused at its second place.
      if (reactor.isNull() || object->hasPersistentReactor(reactor))
        throw ShapeError(Where(i) + ".reactors[" + std::to_string(k) + "] is null or repeated");
      ZcDbObjectAccess::addPersistentReactor(object, reactor);
    }
  }
  if (auto it = entry.find("xdata"); it != entry.end()) {
    // Read into a local list and checked as a whole before the object gets it. An empty list is
    // accepted; otherwise the first code must be 1001 and none may lie below 1000.
    DxfGroupList xdata = ReadGroups(db, *it, Where(i) + ".xdata");
    for (const DxfGroup& g : xdata)
      if (g.code < 1000) throw ShapeError(Where(i) + ".xdata holds a group that is not extended data");
    if (!xdata.empty() && xdata.front().code != 1001)
      throw ShapeError(Where(i) + ".xdata does not start with an application name");
    ZcDbObjectAccess::xdata(object) = std::move(xdata);
  }
  // Unlike the links above, the groups are required, even if the list is empty.
  definition = ReadGroups(db, Member(entry, "groups", Where(i)), Where(i) + ".groups");
  // Wrapped under its key again because ReadStyleFont looks for "font" in the entry it is given.
  // Without a face the value stays null, and Load passes over it.
  if (auto it = entry.find("font"); it != entry.end()) font = json{{"font", std::move(*it)}};
}

// Builds the database in an order that matters: objects, roots, links, definitions, then header
// and dimension styles. The database owns the objects added to it, so a throw at a later step
// frees them with it. The caller sets the file name.
std::unique_ptr<ZcDbDatabase> Load(const json& doc, const ObjectList& list) {
  if (!doc.is_object()) throw ShapeError("the top level is not an object");
  const json& format = Member(doc, "format", "the top level");
  if (!format.is_string() || format.get<std::string>() != kFormatName)
    throw ShapeError("\"format\" is not \"" + std::string(kFormatName) + "\"");
  if (Integer(Member(doc, "version", "the top level"), "\"version\"") != kFormatVersion)
    throw ShapeError("\"version\" is not " + std::to_string(kFormatVersion));
  // Only the type is checked here; the entries themselves come through the list given.
  const json& objects = Member(doc, "objects", "the top level");
  if (!objects.is_array()) throw ShapeError("\"objects\" is not a list");

  auto db = std::make_unique<ZcDbDatabase>(false);
  // Index i is the object's position in the file; definitions, fonts and the second read all rely
  // on that.
  std::vector<ZcDbObject*> made;
  for (std::size_t i = 0; i < list.heads.size(); ++i) {
    const ObjectHead& head = list.heads[i];
    if (!head.isObject) throw ShapeError(Where(i) + " is not an object");
    if (!head.handle) throw ShapeError(Where(i) + " has no \"handle\"");
    std::int64_t handle = Integer(*head.handle, Where(i) + ".handle");
    // Zero stands for the null reference, so no object may have it.
    if (handle <= 0) throw ShapeError(Where(i) + ".handle is not positive");
    if (!head.kind) throw ShapeError(Where(i) + " has no \"kind\"");
    if (!head.kind->is_string()) throw ShapeError(Where(i) + ".kind is not a text");
    const std::string kind = head.kind->get<std::string>();
    const std::wstring kindName = Utf8ToWide(kind);
    std::unique_ptr<ZcDbObject> object = NewObjectOfKind(kindName);
    // The flag must be true, the kind must be one NewObjectOfKind cannot make, and its name must
    // pass as a DXF kind name. A kind this database has a class for is refused with the flag.
    if (head.kept) {
      if (!head.kept->is_boolean() || !head.kept->get<bool>() || object || !IsDxfKindName(kindName))
        throw ShapeError(Where(i) + ".kept does not go with the kind \"" + kind + "\"");
      object = std::make_unique<ZcDbKeptObject>(kindName);
    }
    if (!object) throw ShapeError(Where(i) + " is of the unknown kind \"" + kind + "\"");
    ZcDbObjectId id;
    // The unique_ptr keeps the object until the database has accepted it, so a handle used twice
    // frees it when this throws. Only after that is it released.
    if (db->addObjectWithHandle(id, object.get(), std::uint64_t(handle)) != Zcad::eOk)
      throw ShapeError(Where(i) + ".handle " + std::to_string(handle) + " is used twice");
    made.push_back(object.release());
  }
  // The roots are handles, so they resolve only now that every object is added. They are set
  // before the definitions, which look names up in the tables.
  const json& roots = Member(doc, "roots", "the top level");
  if (!roots.is_object()) throw ShapeError("\"roots\" is not an object");
  db->setRoots(Root<ZcDbBlockTable>(*db, roots, "blockTable"), Root<ZcDbLayerTable>(*db, roots, "layerTable"),
               Root<ZcDbLinetypeTable>(*db, roots, "linetypeTable"),
               Root<ZcDbTextStyleTable>(*db, roots, "textStyleTable"),
               Root<ZcDbDictionary>(*db, roots, "namedObjects"));

  std::vector<DxfGroupList> definitions(made.size());
  std::vector<json> fonts(made.size());
  // The second read goes over the same text as the first, so each index has its place in made,
  // definitions and fonts.
  list.readAgain([&](std::size_t i, json&& entry) {
    ReadObjectLinks(*db, made[i], entry, i, definitions[i], fonts[i]);
  });
  for (int pass = 0; pass < 3; ++pass) {
    for (std::size_t i = 0; i < made.size(); ++i) {
      if (Pass(made[i]) != pass) continue;
      Zcad::ErrorStatus status = made[i]->dxfInFields(definitions[i]);
      if (status != Zcad::eOk)
        throw ShapeError(Where(i) + " (" + WideToUtf8(made[i]->dxfName()) + ") has a bad definition: " +
                         WideToUtf8(zcadErrorStatusText(status)));
      // A definition is no longer needed once the object holds it.
      DxfGroupList().swap(definitions[i]);
      if (fonts[i].is_object()) ReadStyleFont(made[i], fonts[i], Where(i));
    }
  }
  // The fallback to layer "0" for the current layer, further down, relies on this check.
  if (db->modelSpaceId().isNull() || db->layerZero().isNull())
    throw ShapeError("the drawing has no model space or no layer \"0\"");
  // Every drawing has these records; one without them would gain them when saved as DXF and read
  // back, and not come back as it was.
  if (db->paperSpaceId().isNull() || db->byBlockLinetype().isNull() || db->byLayerLinetype().isNull() ||
      db->continuousLinetype().isNull() || LookUpSymbol(db.get(), db->textStyleTableId(), L"Standard").isNull())
    throw ShapeError("the drawing lacks the paper space, the line types BYBLOCK, BYLAYER and CONTINUOUS or the "
                     "text style \"Standard\" that every drawing has");

  // The header and each of its members may be absent; the defaults set below then fill in the
  // layer and the text style.
  if (auto header = doc.find("header"); header != doc.end()) {
    if (!header->is_object()) throw ShapeError("\"header\" is not an object");
    if (auto it = header->find("insunits"); it != header->end())
      if (db->setInsunits(int(Integer(*it, "header.insunits"))) != Zcad::eOk)
        throw ShapeError("header.insunits is not a unit code");
    // A null handle leaves the setting to its default.
    if (auto it = header->find("clayer"); it != header->end())
      if (ZcDbObjectId id = Reference(*db, *it, "header.clayer"); !id.isNull() && db->setClayer(id) != Zcad::eOk)
        throw ShapeError("header.clayer is not a layer");
    if (auto it = header->find("textstyle"); it != header->end())
      if (ZcDbObjectId id = Reference(*db, *it, "header.textstyle");
          !id.isNull() && db->setTextstyle(id) != Zcad::eOk)
        throw ShapeError("header.textstyle is not a text style");
  }
  if (db->clayer().isNull()) db->setClayer(db->layerZero());
  if (db->textstyle().isNull()) {
    // Found by name, and already known to exist from the check for the records every drawing has.
    ZcDbObjectId standard = LookUpSymbol(db.get(), db->textStyleTableId(), L"Standard");
    if (!standard.isNull()) db->setTextstyle(standard);
  }
  // An object may be open more than once, so it is closed until it no longer is. FindImageFiles
  // later opens the image definitions for writing and skips those it cannot open.
  for (ZcDbObject* object : made)
    while (ZcDbObjectAccess::isOpen(object)) object->close();
  // Read after the objects, because the groups of a style may refer to them by handle.
  if (auto it = doc.find("dimensionStyles"); it != doc.end()) {
    if (!it->is_array()) throw ShapeError("\"dimensionStyles\" is not a list");
    for (std::size_t i = 0; i < it->size(); ++i) {
      const std::string at = "dimensionStyles[" + std::to_string(i) + "]";
      const json& style = (*it)[i];
      if (!style.is_object()) throw ShapeError(at + " is not an object");
      const json& name = Member(style, "name", at);
      if (!name.is_string() || name.get<std::string>().empty()) throw ShapeError(at + ".name is not a name");
      db->dimensionStyles().emplace_back(Utf8ToWide(name.get<std::string>()),
                                         ReadGroups(*db, Member(style, "groups", at), at + ".groups"));
    }
  }
  // A negative number becomes 0 before the cast; -1 cast directly would be 18446744073709551615.
  if (auto it = doc.find("nextHandle"); it != doc.end())
    db->setNextHandle(std::uint64_t(std::max<std::int64_t>(0, Integer(*it, "nextHandle"))));
  return db;
}

// The error_code form answers false on a file system failure, so an unreadable folder counts as no
// file there and does not end the reading.
bool IsFile(const std::filesystem::path& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_regular_file(path, error);
}

// Each image file found from the drawing's folder first; older drawings named it from the
// working folder, which is tried next, and then the file is searched for by its given name. A
// file found nowhere keeps the name the drawing gives.
void FindImageFiles(ZcDbDatabase& db, const std::filesystem::path& folder) {
  for (const ZcDbObjectId& id : db.allObjectIds()) {
    ZcDbRasterImageDef* definition = nullptr;
    // This also passes over objects of other classes, since the pointer type asks for an image
    // definition. From here on each way out of the turn closes the definition.
    if (zcdbOpenObject(definition, id, ZcDb::kForWrite) != Zcad::eOk) continue;
    if (definition->activeFileName()[0] == L'\0') {
      definition->close();
      continue;
    }
    const std::filesystem::path active = Utf8Path(definition->activeFileName());
    // For a drawing in /plans, the name img/a.png is tried as /plans/img/a.png, and the joined
    // path becomes the active one. An absolute name skips this step.
    if (active.is_relative() && IsFile(folder / active)) {
      definition->setActiveFileName(WidePath(folder / active).c_str());
    } else if (!IsFile(active)) {
      // Reached only when neither the drawing's folder nor the name as it stands leads to a file.
      definition->searchForActivePath();
    }
    definition->close();
  }
}

}  // namespace

// Builds the whole document in memory without changing the database. Links to objects that are not
// written are dropped or set to 0, since Reference refuses a handle that no object in the file
// has.
json DrawingJsonDocument(const ZcDbDatabase& database, const std::filesystem::path& folder) {
  std::vector<ZcDbObjectId> ids = database.allObjectIds();
  // Filled completely before any object is written, because an object may refer to one that comes
  // later. It takes in the kinds NewObjectOfKind can make and the kept objects, which are the two
  // that Load can make again.
  std::set<std::uint64_t> written;
  for (const ZcDbObjectId& id : ids)
    if (NewObjectOfKind(id.stub()->object->dxfName()) || dynamic_cast<const ZcDbKeptObject*>(id.stub()->object.get()))
      written.insert(id.handle());
  json objects = json::array();
  for (const ZcDbObjectId& id : ids) {
    if (!written.count(id.handle())) continue;
    const ZcDbObject* object = id.stub()->object.get();
    json entry;
    entry["handle"] = id.handle();
    entry["kind"] = WideToUtf8(object->dxfName());
    // Another program's object, of a kind the drawing has no class for.
    if (dynamic_cast<const ZcDbKeptObject*>(object)) entry["kept"] = true;
    // An owner that is not written becomes 0, which reads back as no owner.
    entry["owner"] = written.count(object->ownerId().handle()) ? object->ownerId().handle() : 0;
    // Erased objects are written too, so that references to them still resolve on reading.
    if (object->isErased()) entry["erased"] = true;
    if (written.count(object->extensionDictionary().handle()))
      entry["extensionDictionary"] = object->extensionDictionary().handle();
    json reactors = json::array();
    for (const ZcDbObjectId& reactor : ZcDbObjectAccess::persistentReactors(object))
      if (written.count(reactor.handle())) reactors.push_back(reactor.handle());
    if (!reactors.empty()) entry["reactors"] = reactors;
    const DxfGroupList& xdata = ZcDbObjectAccess::xdata(object);
    if (!xdata.empty()) entry["xdata"] = GroupsJson(xdata, written);
    // The object fills this local list, so the image path changed below goes to the file and not
    // to the database.
    DxfGroupList groups;
    object->dxfOutFields(groups);
    // The image file found is named from the drawing's folder, as in DXF, so that the two move
    // together; the name the user gave stays as given. A file shown in place of a missing one
    // is not the reference: the missing one stays.
    if (const auto* image = dynamic_cast<const ZcDbRasterImageDef*>(object))
      for (DxfGroup& group : groups)
        if (group.code == 3)
          group.text = ImagePathInFolder(*image->missingFileName() != 0 ? image->missingFileName()
                                                                        : group.text,
                                         folder);
    entry["groups"] = GroupsJson(groups, written);
    if (json font = StyleFontJson(object); !font.is_null()) entry["font"] = std::move(font);
    objects.push_back(std::move(entry));
  }
  json doc;
  doc["format"] = kFormatName;
  doc["version"] = kFormatVersion;
  doc["nextHandle"] = database.nextHandle();
  doc["header"] = {{"insunits", database.insunits()},
                   {"clayer", database.clayer().handle()},
                   {"textstyle", database.textstyle().handle()}};
  // Root demands each of these five on reading, with an object of the right class behind it.
  doc["roots"] = {{"blockTable", database.blockTableId().handle()},
                  {"layerTable", database.layerTableId().handle()},
                  {"linetypeTable", database.linetypeTableId().handle()},
                  {"textStyleTable", database.textStyleTableId().handle()},
                  {"namedObjects", database.namedObjectsDictionaryId().handle()}};
  doc["objects"] = std::move(objects);
  // The dimension styles a DXF file brought, which no object of ours holds.
  if (!database.dimensionStyles().empty()) {
    // The member is left out when there are no styles, and Load takes it as optional.
    json styles = json::array();
    for (const auto& [name, groups] : database.dimensionStyles())
      styles.push_back({{"name", WideToUtf8(name)}, {"groups", GroupsJson(groups, written)}});
    doc["dimensionStyles"] = std::move(styles);
  }
  return doc;
}

// The library's dump throws on text that is not valid UTF-8. WriteDrawing calls this before it
// opens its output, and SaveDrawingFile catches the exception and abandons the temporary file.
std::string WriteJsonDrawing(const ZcDbDatabase& database, const std::filesystem::path& folder) {
  // Compact, so that the drawing takes as few bytes as it can of what a drawing file may have.
  return DrawingJsonDocument(database, folder).dump() + "\n";
}

// The syntax and shape errors caught below become the error text and a null result. Other
// exceptions, such as running out of memory, go on to the caller, and OpenDrawingFile catches
// those.
std::unique_ptr<ZcDbDatabase> ReadJsonDrawing(const std::string& text, const std::string& name,
                                              std::string& error) {
  // The objects are read twice, each time one at a time: first what makes each of them, then,
  // once all exist, the groups and links that name one another.
  std::vector<ObjectHead> heads;
  // The index is not used: the heads are appended as the entries arrive, so the place in the
  // vector is the position in the list.
  auto keepHead = [&](std::size_t, json&& entry) {
    ObjectHead head;
    head.isObject = entry.is_object();
    if (head.isObject) {
      if (auto it = entry.find("handle"); it != entry.end()) head.handle = std::move(*it);
      if (auto it = entry.find("kind"); it != entry.end()) head.kind = std::move(*it);
      if (auto it = entry.find("kept"); it != entry.end()) head.kept = std::move(*it);
    }
    heads.push_back(std::move(head));
  };
  JsonListStream doc;
  try {
    doc = ReadJsonStreamingList(text, "objects", kMaxNesting, keepHead);
  } catch (const json::exception& e) {  // syntax errors, numbers out of range
    error = name + ": not a JSON drawing: " + (text.empty() ? std::string("the file is empty") : e.what());
    return nullptr;
  } catch (const std::invalid_argument& e) {
    error = name + ": not a drawing of this system: " + e.what();
    return nullptr;
  }
  // Too deep a nesting comes back as a flag and not as an exception, so it has to be tested before
  // the document is used.
  if (doc.nestedTooDeep) {
    error = name + ": not a drawing of this system: lists or objects are nested deeper than " +
            std::to_string(kMaxNesting) + " levels";
    return nullptr;
  }
  // Same text, same key and same limit as the first read, so the entries come in the same order.
  // The heads are complete by now, and both they and the text outlive this list.
  ObjectList list{heads, [&](const std::function<void(std::size_t, json&&)>& onObject) {
                    ReadJsonStreamingList(text, "objects", kMaxNesting, onObject);
                  }};
  try {
    std::unique_ptr<ZcDbDatabase> db = Load(doc.top, list);
    db->setFileName(name);
    // Done after Load, which has closed the objects, so that the image definitions can be opened
    // for writing.
    FindImageFiles(*db, std::filesystem::path(name).parent_path());
    return db;
  } catch (const ShapeError& e) {
    // The database under construction is already freed here, so nothing half read reaches the
    // caller.
    error = name + ": not a drawing of this system: " + e.what();
  } catch (const json::exception& e) {
    error = name + ": not a drawing of this system: " + e.what();
  }
  return nullptr;
}
