// The closed recognition library's configuration dialog (ordinal 1), headless. It shows the
// 512-byte configuration record it is handed and edits it in place as the person does; lists
// it changes are replaced with the allocator and releaser the caller gives it.
//
// Script answers ("@dialog ..."), taken one after another until "ok" or "cancel":
//   font+ PATH            add a font file at the end of the font list
//   font- N               remove font N (from 1)
//   train N|none          mark font N for training, or none
//   save-font yes|no      save the font marked for training
//   orient D...           the orientations in use (whole degrees 0 to 359; "none" for none)
//   min H | max H         the smallest and largest character height (display units, > 0)
//   heights H...          the text heights offered (at most 8, each > 0; "none" for none)
//   space V               the space size (0 < V <= 10)
//   spaces N              the largest number of spaces (0 to 100)
//   align V               the character alignment (0 to 2)
//   threshold N           the recognition threshold (0 to 100)
//   touch yes|no          split touching characters
//   high N | low N        the word similarities (0 to 100)
//   check yes|no          check words against the dictionaries
//   keep-raster yes|no    keep the recognised raster
//   dict+ PATH            add a dictionary at the end of the list
//   dict- N               remove dictionary N (from 1)
//   train-dict N|none     the dictionary that receives corrected words, or none
//   save-words yes|no     save the training dictionary's words
//   similarity PATH|none  the similarity file
//   ambiguous E...        the ambiguous character groups (at most 20 of up to 8 characters;
//                         "none" for none)
//   ok                    accept: answers 1 with the record edited
//   cancel                (also when no answer is left) answers 0, the record as it was given
// An edit the dialog cannot take (a value out of range, a number beyond the list, a path of
// more than 255 characters, an unknown word) is refused and the dialog cancelled.
#pragma once

#include <cstddef>
#include <cstdint>

// Lengths are in the display unit: inches, or millimetres in metric drawings.
struct TextConfigRecord {
  double minHeight;
  double maxHeight;
  double spaceSize;
  std::int32_t maxSpaces;
  std::uint8_t reserved28[4];
  double charAlignment;
  std::int32_t textRecogThreshold;
  std::int32_t touchSplit;
  std::int32_t fontCount;
  std::int32_t saveTrainingFont;    // out
  std::int32_t trainingFont;        // index in fontPaths, -1 for none; in and out
  std::uint8_t reserved60[4];
  wchar_t** fontPaths;              // fontCount texts
  std::int32_t wordHighSimilarity;
  std::int32_t wordLowSimilarity;
  std::int32_t dictionaryCount;     // in and out
  std::uint8_t reserved84[4];
  wchar_t** dictionaries;           // in and out
  wchar_t* similarityFile;          // null or a text
  std::int32_t saveWords;           // out
  std::int32_t trainingDictionary;  // -1 for none; in and out
  std::uint8_t orientations[360];   // byte d is 1 when d degrees is in use
  std::int32_t smallestOrientation;
  std::int32_t ambiguousCount;
  wchar_t (*ambiguous)[9];          // ambiguousCount entries of up to 8 characters
  std::int32_t heightCount;
  std::uint8_t reserved492[4];
  double* heights;                  // heightCount lengths
  std::int32_t wordCheckOff;
  std::int32_t keepRaster;
};
static_assert(offsetof(TextConfigRecord, maxSpaces) == 24);
static_assert(offsetof(TextConfigRecord, charAlignment) == 32);
static_assert(offsetof(TextConfigRecord, fontPaths) == 64);
static_assert(offsetof(TextConfigRecord, wordHighSimilarity) == 72);
static_assert(offsetof(TextConfigRecord, dictionaries) == 88);
static_assert(offsetof(TextConfigRecord, similarityFile) == 96);
static_assert(offsetof(TextConfigRecord, orientations) == 112);
static_assert(offsetof(TextConfigRecord, smallestOrientation) == 472);
static_assert(offsetof(TextConfigRecord, ambiguous) == 480);
static_assert(offsetof(TextConfigRecord, heights) == 496);
static_assert(offsetof(TextConfigRecord, keepRaster) == 508);
static_assert(sizeof(TextConfigRecord) == 512);

// The texts of the dialog's controls by key; null for a key without text.
using TextDialogLookup = const wchar_t* (*)(int key);
using TextDialogAllocate = void* (*)(std::size_t count, std::size_t size);  // zeroed
using TextDialogRelease = void (*)(void* block);

// Answers non-zero when the person accepted.
using Quorb28ConfigDialog = int (*)(TextConfigRecord* record, TextDialogLookup lookup,
                                    TextDialogAllocate allocate, TextDialogRelease release);
// The library's entry of the ordinal; null for one it does not export.
Quorb28ConfigDialog Quorb28Ordinal(int ordinal);
