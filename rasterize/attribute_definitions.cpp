/*
 * Burns attribute definitions and multi-line attributes into the raster image by way of temporary
 * multi-line texts. The two entry functions open the entity, decide whether it shows, take a free
 * MTEXT from it and close it again. RasterizeMTextCopy then turns that text into a drawing entity,
 * has PlaceAndRasterizeMText move and burn it, and erases it. Single-line definitions are handed
 * back to the caller through drawAsText.
 */
#include "rasterize/attribute_definitions.h"

#include <memory>
#include <new>
#include <string>

#include "frame/command_output.h"
#include "frame/database_utilities.h"
#include "frame/error_reporter.h"
#include "frame/main_prompts.h"
#include "frame/prompt_tables.h"
#include "platform/host/database/database.h"
#include "platform/host/database/entity_lists.h"
#include "platform/host/database/mtext.h"
#include "platform/host/database/mtext_attribute_definition.h"
#include "platform/host/editor/command_line.h"
#include "raster/rastedit/redit_answers.h"
#include "rasterize/raster_text_object.h"

// On success the object comes back open for read and the caller must close it; on null nothing is
// left open.
ZcDbEntity* OpenEntityOfClassChecked(const std::int64_t* entity, bool (*isOfClass)(const ZcDbEntity*)) {
  ZcDbObjectId id;
  if (Zcad::ErrorStatus status = zcdbGetObjectId(id, entity); status != Zcad::eOk) {
    zcutPrintf(L"%s%s", PromptText(prompt::kEntityHasNoObject), zcadErrorStatusText(status));
    return nullptr;
  }
  ZcDbEntity* object = nullptr;
  if (zcdbOpenObject(object, id, ZcDb::kForRead) != Zcad::eOk) {
    zcutPrintf(L"%s", PromptText(prompt::kObjectCannotBeOpened));
    return nullptr;
  }
  if (isOfClass && !isOfClass(object)) {
    zcutPrintf(L"%s%s\n", PromptText(prompt::kEntityOfOtherKind), object->dxfName());
    object->close();
    return nullptr;
  }
  return object;
}

int RasterizeAttributeDefinition(const std::int64_t* entity, const TransformChain* chain, int pen,
                                 int& drawAsText) {
  drawAsText = 0;
  ZcDbAttributeDefinition* definition = OpenEntityOfClass<ZcDbAttributeDefinition>(entity);
  if (!definition) return 2;
  // Inside a block reference only constant definitions show; invisible ones never do.
  if (definition->isInvisible() || (chain && !definition->isConstant())) {
    definition->close();
    return 0;
  }
  const std::wstring text = definition->textString();
  // An empty default text draws nothing inside a block reference, while outside one the tag is
  // shown in its place.
  if (text.empty() && chain) {
    definition->close();
    return 0;
  }
  const std::wstring tag = text.empty() ? definition->tag() : std::wstring();
  if (text.empty() && tag.empty()) {
    definition->close();
    return 0;
  }
  // Closed before the return, because the walk goes on to draw this entity itself.
  if (!definition->isMTextAttributeDefinition()) {
    definition->close();
    drawAsText = 1;
    return 0;
  }
  ZcDbMText* mtext = nullptr;
  try {
    mtext = definition->getMTextAttributeDefinition();
  } catch (const std::bad_alloc&) {
    // A null text passes through RasterizeMTextCopy as failure 2, so running out of memory needs
    // no path of its own.
    mtext = nullptr;
  }
  definition->close();
  return RasterizeMTextCopy(mtext, text.empty() ? tag.c_str() : nullptr, chain, pen);
}

int RasterizeMultiLineAttribute(const std::int64_t* entity, const TransformChain* chain, int pen) {
  ZcDbGroupEntity* attribute = OpenEntityOfClass<ZcDbGroupEntity>(entity);
  if (!attribute) return 2;
  // Bit 1 of group 70 marks an invisible attribute.
  if ((DxfIntOr(attribute->groups(), 70, 0) & 1) != 0) {
    attribute->close();
    return 0;
  }
  ZcDbMText* mtext = nullptr;
  try {
    mtext = EmbeddedMTextOf(*attribute);
  } catch (const std::bad_alloc&) {
    mtext = nullptr;
  }
  attribute->close();
  return RasterizeMTextCopy(mtext, nullptr, chain, pen);
}

