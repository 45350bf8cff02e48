// The closed colour library's image choice (ordinal 2): a list of the drawing's images that
// the plug-in fills through its callback, from which the user takes one row.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/companions/companion_dialogs.h"

struct ImageListChoiceParams;
// Fills the list; answers 1 when it did.
using ImageListFillCallback = int (*)(ImageListChoiceParams* params, CompanionListView* list);

struct ImageListChoiceParams {
  ImageListFillCallback fillList;  // +0
  std::int32_t kind;               // +8: 1 bitonal, 2 other, 3 all, 4 embedded
  std::int32_t allEntities;        // +12: 1 one row per image entity, 0 one per definition
  std::uint8_t unused[8];          // +16
  std::intptr_t chosen;            // +24, out: the item data of the row taken
  std::int32_t rowCount;           // +32, written by the filler
  std::int32_t noRowTaken;         // +36, out: 1 when the user closed with OK but took no row
};
static_assert(sizeof(ImageListChoiceParams) == 40);
static_assert(offsetof(ImageListChoiceParams, chosen) == 24);
static_assert(offsetof(ImageListChoiceParams, noRowTaken) == 36);

// Headless, the person's answer is the script's next "dialog" answer: a row number (from 1) or
// a row's item text takes that row, "ok" closes with no row taken, "cancel" (or no answer)
// cancels. The rows offered and the answer are noted in the transcript.
int JovColorChooseImage(void* owner, void* record, const PromptLookups* lookups);
