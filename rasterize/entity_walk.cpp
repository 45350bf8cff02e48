/*
 * Reads an entity's definition list, settles its colour and pen width from the pen table and the
 * layer, and passes them to the handler chosen by the entity's kind. Members of block references
 * and parts of exploded entities come back through DrawEntityToRaster, so the walk is recursive.
 * The levels share WalkState: depth bounds the nesting, cellDraws bounds the work of arrays, and
 * nestingExceeded unwinds the member loops still open. CountRasterizeEntities adds to
 * WalkState.total, from which the percentage is figured, so counting has to precede drawing for
 * the meter to move.
 */
#include "rasterize/entity_walk.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "frame/database_utilities.h"
#include "frame/error_reporter.h"
#include "frame/image_record.h"
#include "frame/keyword_table.h"
#include "frame/life_cycle.h"
#include "frame/main_prompts.h"
#include "frame/prompt_tables.h"
#include "frame/system_variable_exchange.h"
#include "image/engine_wrappers.h"
#include "platform/host/database/entity_lists.h"
#include "platform/host/database/error_status.h"
#include "platform/host/database/selection_set.h"
#include "platform/host/database/table_lists.h"
#include "platform/host/editor/command_line.h"
#include "platform/host/editor/host_commands.h"
#include "rasterize/attribute_definitions.h"
#include "rasterize/block_bounds.h"
#include "rasterize/entity_geometry.h"
#include "rasterize/entity_kinds.h"
#include "rasterize/shx_text.h"
#include "rasterize/tolerance_frames.h"
#include "rasterize/walk_state.h"

// Counting and drawing both use this one instance and raise and lower its depth in pairs. A return
// that left depth raised would make a later top-level reference look nested, so that
// DrawBlockReference would not reset its limits.
RasterizeWalkState WalkState;

namespace {

// A definition list, released with its owner.
class EntityList {
 public:
  // Takes ownership of the list, which may be null: the lookups then find nothing and give their
  // fallbacks. Copying is barred because two owners would release the same list twice.
  explicit EntityList(resbuf* list) : list_(list) {}
  ~EntityList() { zcutRelRb(list_); }
  EntityList(const EntityList&) = delete;
  EntityList& operator=(const EntityList&) = delete;
  const resbuf* get() const { return list_; }
  // Group 0, the entity's kind, comes as RTDXF0.
  const resbuf* find(int code) const {
    const int type = code == 0 ? RTDXF0 : code;
    // The first group with the code wins, so a code that repeats in the list has to be read by a
    // loop of its own. The pointer returned lives no longer than this object.
    for (const resbuf* rb = list_; rb; rb = rb->rbnext)
      if (rb->restype == type) return rb;
    return nullptr;
  }
  std::wstring text(int code) const {
    const resbuf* rb = find(code);
    return rb && rb->resval.rstring ? rb->resval.rstring : L"";
  }
  double real(int code, double fallback) const {
    const resbuf* rb = find(code);
    return rb ? rb->resval.rreal : fallback;
  }
  int integer(int code, int fallback) const {
    const resbuf* rb = find(code);
    return rb ? rb->resval.rint : fallback;
  }