// Owns source from the start and deletes it on each path. The copy belongs to this function until
// it is appended; from then on the drawing holds it and it is erased by id instead of deleted.
int RasterizeMTextCopy(ZcDbMText* source, const wchar_t* contents, const TransformChain* chain, int pen) {
  if (!source) return 2;
  ZcDbMText* copy = new (std::nothrow) ZcDbMText;
  if (!copy) {
    delete source;
    ReportEditError(kReditEngineShutDown);
    return 2;
  }
  // Comes first, so that the settings below override the defaults.
  copy->setDatabaseDefaults(zcdbHostApplicationServices()->workingDatabase());
  copy->setContents(contents ? contents : source->contents().c_str());
  copy->setAttachment(source->attachment());
  if (source->textStyle().isValid()) copy->setTextStyle(source->textStyle());
  copy->setTextHeight(source->textHeight());
  copy->setWidth(source->width());
  copy->setRotation(source->rotation());
  copy->setLineSpacingStyle(source->lineSpacingStyle());
  copy->setLineSpacingFactor(source->lineSpacingFactor());
  copy->setNormal(source->normal());
  copy->setDirection(source->direction());
  copy->setFlowDirection(source->flowDirection());
  copy->setLocation(source->location());
  copy->setColumnType(source->columnType());
  // Heights belong to column numbers, so the count is set before them; a height that cannot be
  // read is skipped.
  if (source->columnType() != ZcDbMText::kNoColumns) {
    copy->setColumnCount(source->columnCount());
    double height = 0;
    for (int i = 0; i < source->columnCount(); ++i)
      if (source->getColumnHeight(i, height) == Zcad::eOk) copy->setColumnHeight(i, height);
  }
  copy->setColumnGutterWidth(source->columnGutterWidth());
  copy->setColumnWidth(source->columnWidth());
  copy->setColumnAutoHeight(source->columnAutoHeight());
  copy->setColumnFlowReversed(source->columnFlowReversed());
  delete source;
  ZcDbObjectId id;
  if (const int status = AppendToModelSpace(id, copy); status != Zcad::eOk) {
    PrintErrorStatus(status, L"Append MText");
    delete copy;
    return 2;
  }
  const int result = PlaceAndRasterizeMText(copy, chain, pen);
  // The copy never stays in the drawing, burnt or not (the walk's explode may have erased it).
  if (!id.isErased()) PrintErrorStatus(EraseObject(id), L"Erase MText");
  return result;
}

// Closes mtext on each path, which RasterizeMTextCopy needs in order to erase it afterwards.
int PlaceAndRasterizeMText(ZcDbMText* mtext, const TransformChain* chain, int pen) {
  if (chain) {
    const Zcad::ErrorStatus opened = mtext->upgradeOpen();
    // Being open for write already is as good as a successful upgrade.
    if (opened != Zcad::eOk && opened != Zcad::eWasOpenForWrite) {
      mtext->close();
      return 2;
    }
    double sx = 1, sy = 1, angle = 0, origin[2] = {0, 0};
    TransformChainFactors(sx, sy, chain);
    const double rotation = TransformChainRotation(angle, chain);
    TransformChainMapPoint(origin, chain);
    ZcGeMatrix3d scale, turn, move;
    if (sx != 1) scale.setToScaling(sx);
    if (rotation != 0) turn.setToRotation(rotation);
    move.setToTranslation({origin[0], origin[1], 0});
    // The rightmost matrix acts first. With scale 2, a quarter turn and the origin mapped to
    // (10,5), the point (1,0) goes to (2,0), (0,2) and then (10,7).
    if (mtext->transformBy(move * turn * scale) != Zcad::eOk) {
      mtext->close();
      return 2;
    }
  }
  // The id is fetched while the text is still open, since the reading below works from the id
  // after the close.
  const ZcDbObjectId id = mtext->objectId();
  mtext->close();
  CJtext text;
  if (!text.readTextEntity(id)) return 2;
  text.m_wrapRasterize = 0;
  text.m_pen = pen;
  // Here 1 means success, which becomes the walk's 0.
  if (text.rasterize() == 1) return 0;
  zcutPrintf(L"\n");
  return 2;
}
