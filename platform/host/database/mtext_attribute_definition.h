// Attribute definitions (ATTDEF) of blocks: a tag, a default value, flags, and for a multi-line
// definition an embedded MTEXT (the groups after group 101) that holds its text and layout. Like
// the other kinds kept as DXF groups, the definition keeps every group it was made from.
#pragma once

#include <string>

#include "platform/host/database/group_entity.h"

class ZcDbMText;

class ZcDbAttributeDefinition : public ZcDbGroupEntity {
 public:
  ZcDbAttributeDefinition() : ZcDbGroupEntity(L"ATTDEF") {}
  // The default value (group 1) and the tag (group 2) of the single-line part.
  std::wstring textString() const;
  std::wstring tag() const;
  // Flags (group 70): 1 invisible, 2 constant, 4 verify, 8 preset.
  bool isInvisible() const;
  bool isConstant() const;
  // Whether an embedded MTEXT follows (group 101).
  bool isMTextAttributeDefinition() const;
  // A new MTEXT, in no drawing, made from the embedded groups, on the definition's layer, colour
  // and line type; the caller deletes it. Null for a single-line definition or groups the MTEXT
  // refuses.
  ZcDbMText* getMTextAttributeDefinition() const;
};

// The embedded MTEXT of a multi-line attribute or attribute definition (its groups after group
// 101) as a new MTEXT in no drawing, on the entity's layer, colour and line type; the caller
// deletes it. Null when the entity has none or the MTEXT refuses the groups.
ZcDbMText* EmbeddedMTextOf(const ZcDbGroupEntity& entity);

// The entity that stands for a kind kept as DXF groups (MTEXT and ATTDEF have their own classes).
ZcDbGroupEntity* NewGroupEntityOfKind(const std::wstring& dxfName);