 private:
  resbuf* list_;
};

// A name that yields no object id counts as not erased.
bool IsErased(const zds_name entity) {
  ZcDbObjectId id;
  return zcdbGetObjectId(id, entity) == Zcad::eOk && id.isErased();
}

// Sets the entity's erased state; the host's call toggles it, so it is read first.
void SetErased(const zds_name entity, bool erased) {
  if (IsErased(entity) != erased) zcdbEntDel(entity);
}

bool InSelection(const zds_name entity) {
  return zcedSSMemb(entity, WalkState.selection) == RTNORM;
}

// The block's base point and first member from the block table; false (with the message) when
// the block or its contents cannot be had.
bool FindBlock(const std::wstring& name, double base[2], zds_name first, bool newLine) {
  // The record holds the base point in group 10 and the first member's name in group -2. The name
  // is copied by value and so outlives the release of the record. Success rests on group -2 alone;
  // without a group 10 the caller's base values stay as they were.
  resbuf* record = zcdbTblSearch(PromptText(prompt::kBlockTable), name.c_str(), 0);
  bool found = false;
  for (const resbuf* rb = record; rb; rb = rb->rbnext) {
    if (rb->restype == 10) {
      base[0] = rb->resval.rpoint[0];
      base[1] = rb->resval.rpoint[1];
    }
    if (rb->restype == -2) {
      first[0] = rb->resval.rlname[0];
      first[1] = rb->resval.rlname[1];
      found = true;
    }
  }
  zcutRelRb(record);
  if (!found)
    zcutPrintf(newLine ? L"%s%s\n" : L"%s%s", PromptText(prompt::kBlockNotFound), name.c_str());
  return found;
}

// The percentage is what has been taken off the total: with total 200 and remaining 150 it is 50 *
// 100 / 200 = 25. An unchanged percentage does not call the meter again. A temporary part is not
// in the selection, so it moves nothing itself; what it took off shows when the next selected
// entity is done.
void ShowProgress(const zds_name entity) {
  if (!InSelection(entity) || WalkState.total <= 0) return;
  int percent = int((WalkState.total - WalkState.remaining) * 100 / WalkState.total);
  if (percent == WalkState.lastPercent) return;
  if (percent > 100) percent = 100;
  WalkState.lastPercent = percent;
  ProgressMeterPos(percent);
}

// What a handler gets: the entity and what the walk settled for it.
struct Settled {
  int penWidth;
  int penTableMode;
  int color;
  std::wstring layerLinetype;
};

// The cells of a block array along one side that draw anything of their own: a spacing of zero
// stacks every cell on the first, which draws the same pixels, so that one is drawn alone.
int ArrayCells(int count, double spacing) {
  // Counts of zero or less also give one cell. Five columns with spacing 0 give 1, five with
  // spacing 2.5 give 5. Drawing and counting both use this, so that the total matches the cells an
  // array stands for.
  if (count <= 1 || spacing == 0) return 1;
  return count;
}

int DrawBlockReference(const zds_name entity, const EntityList& list, const TransformChain* chain,
                       int imageMode, const Settled& settled);
int Explode(const zds_name entity, const TransformChain* chain, int imageMode, int inheritedColor,
            const std::wstring& inheritedLinetype);

int Dispatch(int kind, const zds_name entity, const EntityList& list, const TransformChain* chain,
             int imageMode, int inheritedColor, const std::wstring& inheritedLinetype,
             const Settled& settled) {
  // The geometry handlers take this one bundle. Texts, block references and exploded kinds get
  // their arguments directly, because they also need the walk's depth or pass the inherited values
  // on.
  EntityDrawInput input;
  input.entity = entity;
  input.definition = list.get();
  input.chain = chain;
  input.penWidth = settled.penWidth;
  input.penTableMode = settled.penTableMode;
  input.imageMode = imageMode;
  input.inheritedLinetype = inheritedLinetype;
  input.layerLinetype = settled.layerLinetype;
  switch (kind) {
    case kOldPolyline:
    case kLightPolyline: return DrawPolylineEntity(input);
    case kArc: return DrawArcEntity(input);
    case kCircle: return DrawCircleEntity(input);
    case kLine: return DrawLineEntity(input);
    case kBlockReference: return DrawBlockReference(entity, list, chain, imageMode, settled);
    // Not an entity to draw: the answer tells the member loop in DrawBlockReference to stop.
    case kBlockEnd: return kWalkBlockEnd;
    case kShape: return DrawShapeEntity(input);
    case kPoint: return DrawPointEntity(input);
    case kSolid:
    case kTrace: return DrawSolidEntity(input);
    case kEllipse: return DrawEllipseEntity(input);
    case kRay: return DrawRayEntity(input);
    case kConstructionLine: return DrawConstructionLineEntity(input);
    case kText:
    case kAttributeDefinition: {
      if (kind == kAttributeDefinition) {
        int drawAsText = 0;
        // The callee decides through drawAsText whether the definition is finished here. When it
        // sets the flag, its answer is ignored and control goes on to the text path below.
        const int answer = RasterizeAttributeDefinition(entity, chain, settled.penWidth, drawAsText);
        if (!drawAsText) return answer == 0 ? kWalkDrawn : kWalkFailed;
      }
      // An answer of 0 means the text is done; any other answer falls back to DrawTextEntity.
      // There the inherited colour stands in for a settled colour of 0, which is also what
      // SettleEntity gives whenever the pen table is not in use.
      if (TryTrueTypeText(entity, WalkState.depth, chain, settled.penWidth) == 0) return kWalkDrawn;
      return DrawTextEntity(WalkState.depth, kind, list.get(), chain, settled.penWidth, settled.penTableMode,
                            settled.color != 0 ? settled.color : inheritedColor, imageMode);
    }
    case kSpline: return DrawSplineEntity(input);
    case kTolerance: return DrawToleranceFrameEntity(input);
    // Attributes have already been drawn by DrawBlockReference while it walked from the reference
    // to the sequence end, so meeting one here draws nothing a second time.
    case kAttribute:
    case kSequenceEnd:
    case kUncounted: return kWalkDrawn;
    case kDimension:
      // A dimension without its block has nothing to draw.
      if (list.text(2).empty()) return kWalkSkipped;
      return Explode(entity, chain, imageMode, inheritedColor, inheritedLinetype);
    case kHatch:
      // Solid fills are not burnt.
      if (list.integer(70, 0) != 0) return kWalkSkipped;
      return Explode(entity, chain, imageMode, inheritedColor, inheritedLinetype);
    default:
      // Multi-line texts and the other compound kinds.
      return Explode(entity, chain, imageMode, inheritedColor, inheritedLinetype);
  }
}

// Whether the kind's handled entity counts down the progress meter.
bool CountsDown(int kind, int topLevel) {
  // Lines and texts walked with topLevel 0, such as the parts of an exploded entity, take nothing
  // off the meter. The exploded entity itself takes one off when its own walk returns.
  if ((kind == kLine || kind == kText) && topLevel == 0) return false;
  return kind != kBlockReference && kind != kBlockEnd && kind != kAttribute &&
         kind != kSequenceEnd && kind != kUncounted;
}

// The entities after `last` in the drawing's order.
std::vector<std::array<std::int64_t, 2>> EntitiesAfter(const zds_name last) {
  std::vector<std::array<std::int64_t, 2>> after;
  zds_name current = {last[0], last[1]}, next = {0, 0};
  while (zcdbEntNext(current, next) == RTNORM) {
    after.push_back({next[0], next[1]});
    current[0] = next[0];
    current[1] = next[1];
  }
  return after;
}

// The host explodes the entity; its parts are drawn and erased. A refused explode, or a part
// that could not be drawn, leaves the entity as it was (result 2), so that nothing of the user's
// drawing is lost for a burn that did not happen.
int Explode(const zds_name entity, const TransformChain* chain, int imageMode, int inheritedColor,
            const std::wstring& inheritedLinetype) {
  // Both exchanges give back the former value, which is handed in again at the end. Between here
  // and there the function must not return early, or the user's settings would stay changed.
  const int echo = ExchangeSysVar(0);
  const int highlight = ExchangeRasterizeSysVar(0);
  zds_name last = {0, 0};
  // The last entity has to be noted before the explode, since the parts are recognized as whatever
  // follows it in the drawing's order.
  const bool hadLast = zcdbEntLast(last) == RTNORM;
  resbuf* command = zcutBuildList(RTSTR, L"_EXPLODE", RTENAME, entity, RTSTR, L"", 0);
  const int status = command ? zcedCommandS(command) : RTERROR;
  zcutRelRb(command);
  // The command's status alone is not enough: the host must also have erased the entity, which
  // shows that it really was replaced by parts.
  const bool exploded = status == RTNORM && IsErased(entity);
  std::vector<std::array<std::int64_t, 2>> parts;
  // The names are gathered before any part is drawn. Drawing a part can explode it in turn and
  // append further entities, which that inner call draws and erases itself; a live walk would meet
  // them again.
  if (hadLast) parts = EntitiesAfter(last);
  int result = exploded ? kWalkExploded : kWalkFailed;
  for (const auto& part : parts) {
    zds_name name = {part[0], part[1]};
    // After the first failure the remaining parts are no longer drawn, but the loop goes on so
    // that each is still erased. The chain is passed on only inside a block; at depth 0 the parts
    // already lie in the drawing's own coordinates.
    if (exploded && result != kWalkFailed &&
        DrawEntityToRaster(name, WalkState.depth > 0 ? chain : nullptr, imageMode, inheritedColor,
                           inheritedLinetype, 0) == kWalkFailed)
      result = kWalkFailed;
    // A part that was itself exploded is already erased here. SetErased reads the state first, so
    // it does not toggle such a part back into the drawing.
    SetErased(name, true);
  }
  if (result == kWalkFailed) SetErased(entity, false);
  ExchangeSysVar(echo);
  ExchangeRasterizeSysVar(highlight);
  return result;
}

// The widest pen any entity of the walk can draw with, in pixels.
double WidestPenPixels() {
  const ImageRecord& record = *CurrentImageRecord;
  // Modes 0 and 1 are both measured, so the width holds for either. DrawBlockReference uses it as
  // a margin, to keep a cell whose geometry lies just outside the image while its stroke reaches
  // in.
  int widest = std::max({record.penWidthPixels, LineWidthPixels(0), LineWidthPixels(1)});
  for (const PenTableEntry& entry : record.penTable)
    widest = std::max({widest, PenWidthForColor(entry.pen, 0), PenWidthForColor(entry.pen, 1)});
  return widest;
}

// The members of a block from its first one to its end.
std::int64_t BlockMemberCount(const zds_name first) {
  std::int64_t count = 0;
  zds_name member = {first[0], first[1]};
  // The block end leaves the loop before the increment and is not counted: a line, a circle and
  // the block end give 2. Running out of entities also ends the loop, after the last member has
  // been counted.
  for (bool more = true; more; ++count) {
    EntityList list(zcdbEntGet(member));
    if (EntityKindOf(list.text(0)) == kBlockEnd) break;
    zds_name next = {0, 0};
    more = zcdbEntNext(member, next) == RTNORM;
    member[0] = next[0];
    member[1] = next[1];
  }
  return count;
}

// Whether the cells of one more array may be drawn under the current top-level entity: what
// they would draw counts against kMaxCellDraws; beyond it the array is refused with a message.
bool AllowCellDraws(std::int64_t cells, std::int64_t members, const std::wstring& blockName) {
  // An empty block counts as one member, so a huge array of nothing still uses up the allowance.
  // As an example, 1000 cells of 4 members are 4000 draws.
  const std::int64_t draws = SaturatingProduct(cells, std::max<std::int64_t>(members, 1));
  // Written as a subtraction because draws may be the saturated maximum, and adding cellDraws to
  // it would overflow. cellDraws never passes kMaxCellDraws, since it grows only after this test,
  // so the right side is not negative.
  if (draws <= kMaxCellDraws - WalkState.cellDraws) {
    WalkState.cellDraws += draws;
    return true;
  }
  zcutPrintf(L"\nThe array of block %ls puts %lld cells on the image: too many to draw (at most %lld block "
             L"members in all).\n",
             blockName.c_str(), static_cast<long long>(cells), static_cast<long long>(kMaxCellDraws));
  WalkState.limitReported = true;
  ++WalkState.limitRefusals;
  return false;
}

// A reference nested deeper than any drawing nests its blocks: said once a command.
void ReportNestingLimit(const std::wstring& blockName) {
  // Each refusal is counted, also when its message is held back because one has been shown
  // already.
  ++WalkState.limitRefusals;
  if (WalkState.limitReported) return;
  zcutPrintf(L"\nBlock %ls is nested more than %d deep (does a block contain itself?): it is not drawn.\n",
             blockName.c_str(), kMaxBlockNesting);
  WalkState.limitReported = true;
}

int DrawBlockReference(const zds_name entity, const EntityList& list, const TransformChain* chain,
                       int imageMode, const Settled& settled) {
  const std::wstring blockName = list.text(2);
  const std::wstring blockLinetype = list.text(6);
  const int ownColor = list.integer(62, 0);
  const int blockColor = ownColor != 0 ? ownColor : settled.color;
  // A reference met at depth 0 starts afresh: an earlier one that hit the nesting limit must not
  // stop this one, and the cell allowance is per top-level reference. Nested references share what
  // their outermost one has left.
  if (WalkState.depth == 0) {
    WalkState.nestingExceeded = false;
    WalkState.cellDraws = 0;
  }
  int attributesFailed = 0;
  // Attributes lie where they are shown; the sequence end closes them.
  if (list.integer(66, 0) == 1) {
    zds_name current = {entity[0], entity[1]}, next = {0, 0};
    // The walk ends at the first entity that is not an attribute, be it the sequence end or one
    // that cannot be read.
    while (zcdbEntNext(current, next) == RTNORM) {
      EntityList attribute(zcdbEntGet(next));
      if (EntityKindOf(attribute.text(0)) != kAttribute) break;
      // A multi-line attribute holds its lines in an embedded multi-line text. Attributes count
      // nothing on the progress meter, also when that text is walked as a temporary MTEXT.
      const std::int64_t remaining = WalkState.remaining;
      const int answer = attribute.find(101)
                             ? RasterizeMultiLineAttribute(next, chain, settled.penWidth)
                             : DrawTextEntity(WalkState.depth, kAttribute, attribute.get(), chain, settled.penWidth,
                                              settled.penTableMode, blockColor, imageMode);
      WalkState.remaining = remaining;
      // A failed attribute stops neither the other attributes nor the block's contents; it is
      // remembered and turns the final answer into a failure.
      if (answer == kWalkFailed) attributesFailed = 1;
      current[0] = next[0];
      current[1] = next[1];
    }
  }
  double base[2] = {0, 0};
  zds_name first = {0, 0};
  // A missing block has been reported by FindBlock and counts as drawn, so it does not fail the
  // enclosing block.
  if (!FindBlock(blockName, base, first, true)) return attributesFailed ? kWalkFailed : kWalkDrawn;
  if (WalkState.depth >= kMaxBlockNesting) {
    // A block that contains itself: nothing more of the enclosing contents is walked.
    ReportNestingLimit(blockName);
    WalkState.nestingExceeded = true;
    return kWalkFailed;
  }
  int failed = 0;
  const double insertion[2] = {list.find(10) ? list.find(10)->resval.rpoint[0] : 0,
                               list.find(10) ? list.find(10)->resval.rpoint[1] : 0};
  const double rotation = list.real(50, 0);
  const double columnSpacing = list.real(44, 0), rowSpacing = list.real(45, 0);
  const int columns = ArrayCells(list.integer(70, 1), columnSpacing);
  const int rows = ArrayCells(list.integer(71, 1), rowSpacing);
  // One node serves the whole array: only its translation changes from cell to cell. It lives on
  // this stack frame and links to the enclosing chain, so it is valid only during the calls made
  // below.
  TransformChain node{list.real(41, 1), list.real(42, 1), rotation, insertion[0], insertion[1], base[0], base[1], chain};
  double c = 1, s = 0;
  ArrayStepTurn(rotation, c, s);
  // Of an array only the cells that can reach the image are walked: a few bytes may declare a
  // billion cells. A single cell is simply walked.
  const bool array = columns * rows > 1;
  // The steps from cell to cell turn with the reference: columns run along its rotated x axis and
  // rows along its rotated y axis.
  const double columnStep[2] = {columnSpacing * c, columnSpacing * s};
  const double rowStep[2] = {-rowSpacing * s, rowSpacing * c};
  const ArrayCellWindow window(array ? MeasureBlock(blockName, blockLinetype) : BlockBound{false}, node,
                               columnStep, rowStep, columns, rows, WidestPenPixels() + 2.0);
  // The members are counted for arrays alone, thanks to the short circuit. The refusal has to
  // return before depth is raised, or the raise would never be undone.
  if (array && !AllowCellDraws(window.count(), BlockMemberCount(first), blockName)) return kWalkFailed;
  ++WalkState.depth;
  // Cells run from the highest row and column down, so cell 0, 0 comes last. A failed cell ends
  // the array, yet the members that follow a failed one in the same cell are still walked, unless
  // the nesting limit was hit.
  for (int row = rows - 1; row >= 0 && !failed; --row) {
    int firstColumn = 0, lastColumn = 0;
    if (!window.columns(row, firstColumn, lastColumn)) continue;
    for (int column = lastColumn; column >= firstColumn && !failed; --column) {
      const double dx = column * columnSpacing, dy = row * rowSpacing;
      // With a quarter turn (c 0, s 1), insertion 100, 50, column spacing 10 and row spacing 5,
      // the cell at column 2, row 1 has dx 20 and dy 5. It lands at x = 100 - 5 = 95 and y = 50 +
      // 20 = 70.
      node.translateX = insertion[0] + dx * c - dy * s;
      node.translateY = insertion[1] + dx * s + dy * c;
      int cellFailed = 0;
      zds_name member = {first[0], first[1]};
      for (bool more = !WalkState.nestingExceeded; more; more = more && !WalkState.nestingExceeded) {
        int result = kWalkDrawn;
        switch (ClassifyBlockEntity(member)) {
          case 0:
            result = DrawEntityToRaster(member, &node, imageMode, blockColor, blockLinetype, 1);
            break;
          case 5: {
            zds_name copy = {0, 0};
            // The copy becomes the drawing's last entity, which is how its name is obtained.
            // Nothing may be added to the drawing between the two calls. The walk itself goes on
            // from member, not from the copy.
            if (CopyEntityWithXData(member) != 1 || zcdbEntLast(copy) != RTNORM) {
              result = kWalkFailed;
              break;
            }
            result = DrawEntityToRaster(copy, &node, imageMode, blockColor, blockLinetype, 0);
            // The copy never outlives its drawing, whatever its own walk did with it.
            SetErased(copy, true);
            break;
          }
          case 2: result = kWalkFailed; break;
          default: break;
        }
        // Tested before the step to the next entity, so that the loop does not run past the end of
        // this block.
        if (result == kWalkBlockEnd) break;
        if (result == kWalkFailed) cellFailed = 1;
        zds_name next = {0, 0};
        more = zcdbEntNext(member, next) == RTNORM;
        member[0] = next[0];
        member[1] = next[1];
      }
      if (cellFailed) failed = 1;
    }
  }
  --WalkState.depth;
  return failed || attributesFailed ? kWalkFailed : kWalkDrawn;
}

// The entity's colour, layer and pen width as step by step the walk settles them.
Settled SettleEntity(const EntityList& list, int imageMode, int inheritedColor) {
  const ImageRecord& record = *CurrentImageRecord;
  // The pen table takes part only when the flag of the current mode is set. Otherwise the colour
  // stays 0 and the layer is read for its line type alone.
  Settled settled{record.penWidthPixels, 0, 0, L""};
  settled.penTableMode = imageMode ? record.lineWidthIsDefault : record.secondWidthIsDefault;
  const bool penTable = settled.penTableMode != 0;
  int entityColor = 0, layerColor = 0;
  bool layerSeen = false, colorSeen = false;
  const resbuf* rb = list.find(0);
  // Starts behind the kind group and stops once the layer, and with a pen table the colour too,
  // has been seen. An entity without a colour group is read to the end of its list.
  for (rb = rb ? rb->rbnext : nullptr; rb && !(layerSeen && (!penTable || colorSeen)); rb = rb->rbnext) {
    if (rb->restype == 62 && penTable) {
      // Colour 0 means by block and takes the enclosing reference's colour: 0 with an inherited 3
      // gives 3. If that is 0 as well, the layer's colour applies further down.
      entityColor = rb->resval.rint == 0 ? inheritedColor : rb->resval.rint;
      colorSeen = true;
    } else if (rb->restype == 8 && rb->resval.rstring) {
      layerSeen = true;
      resbuf* layer = zcdbTblSearch(PromptText(prompt::kLayerTable), rb->resval.rstring, 0);
      for (const resbuf* l = layer; l; l = l->rbnext) {
        // The colour of a layer that is switched off is stored negative, so -5 is taken as 5.
        if (l->restype == 62 && penTable) layerColor = std::abs(int(l->resval.rint));
        if (l->restype == 6 && l->resval.rstring) settled.layerLinetype = l->resval.rstring;
      }
      zcutRelRb(layer);
    }
  }
  settled.color = penTable ? (entityColor != 0 ? entityColor : layerColor) : 0;
  bool matched = false;
  for (const PenTableEntry& entry : record.penTable) {
    if (entry.pen != settled.color) continue;
    matched = true;
    if (penTable) settled.penWidth = PenWidthForColor(settled.color, imageMode);
    break;
  }
  // A colour without an entry in the pen table draws with the line width of the mode.
  if (!matched) settled.penWidth = LineWidthPixels(imageMode);
  return settled;
}

// Counts the block's contents into `count`; 2 when it fails.
int CountBlock(const std::wstring& name, bool newLine, std::int64_t& count, bool& found);

// Answers 0 to go on, 1 at a block end and 2 on a failure. On 1 and 2 count is left as it was,
// since the contents of a block are summed apart and added only on success.
int CountInto(const zds_name entity, std::int64_t& count) {
  EntityList list(zcdbEntGet(entity));
  const int kind = EntityKindOf(list.text(0));
  if (!list.get() || list.text(0).empty()) {
    count = SaturatingSum(count, 1);  // an entity that cannot be read counts as one
    return 0;
  }
  switch (kind) {
    case kBlockEnd: return 1;
    case kAttribute:
    case kSequenceEnd:
    case kRay:
    case kConstructionLine: return 0;
    case kBlockReference: {
      // The sum starts at zero for this reference, so the array multiplies its own contents and
      // not what was counted before. A block of 7 in 3 columns and 2 rows adds 42.
      std::int64_t inside = 0;
      bool found = false;
      if (CountBlock(list.text(2), true, inside, found) == 2) return 2;
      const int columns = ArrayCells(list.integer(70, 1), list.real(44, 0));
      const int rows = ArrayCells(list.integer(71, 1), list.real(45, 0));
      count = SaturatingSum(count, SaturatingProduct(SaturatingProduct(inside, columns), rows));
      return 0;
    }
    case kDimension: {
      const std::wstring block = list.text(2);
      if (block.empty()) return 0;
      std::int64_t inside = 0;
      bool found = false;
      if (CountBlock(block, false, inside, found) == 2) return 2;
      // The dimension counts as one besides the contents of its block; without that block it adds
      // nothing.
      if (found) count = SaturatingSum(count, SaturatingSum(inside, 1));
      return 0;
    }
    default:
      if (kind >= 0) count = SaturatingSum(count, 1);
      return 0;
  }
}

int CountBlock(const std::wstring& name, bool newLine, std::int64_t& count, bool& found) {
  double base[2] = {0, 0};
  zds_name member = {0, 0};
  found = FindBlock(name, base, member, newLine);
  if (!found) return 0;
  // The same limit as in drawing. It is what ends the recursion when a block contains itself.
  if (WalkState.depth >= kMaxBlockNesting) {
    ReportNestingLimit(name);
    return 2;
  }
  ++WalkState.depth;
  int result = 0;
  for (bool more = true; more;) {
    const int answer = CountInto(member, count);
    if (answer == 1) break;
    if (answer == 2) {
      result = 2;
      break;
    }
    zds_name next = {0, 0};
    more = zcdbEntNext(member, next) == RTNORM;
    member[0] = next[0];
    member[1] = next[1];
  }
  --WalkState.depth;
  return result;
}

}  // namespace

