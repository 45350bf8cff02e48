/*
 * Keeps the open font sets in one linked list and numbers them for the callers. A set enters the
 * list through icrOpen, may be marked by icrTrain, then receives new patterns or has its patterns
 * reviewed, and leaves through icrClose, which frees it with its patterns. During a review the
 * current pattern is shared through a file-level pointer, because the drawing callback has no
 * parameter for it.
 */
#include "raster/textrec/icr_font_sets.h"

#include <algorithm>
#include <cstring>

#include "raster/rastedit/redit_answers.h"
#include "raster/textrec/icr_font_file.h"
#include "raster/textrec/textrec_memory.h"

namespace {

IcrFontSet* fontSets = nullptr;
int highestFileID = 1;
// Set only while the verifier runs; at other times textDrawPattern draws nothing.
const IcrPattern* patternUnderReview = nullptr;

constexpr int kLastFileID = 2147483645;

bool InUse(int id) {
  for (const IcrFontSet* s = fontSets; s != nullptr; s = s->next) {
    if (s->fileID == id) return true;
  }
  return false;
}

// Gives the lowest free number: with sets 1 and 3 open the answer is 2, with 1, 2 and 3 open it is
// 4. The count starts over once no set is open, and -1 means the numbers have run out.
int NewFileID() {
  if (fontSets == nullptr) highestFileID = 1;
  for (int id = 1; id <= highestFileID; ++id) {
    if (!InUse(id)) return id;
  }
  if (highestFileID >= kLastFileID) return -1;
  return ++highestFileID;
}

IcrFontSet* FindSet(int fileID) {
  for (IcrFontSet* s = fontSets; s != nullptr; s = s->next) {
    if (s->fileID == fileID) return s;
  }
  return nullptr;
}

void FreePatterns(IcrPattern* list) {
  while (list != nullptr) {
    IcrPattern* next = list->next;
    TextFree(list);
    list = next;
  }
}

void DrawNothing(int, int, TextRunDraw) {}

bool OrientationListed(int orient, int count, const std::int16_t* list) {
  return std::find(list, list + count, orient) != list + count;
}

// The list ends at count or at the first null or empty entry, whichever comes first.
bool IdListed(const char* id, int count, char* const* list) {
  for (int i = 0; i < count && list[i] != nullptr && list[i][0] != '\0'; ++i) {
    if (std::strncmp(id, list[i], kIcrIdSize) == 0) return true;
  }
  return false;
}

// Reviews one set; false when the verifier cancelled.
bool ReviewSet(IcrFontSet& set, int numOrients, const std::int16_t* orientations, int numChars,
               char* const* chars, TextVerifyFunction verify) {
  // Points at the pointer that leads to the current pattern, so the first pattern is removed in
  // the same way as a later one.
  IcrPattern** link = &set.patterns;
  while (*link != nullptr) {
    IcrPattern* p = *link;
    // A filter applies only when its count is positive and its list is given; a pattern that fails
    // either filter is stepped over unchanged.
    const bool skip = (numOrients > 0 && orientations != nullptr &&
                       !OrientationListed(p->orient, numOrients, orientations)) ||
                      (numChars > 0 && chars != nullptr && chars[0] != nullptr &&
                       !IdListed(p->id, numChars, chars));
    if (skip) {
      link = &p->next;
      continue;
    }
    // The verifier edits copies, so a cancel leaves this pattern as it was; patterns accepted or
    // removed earlier stay so.
    char id[kIcrIdSize];
    std::memcpy(id, p->id, kIcrIdSize);
    double size = p->size, orient = p->orient;
    int train = 0;
    patternUnderReview = p;
    const int answer =
        verify(3, id, kIcrIdSize, &size, &orient, 100, DrawNothing, textDrawPattern, &train);
    // Cleared before the pattern may be freed below, so that a later drawing cannot read released
    // memory.
    patternUnderReview = nullptr;
    if (answer == 0) return false;
    if (answer < 0) {
      *link = p->next;
      // link already leads to the successor here, so it must not be advanced.
      TextFree(p);
      continue;
    }
    std::memcpy(p->id, id, kIcrIdSize);
    p->size = std::int16_t(size);
    p->orient = std::int16_t(orient);
    link = &p->next;
  }
  return true;
}

}  // namespace

