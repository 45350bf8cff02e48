// The recognition settings kept between commands: the trained-character font files with what is
// to be done with each, the text orientations, the ambiguous character groups and the word
// dictionaries. Nodes, arrays and names live on the C heap (the configuration dialog may
// replace arrays and names with its own allocations). One thread, not re-entrant.
#pragma once

#include <cstdint>
#include <cwchar>
#include <string>

inline constexpr int kTextFontPathMax = 255;

// What is to be done with a font file, and why it could not be opened.
enum TextFontFlag : std::int16_t {
  kFontToOpen = 1,
  kFontToClose = 2,
  kFontTraining = 4,
  kFontToSave = 8,
  kFontUnreadable = 16,    // cannot be opened or is not a font file
  kFontRecordShort = 32,   // a record is cut short
  kFontHeaderBad = 64,     // the header is cut short or wrong
};
inline constexpr std::int16_t kFontOpenErrors = kFontUnreadable | kFontRecordShort | kFontHeaderBad;

struct TextFileNode {
  wchar_t path[kTextFontPathMax + 1];
  std::int16_t flags;
  std::int32_t fileID;  // the engine's number of the open font set, -1 when closed
  TextFileNode* next;
};

struct TextOrientNode {
  std::int16_t orientation;  // degrees
  TextOrientNode* next;
};

// The ambiguous tables: 21 entries of 10 characters, of which the first 20 are used and the
// first 8 characters of each hold the group.
inline constexpr int kAmbiguousEntries = 21;
inline constexpr int kAmbiguousUsed = 20;
inline constexpr int kAmbiguousWidth = 10;
inline constexpr int kAmbiguousChars = 8;
using WideAmbiguousTable = wchar_t**;
using NarrowAmbiguousTable = char**;

struct TextRecognitionLists {
  TextFileNode* fonts = nullptr;
  // Filled by the configuration file; replaces `fonts` at the first configuration dialog.
  TextFileNode* configFonts = nullptr;
  bool firstDialog = true;
  TextOrientNode* orientations = nullptr;
  WideAmbiguousTable wideAmbiguous = nullptr;      // edited by the configuration
  NarrowAmbiguousTable narrowAmbiguous = nullptr;  // handed to the engine
  wchar_t** dictionaryNames = nullptr;
  int dictionaryCount = 0;
  int deleteRaster = 0;  // the conversion's delete-raster switch
};
// The process's lists.
TextRecognitionLists& TextLists();

// A C-heap copy of the text (an empty one for null); null when memory is short.
wchar_t* CopyToCHeap(const wchar_t* text);

// Makes both ambiguous tables, each only once, every entry cleared. 1 when both exist; 0 when
// memory ran short (what was made of the failing table is freed).
int EnsureAmbiguousTables();
// The narrow table for the engine: its first 20 entries cleared and refilled from the wide
// table (at most 8 characters each, in the ANSI code page). Null when the tables do not exist.
char** RefillNarrowAmbiguous();

// A new node for the path with the flags and no file number; null when the path is longer than
// kTextFontPathMax characters or memory is short.
TextFileNode* NewFileNode(const wchar_t* path, std::int16_t flags);
// Appends the node at the end; nothing for no node.
void AppendFileNode(TextFileNode** list, TextFileNode* node);
// The first node whose path equals the path; null for an empty list or path.
TextFileNode* FindFileNode(TextFileNode* list, const wchar_t* path);
void FreeFileList(TextFileNode** list);

// Appends the node unless the list holds its value already (the node is then freed).
void AddOrientation(TextOrientNode** list, TextOrientNode* node);
// Appends a new node of the value unless present; 0 when memory is short, else 1.
int AddOrientationValue(TextOrientNode** list, std::int16_t degrees);
void FreeOrientList(TextOrientNode** list);
// A C-heap array of the values in list order (one element more allocated than used); for an
// empty list one element 0 and count 1. 27 when memory is short, else 0. Free with std::free.
int MakeOrientationArray(const TextOrientNode* list, std::int16_t** array, int* count);

// 1 when the file exists or could be created empty, else 0.
int EnsureFileExists(const wchar_t* path);

// Warns about every node whose file could not be opened (dialog prompt 33 for an unreadable
// file, 34 for a damaged one), then removes and frees every node to be closed or in error.
void PruneFontList(TextFileNode** list);

// Asks whether to save the font marked for training (dialog prompt 35 with its path), node by
// node: Yes marks it to be saved and answers 1. When no font was chosen and a training dictionary
// is pending, asks the same with its name: No empties the name, Cancel keeps it. Answers 0.
int AskToSaveTraining(TextFileNode* list, std::wstring& pendingDictionary);