// An overflow gives the largest value, whatever the signs, so this suits counts of zero and above.
// The saturated result then fails a comparison with a limit instead of wrapping to a small number
// that passes.
std::int64_t SaturatingProduct(std::int64_t a, std::int64_t b) {
  std::int64_t product = 0;
  if (__builtin_mul_overflow(a, b, &product)) return std::numeric_limits<std::int64_t>::max();
  return product;
}

std::int64_t SaturatingSum(std::int64_t a, std::int64_t b) {
  std::int64_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) return std::numeric_limits<std::int64_t>::max();
  return sum;
}

int EntityKindOf(const std::wstring& type) {
  if (type.empty()) return -1;
  return KeywordValue(EntityTypeKeywords, type.c_str());
}

int DrawEntityToRaster(const zds_name entity, const TransformChain* chain, int imageMode,
                       int inheritedColor, const std::wstring& inheritedLinetype, int topLevel) {
  EntityList list(zcdbEntGet(entity));
  if (!list.get() || !list.find(0)) return kWalkFailed;
  const std::wstring type = list.text(0);
  const Settled settled = SettleEntity(list, imageMode, inheritedColor);
  if (type == PromptText(prompt::kImageEntity) || type == PromptText(prompt::kViewportEntity))
    return kWalkSkipped;
  const int kind = EntityKindOf(type);
  // A vertex without a kind of its own passes as drawn; any other type the keyword table does not
  // know is a failure.
  if (kind < 0) return type == PromptText(prompt::kVertexEntity) ? kWalkDrawn : kWalkFailed;
  const int result =
      Dispatch(kind, entity, list, chain, imageMode, inheritedColor, inheritedLinetype, settled);
  // A failed entity leaves the meter where it is. A kind skipped by its handler, such as a solid
  // hatch, still counts down.
  if (result == kWalkFailed) return result;
  if (CountsDown(kind, topLevel)) --WalkState.remaining;
  ShowProgress(entity);
  return result;
}

