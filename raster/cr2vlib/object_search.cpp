/*
 * Sorts the objects of a grabbed list by size in two passes, working on the list in place. The
 * first pass frees what counts as noise, and the second takes the remaining small objects out and
 * hands them to a second list or frees them. The result points at the caller's own list as main,
 * so that list must not be freed separately while the result is in use.
 */
#include "raster/cr2vlib/object_search.h"

#include "raster/cr2vlib/error_log.h"
#include "raster/picture/ogmm.h"

namespace {

constexpr const char* kSource = "cr2vlib\\source\\vrobjsch";
constexpr const char* kNoMemory = "vrobjsch - Insufficient memory";
constexpr std::int32_t kFewestPixels = 4;

// Clearing the links matters: Append does not set next, so the new tail would otherwise still
// point into the old list.
void TakeOut(VrGrabList* list, VrGrabObject* object) {
  if (object->previous)
    object->previous->next = object->next;
  else
    list->first_object = object->next;
  if (object->next) object->next->previous = object->previous;
  object->previous = object->next = nullptr;
  --list->object_count;
}

// Appends at the end of a list whose last object the caller keeps.
void Append(VrGrabObject** head, VrGrabObject** tail, VrGrabObject* object) {
  object->previous = *tail;
  if (*tail)
    (*tail)->next = object;
  else
    *head = object;
  *tail = object;
}

// Spans are one less than the extent in pixels. With span 6 and minimum 3, an object passes when
// it is 3 to 6 pixels both wide and high; a long thin line fails.
bool WithinSpan(const VrGrabObject* object, std::int32_t span, std::int32_t minimum) {
  std::int32_t spanX = object->last_column - object->first_column;
  std::int32_t spanY = object->last_row - object->first_row;
  return spanX < span && spanY < span && spanX + 1 >= minimum && spanY + 1 >= minimum;
}

bool Dropped(const VrGrabObject* object, const vrRecogParam* param) {
  if (object->pixel_count < kFewestPixels) return true;
  if (WithinSpan(object, param->noiseSpan, param->minObjectSpan)) return true;
  return param->smallListMode == 0 && WithinSpan(object, param->smallSpan, param->smallMinSpan);
}

}  // namespace

VrObjectSearchResult* VrObjectSearch(VrGrabList* list, const vrRecogParam* param) {
  auto* result =
      static_cast<VrObjectSearchResult*>(JOV_callocOGMMBlock(1, sizeof(VrObjectSearchResult)));
  // Both allocations come before any change to the list, so on failure the caller still has it
  // whole.
  if (!result) {
    Err_Log(kSource, 62, kErrFatal, kErrCodeNoMemory, kNoMemory, nullptr, 0);
    return nullptr;
  }
  auto* small = static_cast<VrGrabList*>(JOV_callocOGMMBlock(1, sizeof(VrGrabList)));
  if (!small) {
    Err_Log(kSource, 67, kErrFatal, kErrCodeNoMemory, kNoMemory, nullptr, 0);
    JOV_freeOGMMBlock(result);
    return nullptr;
  }
  result->first_column = static_cast<std::int16_t>(list->first_column);
  result->last_column = static_cast<std::int16_t>(list->last_column);
  result->first_row = static_cast<std::int16_t>(list->first_row);
  result->last_row = static_cast<std::int16_t>(list->last_row);
  result->resolution = list->resolution;
  result->main = list;
  result->small = small;
  small->first_column = list->first_column;
  small->last_column = list->last_column;
  small->first_row = list->first_row;
  small->last_row = list->last_row;
  small->resolution = list->resolution;

  for (VrGrabObject* object = list->first_object; object;) {
    // Read before TakeOut clears the link and the object may be freed.
    VrGrabObject* next = object->next;
    if (Dropped(object, param)) {
      TakeOut(list, object);
      VrFreeGrabObject(object);
    }
    object = next;
  }
  VrGrabObject* smallTail = nullptr;
  VrGrabObject* rawTail = nullptr;
  for (VrGrabObject* object = list->first_object; object;) {
    VrGrabObject* next = object->next;
    std::int32_t spanX = object->last_column - object->first_column;
    std::int32_t spanY = object->last_row - object->first_row;
    // No minimum applies here, unlike in the first pass.
    if (spanX < param->smallSpan && spanY < param->smallSpan) {
      TakeOut(list, object);
      // Raw objects are counted too, so the count can be above zero while first_object is null.
      ++small->object_count;
      if (param->smallListMode == 1)
        Append(&small->first_object, &smallTail, object);
      else if (param->smallListMode == 2)
        Append(&small->raw_objects, &rawTail, object);
      else
        VrFreeGrabObject(object);
    }
    object = next;
  }
  return result;
}
