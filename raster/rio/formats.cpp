/*
 * Answers questions about raster formats from constant tables: what an id is called and can do,
 * and which id a keyword or file extension stands for. Both word searches share one lookup that
 * returns 0 for an unknown word, an id for which the info function returns null.
 */
#include "raster/rio/formats.h"

#include <cctype>
#include <cstring>

namespace {

// Index = id; row 0 is unused.
constexpr RioFormatInfo kFormats[kRioLastFormat + 1] = {
    {nullptr, false, false, false},
    {nullptr, true, true, false},
    {nullptr, false, false, false},
    {"JOV Runlength (RNL) L", true, true, true},
    {"JOV CCITT G3 (G3) L", true, true, true},
    {"JOV CCITT G4 (G4) L", true, true, true},
    {"CALS CCITT G4 (CG4) L", true, true, true},
    {"Image Systems Runlength (RLC) L", true, true, false},
    {"HP RasterTransferLanguage (RTL)", false, true, false},
    {"Postscript (PS) L", false, true, false},
    {"Aldus TIFF 5.0 (TIF) L", true, true, true},
    {"JDL Express Plotter (JDL) L", false, true, false},
    {"CalComp CCRF (CRF) L", false, true, false},
    {nullptr, true, true, true},
    {"HP PageControlLanguage (PCL) L", false, true, false},
    {"Optigraphics (OPT) L", true, true, false},
    {"Versatec Block Format (VBF) L", false, true, false},
    {"HP AIMS (AIM) L", true, true, false},
    {"OCE Raster Plotter Format L", true, true, false},
    {"NovaJET RTL subset (NVJ) L", false, true, false},
    {"PC Paintbrush PCX L", true, true, true},
    {"Raster Graphics RLE L", false, true, false},
    {"Uncompressed tiff (TIF) L", true, true, false},
    {"G3 tiff (TIF) L", true, true, false},
    {"Graphtec RLC (RLC) L", true, true, false},
    {nullptr, true, true, true},
    {"Filenet (IMG) L", true, true, true},
    {"Tiled Tiff Version 6.0 (TI6) L", true, true, false},
    {"JDL NEW JDL4000E (JD4) L", false, true, false},
    {"HP GraphicsLanguage (HPG) L", false, true, false},
    {nullptr, true, false, true},
    {nullptr, true, true, true},
    {nullptr, true, true, true},
    {nullptr, true, true, false},
    {nullptr, true, true, true},
    {nullptr, true, false, true},
};

struct WordId {
  const char* word;
  int format;
};

// Several words may share an id, as "tif" and "tiff" do. New words must be in lower case, because
// MatchesWord derives the upper-case form from the table.
constexpr WordId kKeywords[] = {
    {"rnl", 3},   {"g3", 4},      {"g4", 5},     {"cg4", 6},  {"calsg4", 6}, {"cal", 6},
    {"rlc", 7},   {"rtl", 8},     {"ps", 9},     {"tif", 10}, {"tiff", 10},  {"jdl", 11},
    {"crf", 12},  {"ccrf", 12},   {"pcl", 14},   {"opt", 15}, {"opti", 15},  {"vbf", 16},
    {"aims", 17}, {"hpaims", 17}, {"nvj", 19},   {"pcx", 20}, {"rle", 21},   {"nkk", 21},
    {"tiu", 22},  {"tiffu", 22},  {"tiff3", 23}, {"ti3", 23}, {"tiff6", 27}, {"ti6", 27},
    {"jd4", 28},  {"c4", 32},     {"b4", 33},
};

// Kept apart from the keywords because the words differ: id 15 is "ops" here but "opt" or "opti"
// there.
constexpr WordId kExtensions[] = {
    {"rnl", 3},  {"g3", 4},   {"g4", 5},   {"cg4", 6},  {"cal", 6},  {"rlc", 7},  {"rtl", 8},
    {"ps", 9},   {"tif", 10}, {"jdl", 11}, {"crf", 12}, {"pcl", 14}, {"ops", 15}, {"vbf", 16},
    {"aim", 17}, {"nvj", 19}, {"pcx", 20}, {"rle", 21}, {"nkk", 21}, {"tiu", 22}, {"ti3", 23},
    {"ti6", 27}, {"jd4", 28}, {"c4", 32},  {"b4", 33},
};

// The word as it stands in the table, or in upper case.
bool MatchesWord(const char* entry, const char* text) {
  if (std::strcmp(entry, text) == 0) return true;
  // Mixed case fails: "TIF" matches "tif", but "Tif" stops at its second letter. A shorter text
  // stops at its own zero, which differs from the letter expected there.
  for (; *entry != '\0'; ++entry, ++text) {
    if (*text != std::toupper(static_cast<unsigned char>(*entry))) return false;
  }
  // Text left over is no match, so "TIFF" fails on "tif" and goes on to "tiff".
  return *text == '\0';
}

template <std::size_t N>
int Lookup(const WordId (&table)[N], const char* text) {
  if (text == nullptr) return 0;
  for (const WordId& entry : table) {
    if (MatchesWord(entry.word, text)) return entry.format;
  }
  return 0;
}

}  // namespace

// The result points into the constant table and must not be freed. Some valid ids, such as 2 and
// 13, have a null name, so check it before printing.
const RioFormatInfo* rioFormatInfo(int format) {
  if (format < 1 || format > kRioLastFormat) return nullptr;
  return &kFormats[format];
}

int rioFormatForKeyword(const char* word) { return Lookup(kKeywords, word); }

// Expects the extension without its dot; ".tif" yields 0.
int rioFormatForExtension(const char* extension) { return Lookup(kExtensions, extension); }