int CountRasterizeEntities(const zds_name entity) {
  std::int64_t count = 0;
  const int result = CountInto(entity, count);
  // A failed count adds 0 here, because CountInto leaves count untouched when it answers 2.
  WalkState.total = SaturatingSum(WalkState.total, count);
  return result;
}

int ClassifyBlockEntity(const zds_name entity) {
  EntityList list(zcdbEntGet(entity));
  if (!list.get() || !list.find(0)) return 2;
  // Answer 5 marks kinds that must not be walked on the block's own member. An explode, for one,
  // erases its entity and looks for parts at the end of the drawing, which would damage the
  // definition. The default also takes in the block end and unknown kinds; DrawEntityToRaster
  // sorts those out.
  switch (EntityKindOf(list.text(0))) {
    case kText:
    case kDimension:
    case kMultilineText:
    case 16:
    case 18:
    case 25: case 26: case 27: case 28:
    case 30: case 31: case 32: return 5;
    case kHatch: return list.integer(70, 0) != 0 ? 4 : 5;
    case kUncounted: return 4;
    default: return 0;
  }
}

int CopyEntityWithXData(const zds_name entity) {
  resbuf* applications = zcutBuildList(RTSTR, L"*", 0);
  resbuf* list = applications ? zcdbEntGetX(entity, applications) : nullptr;
  zcutRelRb(applications);
  if (!list) return 0;
  const int made = zcdbEntMake(list) == RTNORM ? 1 : 0;
  zcutRelRb(list);
  return made;
}

int RasterizeObjectId(ZcDbObjectId id, int bracket) {
  zds_name entity = {0, 0};
  if (Zcad::ErrorStatus status = zcdbGetZdsName(entity, id); status != Zcad::eOk) {
    zcutPrintf(L"\nError invalid objectId: %s", zcadErrorStatusText(status));
    return 0;
  }
  // The entity is kept whatever its kind: an exploded one comes back, its caller decides.
  const bool wasErased = IsErased(entity);
  if (const int began = bracket ? ReditBeginRasterize() : 0; began != 0) {
    ReportEditError(began);
    return 0;
  }
  // Once the bracket has begun, its end is sent whatever the drawing answered. The erased state is
  // put back after that, so an entity that was erased before the call ends up erased again.
  const int result = DrawEntityToRaster(entity, nullptr, 1, 0, L"", 1);
  const int ended = bracket ? ReditEndRasterize() : 0;
  SetErased(entity, wasErased);
  if (ended != 0) ReportEditError(ended);
  // Skipped and exploded entities also answer 1; a failed walk or a failed end of the bracket
  // gives 0.
  return result == kWalkFailed || ended != 0 ? 0 : 1;
}
