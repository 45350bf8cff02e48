// Choosing one image entity of the drawing by kind: the only candidate, a row of the closed
// colour library's image list, or a pick in the drawing.
#pragma once

#include <optional>
#include <string>

#include "image/object_class.h"
#include "platform/host/database/object_id.h"

struct ImageListChoiceParams;
class CompanionListView;

class CIsmSelectObject {
 public:
  enum Mode { kBitonal = 1, kOther = 2, kEither = 3, kEmbedded = 4 };

  CIsmSelectObject()
      : bitonalEntities(0, 8), otherEntities(0, 8), embeddedEntities(0, 8),
        embeddedDefinitions(0, 8) {}
  virtual ~CIsmSelectObject() = default;

  int mode = kBitonal;
  int loadedOnly = 1;
  int definitionFilter = 3;
  int spareFilter = 3;
  int offerList = 1;
  int takeAll = 0;
  int bitonalCount = 0, otherCount = 0, embeddedCount = 0;
  int spare = 0;
  ZcDbObjectId chosen;
  // One entity per contributing definition (the last usable one found).
  ZcDbObjectIdArray bitonalEntities, otherEntities, embeddedEntities;
  ZcDbObjectIdArray embeddedDefinitions;
};

// Counts the usable entities of the drawing by kind; 1 when there is any.
int IsmGatherImageCandidates(CIsmSelectObject& select);
// Chooses an entity of the mode's kind into select.chosen; 1 when chosen (or, with take-all,
// when several could be); 0 when there is none or the user cancelled.
int IsmSelectImage(CIsmSelectObject& select);
// The chosen entity's definition; null when nothing is chosen or it cannot be read.
ZcDbObjectId IsmSelectedImageDef(const CIsmSelectObject& select);
// Offers the drawing's images of the kind in the colour library's list. 0 when the user
// cancelled; 1 otherwise, with the chosen entity in `entity` (left as it was when no row was
// taken).
int IsmChooseFromList(ZcDbObjectId& entity, int kind, int allEntities);
// The list's filler, handed to the colour library: one row per definition (or per usable
// entity) of the kind; 1 when the list was filled.
int IsmFillImageList(ImageListChoiceParams* params, CompanionListView* list);
// Rows for one definition's usable entities from row `first` on; the number of rows added.
int IsmAddImageListRows(CompanionListView* list, ZcDbObjectId definition, const wchar_t* key,
                        int allEntities, int first, int bitonalPrompt);

// The pre-selected image, else a pick (of the class, when one is given); 1 picked, 0 cancelled.
int PickEntityOfClass(ZcDbObjectId& entity, const wchar_t* prompt, ObjectClassTest isOfClass);
// The pre-selected image, else a pick of an image of the kind (1 bitonal, 0 other).
int PickImageEntityOfKind(ZcDbObjectId& entity, const wchar_t* prompt, int kind);

// The part of a path after its last backslash, else after its last slash.
std::optional<std::wstring> FileNamePart(const wchar_t* path);
