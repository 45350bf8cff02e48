/*
 * Splits a DXF text into the entities the DXF library reads and those it does not, in one pass
 * over the code and value lines. Several collectors watch the same groups: a group 0 first closes
 * the record each of them has open, then decides what the new record is. Groups of a set-aside
 * entity are held back and converted by Convert, and a placeholder POINT is written instead; the
 * other groups are copied to the output, even those a collector also keeps. The section name
 * steers all of this, so it is cleared only after the collectors have seen ENDSEC.
 */
#include "platform/host/database/dxf_set_aside.h"

#include <cstdlib>
#include <sstream>

#include "platform/host/database/dxf_text.h"
#include "platform/numbers/classic_numbers.h"

namespace {

// The file writes its angles in degrees and our objects hold radians: 90 in the file becomes about
// 1.5708.
const double kRadiansPerDegree = 3.14159265358979323846 / 180.0;

// Cuts blanks, tabs and a carriage return from both ends, so that a file with CR LF line ends
// compares like one with LF ("ENTITIES\r" is "ENTITIES"). A blank line gives an empty string.
std::string Trim(const std::string& line) {
  std::size_t first = line.find_first_not_of(" \t\r");
  if (first == std::string::npos) return std::string();
  std::size_t last = line.find_last_not_of(" \t\r");
  return line.substr(first, last - first + 1);
}

// The kinds the DXF library reads into our objects (and the markers of blocks and sections).
bool ReadByLibrary(const std::string& kind) {
  // A kind missing here is set aside when it stands in ENTITIES or BLOCKS. The markers must be
  // listed too: a BLOCK or ENDSEC replaced by a point would break the structure the library reads.
  for (const char* known : {"LINE", "ARC", "CIRCLE", "SOLID", "TEXT", "POLYLINE", "VERTEX", "SEQEND",
                            "LWPOLYLINE", "SPLINE", "INSERT", "IMAGE", "POINT", "BLOCK", "ENDBLK",
                            "ENDSEC", "SECTION", "EOF"})
    if (kind == known) return true;
  return false;
}

// The library's kinds whose lineweight, colour, thickness and extrusion it reads past.
bool KeepsProperties(const std::string& kind) {
  // VERTEX and SEQEND are left out, so the groups of a polyline's vertices do not mix with the
  // properties of the polyline itself.
  for (const char* known : {"LINE", "ARC", "CIRCLE", "SOLID", "TEXT", "POLYLINE", "LWPOLYLINE", "SPLINE",
                            "INSERT", "IMAGE", "POINT"})
    if (kind == known) return true;
  return false;
}

// A group as read, its value trimmed but not yet decoded. Convert needs the whole entity at once,
// because a point is joined from groups that follow one another.
struct RawGroup {
  int code;
  std::string value;
};

// Y and z of a point come as the groups 10 and 20 above its x.
bool IsPointX(int code) {
  // Codes 20 to 37 and 1020 to 1033 complete a point begun earlier: 11 starts one, 21 and 31 give
  // its y and z.
  return ResbufKindOf(code) == ResbufValueKind::kPoint && !(code >= 20 && code <= 37) &&
         !(code >= 1020 && code <= 1033);
}

// The file's "^J" and "^M" in a tolerance entity's text are its line breaks; "^ " is a caret.
std::wstring CaretDecoded(const std::wstring& text) {
  // A caret at the very end has no next character and is kept. The pair is passed over as a whole,
  // so "a^Jb" becomes two lines, while "^ J" becomes the plain text "^J" and is not decoded a
  // second time.
  std::wstring out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const wchar_t next = i + 1 < text.size() ? text[i + 1] : L'\0';
    if (text[i] == L'^' && (next == L'J' || next == L'M' || next == L' ')) {
      out += next == L'J' ? L'\n' : next == L'M' ? L'\r' : L'^';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The groups of an entity, its common groups taken out; a table record (`commonGroups` false)
// keeps them, as they mean other things there.
SetAsideEntity Convert(const std::string& kind, const std::vector<RawGroup>& raw, bool commonGroups = true) {
  // The common groups go to the entity's fields, the rest to a typed list chosen by the kind of
  // their code. The order of the groups is kept, since in many entities the meaning of a group
  // depends on those before it.
  SetAsideEntity entity;
  entity.kind = UnescapeDxfText(kind);
  bool inXData = false;
  bool subclassed = false;  // past the first subclass marker, where the owner no longer stands
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const int code = raw[i].code;
    const std::string& value = raw[i].value;
    if (code == 1001) inXData = true;
    if (code == 100) subclassed = true;
    DxfGroupList& target = inXData ? entity.xdata : entity.groups;
    // The `continue` in these cases moves on to the next group, so a group taken as a field does
    // not also land in the list.
    if (commonGroups) {
      switch (code) {
        case 8: entity.layer = UnescapeDxfText(value); continue;
        case 6: entity.linetype = UnescapeDxfText(value); continue;
        case 62: entity.color = std::atoi(value.c_str()); continue;
        case 48: entity.linetypeScale = ReadDecimal(value.c_str(), nullptr); continue;
        case 67: entity.paperSpace = std::atoi(value.c_str()) == 1; continue;
        case 60: entity.invisible = std::atoi(value.c_str()) == 1; continue;
        case 5: entity.handle = UnescapeDxfText(value); continue;
        default: break;
      }
    }
    // This one marker is dropped; the other subclass markers stay in the list at their place among
    // the groups.
    if (code == 100 && value == "AcDbEntity") continue;
    switch (ResbufKindOf(code)) {
      case ResbufValueKind::kString:
        target.push_back(DxfText(code, code == 1 && kind == "TOLERANCE" ? CaretDecoded(UnescapeDxfText(value))
                                                                       : UnescapeDxfText(value)));
        break;
      case ResbufValueKind::kReal: {
        double real = ReadDecimal(value.c_str(), nullptr);
        // Degrees to radians: 45 becomes about 0.7854.
        if (code >= 50 && code <= 58) real *= kRadiansPerDegree;
        target.push_back(DxfReal(code, real));
        break;
      }
      case ResbufValueKind::kShort:
      case ResbufValueKind::kLong:
      case ResbufValueKind::kInt64:
        target.push_back(DxfInt(code, std::strtoll(value.c_str(), nullptr, 10)));
        break;
      case ResbufValueKind::kPoint: {
        if (!IsPointX(code)) break;  // a y or z without its x
        double p[3] = {ReadDecimal(value.c_str(), nullptr), 0, 0};
        // Takes y and z only when they directly follow in order, and steps `i` past them. With 10,
        // 20, 40 the point gets z 0 and the 40 is left for the next round of the outer loop.
        for (int axis = 1; axis <= 2 && i + 1 < raw.size() && raw[i + 1].code == code + 10 * axis; ++axis)
          p[axis] = ReadDecimal(raw[++i].value.c_str(), nullptr);
        target.push_back(DxfPoint(code, p[0], p[1], p[2]));
        break;
      }
      case ResbufValueKind::kName:
        // The owner and what an entity owns are the file's own structure, made anew on saving.
        // A record or an object names its owner before its first subclass; a 330 after it (a
        // layout's block) is a reference like any other.
        if (commonGroups ? code != 330 && code != 360 : code != 330 || subclassed)
          target.push_back(DxfText(code, UnescapeDxfText(value)));
        break;
      default:
        break;  // binary chunks do not survive the file
    }
  }
  return entity;
}

}  // namespace

std::string SetAsideEntities(const std::string& text, const std::string& marker,
                             std::vector<SetAsideEntity>& aside, std::vector<SetAsideLinetype>& linetypes,
                             std::vector<SetAsideDimensionStyle>& styles, std::vector<DxfGroupList>& shapeFiles,
                             std::map<std::wstring, DxfGroupList>& textStyles, std::vector<DxfTextOblique>& obliques,
                             DxfKeptProperties& properties, DxfRecordHandles& records) {
  std::istringstream in(text);
  std::ostringstream out;
  std::string codeLine, valueLine;
  std::string section;
  bool expectSectionName = false;
  bool collecting = false;
  // The last entity set aside was an ATTRIB, so a SEQEND that comes now ends a run of attributes
  // and not a polyline.
  bool afterAttribute = false;
  bool inLinetype = false;
  bool inDimensionStyle = false;
  bool inTextStyle = false;
  DxfGroupList textStyle;
  std::wstring textStyleHandle;
  // Runs at a group 0 while `inTextStyle` still speaks of the record that has just ended. One
  // record can go to both places: to the shape files by its flag 1, and to the text styles by its
  // handle.
  auto finishTextStyle = [&]() {
    const DxfGroup* flags = FindDxfGroup(textStyle, 70);
    if (inTextStyle && flags && (flags->integer & 1) != 0) shapeFiles.push_back(textStyle);
    if (inTextStyle && !textStyleHandle.empty()) textStyles[textStyleHandle] = textStyle;
    textStyle.clear();
    textStyleHandle.clear();
  };
  // Null while the current record is neither a layer nor a block record; otherwise the map that
  // its handle and name go into.
  std::map<std::wstring, std::wstring>* recordTable = nullptr;  // of the layer or block record
  std::wstring recordHandle, recordName;
  std::vector<RawGroup> styleGroups;
  // Converts the dimension style that has just ended. The first group 2 becomes its name, and a
  // style without a name is dropped. The caller sets `inDimensionStyle` anew right after, so the
  // groups are not converted twice.
  auto finishStyle = [&]() {
    if (!inDimensionStyle) return;
    SetAsideEntity converted = Convert("DIMSTYLE", styleGroups, false);
    SetAsideDimensionStyle style;
    for (const RawGroup& g : styleGroups)
      if (g.code == 340) style.textStyleHandle = UnescapeDxfText(g.value);
    for (const DxfGroup& g : converted.groups) {
      if (g.code == 2 && style.name.empty()) style.name = g.text;
      else if (g.code != 100 && g.code != 105 && g.code != 340) style.groups.push_back(g);
    }
    if (!style.name.empty()) styles.push_back(std::move(style));
    styleGroups.clear();
  };
  // The object of the OBJECTS section being read: its kind, handle and groups, those within
  // the reactor and extension-dictionary brackets (102) left out.
  std::string objectKind;
  std::wstring objectHandle;
  std::vector<RawGroup> objectGroups;
  bool inBrackets = false;
  // An empty kind means that no object is open, as at the first group 0 of the file.
  auto finishObject = [&]() {
    if (!objectKind.empty()) {
      SetAsideEntity converted = Convert(objectKind, objectGroups, false);
      records.objects.push_back(SetAsideObject{converted.kind, objectHandle, std::move(converted.groups)});
    }
    objectKind.clear();
    objectHandle.clear();
    objectGroups.clear();
    inBrackets = false;
  };
  bool inText = false;
  // Points into a vector of `properties`. The next entity of the same kind may move that vector's
  // elements, so the pointer is reset at each group 0 before a new list is added.
  DxfGroupList* kept = nullptr;  // the properties of the library's entity being read
  bool keptImage = false;        // that entity is an IMAGE
  std::string kind;
  std::vector<RawGroup> raw;
  // The placeholder's layer carries the entity's index in `aside`, counted from 0: the third one
  // set aside gets the marker followed by 2. A paper-space entity gives a paper-space point, so
  // that its place is kept in the right space.
  auto finish = [&]() {
    if (!collecting) return;
    aside.push_back(Convert(kind, raw));
    out << "0\nPOINT\n8\n" << marker << aside.size() - 1 << "\n10\n0\n20\n0\n30\n0\n";
    if (aside.back().paperSpace) out << "67\n1\n";
    collecting = false;
    raw.clear();
  };
  while (std::getline(in, codeLine)) {
    if (!std::getline(in, valueLine)) break;
    // Comparisons use the trimmed value; `valueLine` stays as it was for the output and for texts
    // whose blanks count.
    const std::string codeText = Trim(codeLine), value = Trim(valueLine);
    const int code = std::atoi(codeText.c_str());
    if (code == 0) {
      // Must come before `inTextStyle` takes its new value, or the record that ended would be
      // judged by the one that starts.
      finishTextStyle();
      inTextStyle = section == "TABLES" && value == "STYLE";
    } else if (inTextStyle && (code == 2 || code == 3)) {
      textStyle.push_back(DxfText(code, UnescapeDxfText(value)));
    } else if (inTextStyle && code == 70) {
      textStyle.push_back(DxfInt(code, std::atoi(value.c_str())));
    } else if (inTextStyle && code == 5) {
      textStyleHandle = UnescapeDxfText(value);
    }
    if (code == 0) {
      // A record's name and handle may come in either order, so the pair is stored when the record
      // ends, and only if both were found.
      if (recordTable && !recordHandle.empty() && !recordName.empty()) (*recordTable)[recordHandle] = recordName;
      recordTable = section != "TABLES" ? nullptr
                    : value == "LAYER"  ? &records.layers
                    : value == "BLOCK_RECORD" ? &records.blocks
                                              : nullptr;
      recordHandle.clear();
      recordName.clear();
    } else if (recordTable && (code == 5 || code == 2)) {
      (code == 5 ? recordHandle : recordName) = UnescapeDxfText(value);
    }
    if (code == 0) {
      finishObject();
      // `section` still reads OBJECTS when its ENDSEC arrives, hence the test that keeps the
      // marker from being taken for an object.
      if (section == "OBJECTS" && value != "ENDSEC") objectKind = value;
    } else if (!objectKind.empty()) {
      // A 102 whose value begins with a brace opens the brackets and the next 102 closes them. The
      // 102 groups themselves are not stored.
      if (code == 102) inBrackets = !inBrackets && value.rfind('{', 0) == 0;
      else if (code == 5) objectHandle = UnescapeDxfText(value);
      else if (!inBrackets) objectGroups.push_back({code, value});
    }
    if (code == 0) {
      finishStyle();
      inDimensionStyle = section == "TABLES" && value == "DIMSTYLE";
    } else if (inDimensionStyle) {
      styleGroups.push_back({code, value});
    }
    if (code == 0) inLinetype = section == "TABLES" && value == "LTYPE";
    // A record is added as soon as an LTYPE begins, so `linetypes.back()` below is there for each
    // of its groups.
    if (code == 0 && inLinetype) linetypes.emplace_back();
    if (code != 0 && inLinetype) {
      SetAsideLinetype& linetype = linetypes.back();
      if (code == 2) linetype.name = UnescapeDxfText(value);
      if (code == 5) linetype.handle = UnescapeDxfText(value);
      // A description is text: its blanks are its own, only the line's end is not.
      if (code == 3 && linetype.elements.empty())
        linetype.description = UnescapeDxfText(valueLine.substr(0, valueLine.find_last_not_of('\r') + 1));
      // A dash adds one entry to all three lists, which therefore keep the same length. The groups
      // that follow belong to the last dash; element groups before the first dash are passed over.
      if (code == 49) {
        linetype.dashes.push_back(ReadDecimal(value.c_str(), nullptr));
        linetype.elements.emplace_back();
        linetype.styleHandles.emplace_back();
      } else if (code == 340 && !linetype.styleHandles.empty()) {
        linetype.styleHandles.back() = UnescapeDxfText(value);
      } else if (!linetype.elements.empty()) {
        DxfGroupList& element = linetype.elements.back();
        if (code == 74 || code == 75) element.push_back(DxfInt(code, std::atoi(value.c_str())));
        if (code == 46 || code == 44 || code == 45) element.push_back(DxfReal(code, ReadDecimal(value.c_str(), nullptr)));
        if (code == 50) element.push_back(DxfReal(code, ReadDecimal(value.c_str(), nullptr) * kRadiansPerDegree));
        if (code == 9) element.push_back(DxfText(code, UnescapeDxfText(value)));
      }
    }
    if (code == 0) {
      // The placeholder has to be written before the new record's own lines, or the drawing order
      // would change.
      finish();
      if (expectSectionName) expectSectionName = false;
      if (value == "SECTION") expectSectionName = true;
      if (value == "ENDSEC") section.clear();
      const bool inEntities = section == "ENTITIES" || section == "BLOCKS";
      inText = inEntities && value == "TEXT";
      // A TEXT without a group 51 still gets its entry, with oblique 0, so that entries and texts
      // stay in step.
      if (inText) obliques.emplace_back();
      kept = nullptr;
      keptImage = inEntities && value == "IMAGE";
      if (inEntities && KeepsProperties(value)) {
        // Both sorts of polyline share one list, so their order in the file is kept between them.
        // An entity without any of these groups still adds an empty list and holds its place.
        std::vector<DxfGroupList>& ofKind = properties[value == "LWPOLYLINE" ? "POLYLINE" : value];
        kept = &ofKind.emplace_back();
      }
      const bool isAttribute = value == "ATTRIB";
      // SEQEND is a kind the library reads, so the one that closes attributes needs the second
      // test; its ATTRIBs are gone from the text and it must go with them.
      if (inEntities && (!ReadByLibrary(value) || (value == "SEQEND" && afterAttribute))) {
        collecting = true;
        kind = value;
        afterAttribute = isAttribute;
        continue;
      }
      afterAttribute = false;
    } else if (code == 2 && expectSectionName) {
      // The name belongs to the output as well, and this branch falls through to the copying
      // below.
      section = value;
      expectSectionName = false;
    } else if (collecting) {
      raw.push_back({code, value});
      continue;
    } else if (kept && (code == 5 || code == 39 || code == 370 || code == 420 || code == 430 || code == 210)) {
      if (code == 430 || code == 5) kept->push_back(DxfText(code, UnescapeDxfText(value)));
      else if (code == 39) kept->push_back(DxfReal(code, ReadDecimal(value.c_str(), nullptr)));
      else if (code == 210) kept->push_back(DxfPoint(code, ReadDecimal(value.c_str(), nullptr), 0, 0));
      else kept->push_back(DxfInt(code, std::strtoll(value.c_str(), nullptr, 10)));
    } else if (kept && (code == 220 || code == 230) && !kept->empty() && kept->back().code == 210) {
      // The point was stored with y and z 0 when its 210 came, and these fill it in: 0, 0 and -1
      // give an extrusion of (0, 0, -1).
      kept->back().point[code == 220 ? 1 : 2] = ReadDecimal(value.c_str(), nullptr);
    } else if (kept && keptImage && (code == 70 || code == 71 || code == 91 || code == 280)) {
      kept->push_back(DxfInt(code, std::strtoll(value.c_str(), nullptr, 10)));
    } else if (kept && keptImage && code == 14) {
      // An image's boundary has several of these points; each 14 starts a new one and the 24 right
      // after it gives its y.
      kept->push_back(DxfPoint(code, ReadDecimal(value.c_str(), nullptr), 0, 0));
    } else if (kept && keptImage && code == 24 && !kept->empty() && kept->back().code == 14) {
      kept->back().point[1] = ReadDecimal(value.c_str(), nullptr);
    }
    // The groups of a TEXT go into the entry that its group 0 added, the angle turned into radians
    // and the coordinates unchanged.
    if (code != 0 && !collecting && inText && (code == 10 || code == 20 || code == 51)) {
      const double number = ReadDecimal(value.c_str(), nullptr);
      (code == 10 ? obliques.back().x : code == 20 ? obliques.back().y : obliques.back().oblique) =
          code == 51 ? number * kRadiansPerDegree : number;
    }
    // The value line is copied untouched, because blanks at the ends of a text are part of it.
    out << codeText << '\n' << valueLine << '\n';
  }
  // A text that ends inside an entity or an object still has it open here; otherwise these calls
  // find nothing to do.
  finish();
  finishObject();
  return out.str();
}
