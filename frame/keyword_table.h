// Keyword tables: texts the user types, configuration keys, entity type names and format names
// mapped to integer codes. Most texts are main prompts, so keywords follow the prompt files'
// language; a few format tables are fixed.
#pragma once

#include <cstdint>

struct KeywordEntry {
  const wchar_t* text;  // null in the terminating entry, and in prompt entries before filling
  std::int32_t value;   // in the terminating entry: the answer for a text that is not found
};

// The value of the first entry whose text equals the given text exactly, else the terminating
// entry's value.
std::int32_t KeywordValue(const KeywordEntry* table, const wchar_t* text);
// The same for an upper-cased copy of the text (a text of 128 characters or more matches none).
std::int32_t KeywordValueNoCase(const KeywordEntry* table, const wchar_t* text);
// The text of the first entry with the value; null when none has it (the walk also stops at an
// entry whose value is -1).
const wchar_t* KeywordText(const KeywordEntry* table, std::int32_t value);

// Upper-cases a narrow text in place: a-z and the accented small letters of code page 850.
char* UpperCaseOemText(char* text);
// One character the same way; values of 256 and above pass unchanged.
int UpperCaseOemChar(int character);

// Looks the text up in the table and answers the code only when it is 7 or 32, else 0.
int PasteModeKeyword(const KeywordEntry* table, const wchar_t* text);

// Points the prompt-filled tables at their main prompt texts; run once the main table is loaded.
void FillKeywordTables();

// Prompt-filled tables.
extern KeywordEntry ColorNameKeywords[];
extern KeywordEntry SelectionModeKeywords[];
extern KeywordEntry EntityTypeKeywords[];
extern KeywordEntry ConfigKeyTable[];
extern KeywordEntry SnapModeKeywords[];
extern KeywordEntry YesNoKeywords[];
extern KeywordEntry SpeckleKeywords[];
extern KeywordEntry FlipKeywords[];
extern KeywordEntry ArrayKeywords[];
extern KeywordEntry CutTargetKeywords[];
extern KeywordEntry PasteSourceKeywords[];
extern KeywordEntry PasteKeywords[];
extern KeywordEntry ConfigKey10Keywords[];
extern KeywordEntry ConfigKey12Keywords[];
extern KeywordEntry PenKeywords[];
extern KeywordEntry RasterizeKeywords[];
extern KeywordEntry ConversionKeywordsA[];
extern KeywordEntry ConversionKeywordsB[];
extern KeywordEntry ConversionKeywordsC[];
extern KeywordEntry ConversionKeywordsD[];
extern KeywordEntry ConversionKeywordsE[];
extern KeywordEntry ConversionKeywordsF[];
extern KeywordEntry ConversionKeywordsG[];

// Fixed tables.
extern const KeywordEntry FormatNameKeywords[];
extern const KeywordEntry FormatExtensionKeywords[];
extern const KeywordEntry PlotFormatKeywords[];
extern const KeywordEntry SheetSizeKeywords[];
extern const KeywordEntry RotationKeywords[];