IcrFontSet* icrFontSets() { return fontSets; }

IcrFontSet* icrTrainingSet() {
  for (IcrFontSet* s = fontSets; s != nullptr; s = s->next) {
    if (s->training != 0) return s;
  }
  return nullptr;
}

bool icrSameId(const char* a, const char* b) { return std::strncmp(a, b, kIcrIdSize) == 0; }

int icrOpen(const char* name, int* fileID, int* numOfChars, int* detail) {
  *fileID = 0;
  *numOfChars = 0;
  *detail = 0;
  auto* set = static_cast<IcrFontSet*>(TextAlloc(1, sizeof(IcrFontSet)));
  if (set == nullptr) return kReditOutOfMemory;
  int count = 0;
  const int answer = icrReadFontFile(name, &set->patterns, &count, detail);
  if (answer != 0) {
    TextFree(set);
    return answer;
  }
  // Numbered before it is linked, since NewFileID looks at the list to find free numbers and to
  // see whether it is empty.
  set->fileID = NewFileID();
  set->next = fontSets;
  fontSets = set;
  *fileID = set->fileID;
  *numOfChars = count;
  return 0;
}

// Switching on marks one set and unmarks the others, so an unknown number with trainOn 1 leaves no
// set marked. Other trainOn values unmark only the named set.
int icrTrain(int fileID, int trainOn) {
  for (IcrFontSet* s = fontSets; s != nullptr; s = s->next) {
    if (trainOn == 1) {
      s->training = s->fileID == fileID ? 1 : 0;
    } else if (s->fileID == fileID) {
      s->training = 0;
    }
  }
  return 1;
}

// An unknown number or a set without patterns answers 0 and leaves the file untouched.
int icrSave(const char* name, int fileID, int* numOfChars) {
  *numOfChars = 0;
  const IcrFontSet* set = FindSet(fileID);
  if (set == nullptr || set->patterns == nullptr) return 0;
  return icrWriteFontFile(name, set->patterns, numOfChars);
}

// Answers 1 when the set was found, unlike icrOpen and icrSave, where 0 means success.
int icrClose(int* fileID) {
  for (IcrFontSet** link = &fontSets; *link != nullptr; link = &(*link)->next) {
    IcrFontSet* set = *link;
    if (set->fileID != *fileID) continue;
    *link = set->next;
    FreePatterns(set->patterns);
    TextFree(set);
    *fileID = -1;
    return 1;
  }
  return 0;
}

void icrAddTrainedPattern(IcrPattern* pattern, const char* id, int size, int orientation) {
  std::memcpy(pattern->id, id, kIcrIdSize);
  pattern->size = std::int16_t(size);
  pattern->orient = std::int16_t(orientation);
  IcrFontSet* set = icrTrainingSet();
  if (set == nullptr) {
    TextFree(pattern);
    return;
  }
  pattern->next = set->patterns;
  set->patterns = pattern;
}

int textTrainFonts(int numOrients, const std::int16_t* orientations, int numChars,
                   char* const* chars, TextVerifyFunction verify) {
  if (verify == nullptr) return 1;
  for (IcrFontSet* s = fontSets; s != nullptr; s = s->next) {
    if (s->training == 0 || s->patterns == nullptr) continue;
    if (!ReviewSet(*s, numOrients, orientations, numChars, chars, verify)) break;
  }
  return 1;
}

void textDrawPattern(int width, int height, TextRunDraw run) {
  if (patternUnderReview == nullptr || run == nullptr) return;
  // A 100 x 100 canvas gives 100 / 20.5 = 4.87, so cells of 4 and a grid starting at 50 - 40 = 10.
  // Cells grow to 5 at most; below 20.5 they are 0 and nothing is drawn.
  const int c = std::min(5, int(std::min(width, height) / 20.5));
  for (int j = 0; j < kIcrSide; ++j) {
    for (int k = 0; k < kIcrSide; ++k) {
      // Only cells the glyph itself painted hold 255; the smoothed greys around them are lower and
      // are left out.
      if (patternUnderReview->cells[j][k] != 255) continue;
      const int x = width / 2 + c * j - 10 * c;
      for (int r = 0; r < c; ++r) run(x, x + c, height / 2 + c * k - 10 * c + r);
    }
  }
}
