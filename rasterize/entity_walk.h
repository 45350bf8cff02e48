// The walk over drawing entities that burns them into the active image (image mode) or selects
// the raster pixels under their strokes (selection mode): one entity's definition read, its
// colour, pen width and line type settled, and the entity handed to the handler of its kind;
// block references drawn per array cell through their transform chains, compound entities
// through the host's explode. Also the lookups the handlers share.
#pragma once

#include <cstdint>
#include <string>

#include "platform/host/database/object_id.h"
#include "platform/host/database/resbuf.h"
#include "rasterize/dashed_segments.h"
#include "rasterize/transform_chain.h"

class ZcDbEntity;
class ZcDbObject;
class ZcDbLinetypeTableRecord;
class ZcDbPolyline;
class ZcDb2dPolyline;
class ZcDbSpline;
class ZcDbText;
class ZcDbTextStyleTableRecord;

// Answers of the walk for one entity.
enum : int {
  kWalkDrawn = 0,
  kWalkBlockEnd = 1,
  kWalkFailed = 2,    // a message has been shown; the entity is kept
  kWalkSkipped = 4,   // left as it is
  kWalkExploded = 5,  // drawn through its parts; the host's explode erased it
};

// One entity, with the enclosing block references' chain (or none), in image mode (1) or
// selection mode (0); the inherited colour and line type are the enclosing reference's (0 and
// empty at top level). topLevel is 1 for the selection's members and block contents, 0 for
// temporary parts.
int DrawEntityToRaster(const zds_name entity, const TransformChain* chain, int imageMode,
                       int inheritedColor, const std::wstring& inheritedLinetype, int topLevel);
// Adds to the walk's total what the entity will count: 0, 1 (a block end) or 2 (failed).
int CountRasterizeEntities(const zds_name entity);
// A block member: 0 drawn directly, 4 passed over, 5 drawn through a temporary copy, 2 failed.
int ClassifyBlockEntity(const zds_name entity);
// Copies the entity with the extended data of every application as the drawing's last entity;
// 1 when the copy was made.
int CopyEntityWithXData(const zds_name entity);
// Draws one entity given by id in image mode at top level; with `bracket` the engine's
// rasterizing bracket is sent around it. The entity keeps its erased state (an exploded one comes
// back). Answers 1 when it was wholly burnt, 0 for an id that names no entity, a failed drawing
// or a failed bracket.
int RasterizeObjectId(ZcDbObjectId id, int bracket);

// The pen width in pixels for a colour: the pen table's width of that pen (inches), else the
// mode's line width (drawing units); 1 to 32767.
int PenWidthForColor(int colour, int imageMode);
// The dash pattern of the line type the entity uses: its own, the enclosing reference's for
// BYBLOCK, the layer's for BYLAYER or none; lengths times the drawing's line-type scale and
// `scale`. Answers the number of dashes (0: none, or no such line type).
int ReadLinetypePattern(const std::wstring& inherited, const std::wstring& layer,
                        const std::wstring& entity, double scale, LinetypePattern& pattern);
// The drawing's line-type scale (1 when it is not a positive real).
double GlobalLinetypeScale();
// The same line type's record opened for read (the caller closes it), or null.
ZcDbLinetypeTableRecord* OpenEntityLinetype(const std::wstring& inherited, const std::wstring& layer,
                                            const std::wstring& entity);
// The entity's layer and line type names as new host strings (free()), or null.
wchar_t* EntityLayerName(const ZcDbEntity* entity);
wchar_t* EntityLinetypeName(const ZcDbEntity* entity);
// The entity opened for read with its class kind: 0 light polyline, 1 old-style polyline, 2 text,
// 3 multi-line text, 4 leader, 5 attribute definition. Any other class, or an entity that cannot
// be opened, is reported and answers null with kind -1. The caller closes the object.
ZcDbEntity* OpenEntityClassKind(const std::int64_t* entity, int& kind);
// The object as the class, or null.
ZcDb2dPolyline* AsPolyline2d(ZcDbObject* object);
ZcDbPolyline* AsLwPolyline(ZcDbObject* object);
ZcDbSpline* AsSpline(ZcDbObject* object);
ZcDbText* AsText(ZcDbObject* object);
ZcDbTextStyleTableRecord* AsTextStyle(ZcDbObject* object);

// The one answer for what this build cannot burn yet (texts, tolerance frames, splines, shapes,
// complex line types ...): says so on the command line, naming what (in the plural, "splines"),
// and answers 2, so that the entity is kept and the command ends with its failure message.
int NotYetRasterized(const wchar_t* what);
