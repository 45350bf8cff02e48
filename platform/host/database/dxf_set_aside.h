// The entities of a DXF file that the DXF library does not turn into our objects (ellipses,
// rays, dimensions, hatches, attributes, unknown kinds ...). Before the library reads the file,
// each is taken out with all its groups and a placeholder point on a marker layer stands in its
// place, so that the reader puts the entity back in its place in the drawing's order.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/host/database/dxf_group.h"

struct SetAsideEntity {
  std::wstring kind;
  // Its groups in file order without the common ones; angles (50 to 58) in radians, points
  // joined, binary chunks, its owner (330) and what it owns (360) left out. A reference to
  // another object holds that object's handle in the file as its text, its id null: it is
  // resolved once the whole file is read.
  DxfGroupList groups;
  DxfGroupList xdata;  // from the first 1001 on
  std::wstring layer = L"0";
  std::wstring linetype;
  int color = 256;
  double linetypeScale = 1.0;
  bool paperSpace = false;
  bool invisible = false;
  std::wstring handle;  // group 5, as the file writes it
};

// A line type as the file gives it: its dashes (group 49) and, per dash, its complex element:
// the groups 74 (flags, 0 for a plain dash), 75 (shape number), 46 (scale), 50 (rotation, in
// radians), 44 and 45 (offset) and 9 (text) that follow the dash, and the handle of the text style
// the element's shape or text takes (group 340; empty for none).
struct SetAsideLinetype {
  std::wstring name;
  std::wstring handle;  // group 5, as the file writes it
  // Group 3, which the DXF library does not give for every record.
  std::wstring description;
  std::vector<double> dashes;
  std::vector<DxfGroupList> elements;
  std::vector<std::wstring> styleHandles;
};

// A dimension style of the TABLES section: its name and its groups (object references, subclass
// markers and the handle left out).
struct SetAsideDimensionStyle {
  std::wstring name;
  DxfGroupList groups;  // references to other objects as an entity's are, but the text style's
  std::wstring textStyleHandle;  // group 340, the text style; empty for none
};

// A TEXT's oblique angle (group 51, in radians), which the DXF library reads past, with its
// insertion point to tie it to the text the library reads.
struct DxfTextOblique {
  double x = 0, y = 0, oblique = 0;
};

// The lineweight, true colour and its name, thickness and extrusion (groups 370, 420, 430, 39
// and 210) of the entities the DXF library reads, which it reads past, and their handles (group
// 5): per kind (a light polyline counts as a POLYLINE), in file order. An IMAGE's display
// flags, clipping state and boundary (groups 70, 280, 71, 91 and the points 14), which the DXF
// library reads past too, come with them.
using DxfKeptProperties = std::map<std::string, std::vector<DxfGroupList>>;

// An object of the OBJECTS section: its kind, its handle (group 5) and its groups as an
// entity's are kept (references as handles to resolve), the owner (330) and reactors left out.
struct SetAsideObject {
  std::wstring kind;
  std::wstring handle;
  DxfGroupList groups;
};

// The names of the layers and blocks (block records) of the TABLES section by their handles,
// as the file writes them; the objects of the OBJECTS section in file order.
struct DxfRecordHandles {
  std::vector<SetAsideObject> objects;
  std::map<std::wstring, std::wstring> layers, blocks;
};

// The text with placeholders "0 POINT / 8 <marker><index>" for every set-aside entity of the
// ENTITIES and BLOCKS sections. The text must have passed CheckDxfGroups.
// The line types and dimension styles of the TABLES section come out in `linetypes` and `styles`,
// and the text-style records that name shape files (flag 1, often without a name of their own) in
// `shapeFiles` (groups 2, 70 and 3); every text-style record's groups 2, 70 and 3 also in
// `textStyles` by its handle (group 5, as the file writes it). The text of a tolerance entity
// comes with its line breaks, which the file writes as "^J" and "^M". Every TEXT of the ENTITIES
// and BLOCKS sections gives its oblique angle in `obliques`, in file order, and every entity the
// library reads its properties in `properties`; the layers' and blocks' handles come in `records`.
std::string SetAsideEntities(const std::string& text, const std::string& marker,
                             std::vector<SetAsideEntity>& aside, std::vector<SetAsideLinetype>& linetypes,
                             std::vector<SetAsideDimensionStyle>& styles, std::vector<DxfGroupList>& shapeFiles,
                             std::map<std::wstring, DxfGroupList>& textStyles, std::vector<DxfTextOblique>& obliques,
                             DxfKeptProperties& properties, DxfRecordHandles& records);
