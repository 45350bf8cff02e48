// Short operations on the host's drawing database that the application shares. Each opens the
// host objects it needs and closes them again before it returns, on failure paths too. Statuses
// are the host's error statuses (0 success).
#pragma once

#include "platform/host/database/database.h"
#include "platform/host/database/entity.h"
#include "platform/host/database/symbol_tables.h"

// The host's status of GetLastEntityId when the drawing holds no entity.
inline constexpr int kNoLastEntity = 124;

ZcDbDatabase* WorkingDatabase();
// Documents of the host's document manager; 0 without a manager.
int DocumentCount();
// Model space of the working database opened in the mode, or null after a message; the caller
// closes it.
ZcDbBlockTableRecord* OpenModelSpace(ZcDb::OpenMode mode);
int GetModelSpaceId(ZcDbObjectId& id);
int GetBlockRecordId(const wchar_t* name, ZcDbObjectId& id);
int GetModelSpaceIdByName(ZcDbObjectId& id);
// Appends the entity to model space (it stays open for write: the caller closes it) and hands
// back its new id.
int AppendToModelSpace(ZcDbObjectId& id, ZcDbEntity* entity);
int EraseObject(ZcDbObjectId id);
// 1 when the object (erased or not) could be opened and erased.
int EraseObjectById(ZcDbObjectId id);
// 1 with the entity's extents.
int GetEntityExtents(ZcDbObjectId id, ZcDbExtents& extents);
// The drawing's last entity; kNoLastEntity and a null id when there is none.
int GetLastEntityId(ZcDbObjectId& id);
// True when the entity's owner is the block record; false when the entity cannot be opened.
bool IsEntityOwnedBy(ZcDbObjectId blockRecord, ZcDbObjectId entity);
// 1 with the id of the named line type, 0 after a message.
int GetLinetypeId(const wchar_t* name, ZcDbObjectId& id);
// Makes a thawed, unlocked layer of the colour with line type CONTINUOUS. An existing layer of
// the name answers 1 and stays as it is; an empty name answers 0 without a message.
int MakeLayer(const wchar_t* name, int colourIndex);
// 1 when the host variable "WRITESTAT" can be read and is non-zero.
int IsDrawingWritable();
// Writes the value into the integer variable named by main prompt 1074 and answers its previous
// value; 0 and no change when it cannot be read.
int ExchangeRasterizeSysVar(int value);

// The host's names of the drawing-unit codes 1..20; "Inch" for any other code.
const wchar_t* UnitName(int code);
// The factor from one unit code to another (1.0 preset); 1 when the host converted.
int ConvertUnits(int fromCode, int toCode, double* factor);
