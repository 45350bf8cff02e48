/*
 * Translates between writer codes, host codec numbers, the configured TIFF compression and file
 * extensions. One table, indexed by writer code, holds the codec and TIFF settings; a second ties
 * extensions to a codec and its plain writer code. The save and close rules map an extension
 * straight to a code, while the file name functions go through the second table and keep a given
 * code that already fits. The functions keep no state.
 */
#include "image/writer_codes.h"

#include <cwchar>
#include <cwctype>
#include <string>

namespace {

struct WriterCodeRow {
  int codec;
  int compression;   // TIFF only
  int organization;  // TIFF only; -1 keeps the codec's
};

// Indexed by writer code 1..23.
constexpr WriterCodeRow kWriterCodes[] = {
    {2, 0, -1},  // 0: resolved from the file before writing; TIFF when it cannot be told
    {2, 0, 2},  {2, 1, 2},  {2, 2, 2},  {2, 3, 2},  {2, 4, 2},  {2, 4, 0},  {2, 4, 1},
    {2, 5, -1}, {2, 6, -1}, {2, 7, -1}, {2, 8, -1}, {4, 0, -1}, {0, 0, -1}, {1, 0, -1},
    {3, 0, -1}, {5, 0, -1}, {6, 0, -1}, {7, 0, -1}, {8, 0, -1}, {12, 0, -1}, {10, 0, -1},
    {9, 0, -1}, {11, 0, -1},
};
constexpr int kWriterCodeCount = int(sizeof kWriterCodes / sizeof kWriterCodes[0]);

// Code 0 and codes above 23 take row 1, plain TIFF, so a caller for whom 0 has its own meaning
// must test for it first.
const WriterCodeRow& RowOf(int writerCode) {
  return writerCode > 0 && writerCode < kWriterCodeCount ? kWriterCodes[writerCode] : kWriterCodes[1];
}

std::wstring LowerExtension(const wchar_t* fileName) {
  if (fileName == nullptr) return {};
  // The last dot of the whole string is taken, folders included: "v1.2/plan" gives "2/plan". A
  // name ending in a dot gives an empty extension.
  const wchar_t* dot = std::wcsrchr(fileName, L'.');
  if (dot == nullptr) return {};
  std::wstring extension(dot + 1);
  for (wchar_t& c : extension) c = static_cast<wchar_t>(std::towlower(c));
  return extension;
}

// The comparison is exact, so the list entries have to be in lower case to match what
// LowerExtension returns.
bool IsOneOf(const std::wstring& extension, std::initializer_list<const wchar_t*> list) {
  for (const wchar_t* entry : list)
    if (extension == entry) return true;
  return false;
}

}  // namespace

int CodecIndexFromWriterCode(int writerCode) { return RowOf(writerCode).codec; }

int WriterCodeFromCodecIndex(int codecIndex) {
  // Each entry is a row of kWriterCodes with that codec: codec 9 gives 22, whose row holds 9. The
  // TIFF variants do not survive the round trip: code 5 gives codec 2, which gives code 1.
  static constexpr int kCodes[] = {13, 14, 1, 15, 12, 16, 17, 18, 19, 22, 21, 23, 20};
  return codecIndex >= 0 && codecIndex < 13 ? kCodes[codecIndex] : 0;
}

int TiffCompressionFromWriterCode(int writerCode) {
  return writerCode >= 1 && writerCode <= 11 ? kWriterCodes[writerCode].compression : 0;
}

int TiffOrganizationFromWriterCode(int writerCode) {
  return writerCode >= 1 && writerCode <= 11 ? kWriterCodes[writerCode].organization : -1;
}

int WriterCodeFromSaveFormat(int formatCode) {
  switch (formatCode) {
    case 6: return 12;
    case 10: return 5;
    case 23: return 4;
    default: return 1;
  }
}

// Codes 5, 6 and 7 share compression 4 and differ in organisation (2, 0 and 1), so the configured
// value chooses both settings at once.
int TiffWriterCodeFromConfig(int tiffCompression) {
  switch (tiffCompression) {
    case 1: return 4;
    case 2: return 5;
    case 4: return 6;
    case 5: return 7;
    default: return 1;
  }
}

int WriterCodeForSaveExtension(const wchar_t* fileName, int tiffCompression) {
  const std::wstring extension = LowerExtension(fileName);
  // Extensions are matched as listed: "tif" follows the configuration, but "tiff" and "jpg" are in
  // no list here and give 0.
  if (IsOneOf(extension, {L"b4", L"c4", L"g3", L"g4", L"img", L"oce", L"opt", L"ps", L"rlc", L"rnl",
                          L"cit", L"mmr"}))
    return 19;
  if (IsOneOf(extension, {L"cg4", L"gp4", L"cal", L"mil", L"nkk"})) return 12;
  if (extension == L"tif") return TiffWriterCodeFromConfig(tiffCompression);
  if (IsOneOf(extension, {L"bmp", L"dib"})) return 15;
  if (extension == L"pcx") return 21;
  if (extension == L"png") return 14;
  return 0;
}

int TiffConfigFromWriterCode(int writerCode) {
  switch (writerCode) {
    case 4: return 1;
    case 5: return 2;
    case 6: return 4;
    case 7: return 5;
    default: return 3;
  }
}

int WriterCodeForCloseExtension(const wchar_t* fileName, int tiffCompression) {
  return LowerExtension(fileName) == L"tif" ? TiffWriterCodeFromConfig(tiffCompression) : 0;
}

namespace {

// At most four extensions fit, because the loop in RowOfExtension stops at the null left in the
// last slot. The plain writer code must lead back to the same codec in kWriterCodes.
struct CodecExtensions {
  int codec;
  int plainWriterCode;
  const wchar_t* extensions[5];  // the usual one first; ends at a null
};

const CodecExtensions kCodecExtensions[] = {
    {2, 1, {L"tif", L"tiff"}},
    {1, 14, {L"png"}},
    {0, 13, {L"jpg", L"jpeg", L"jpe", L"jfif"}},
    {3, 15, {L"bmp", L"dib", L"rle"}},
};

const CodecExtensions* RowOfExtension(const std::wstring& extension) {
  for (const CodecExtensions& row : kCodecExtensions)
    for (const wchar_t* const* entry = row.extensions; *entry != nullptr; ++entry)
      if (extension == *entry) return &row;
  return nullptr;
}

}  // namespace

int CodecIndexForFileName(const wchar_t* fileName) {
  if (fileName == nullptr) return -1;
  const wchar_t* name = fileName;
  // Drops the folders first, so that a dot in a folder name is not taken for an extension:
  // "v1.2/plan" gives -1. "plan." has a dot but an empty extension and gives -2.
  for (const wchar_t* c = fileName; *c != 0; ++c)
    if (*c == L'/' || *c == L'\\') name = c + 1;
  if (std::wcschr(name, L'.') == nullptr) return -1;
  const CodecExtensions* row = RowOfExtension(LowerExtension(name));
  return row ? row->codec : -2;
}

int WriterCodeForFileName(const wchar_t* fileName, int writerCode) {
  const int codec = CodecIndexForFileName(fileName);
  if (codec == -1) return writerCode;
  if (codec == -2) return -1;
  // Code 0 is kept out because its codec lookup would answer TIFF. With "a.tif", code 6 stays 6
  // and code 0 becomes 1; with "a.png", code 6 becomes 14.
  if (writerCode > 0 && CodecIndexFromWriterCode(writerCode) == codec) return writerCode;
  for (const CodecExtensions& row : kCodecExtensions)
    if (row.codec == codec) return row.plainWriterCode;
  return -1;
}

const wchar_t* ExtensionOfCodecIndex(int codecIndex) {
  for (const CodecExtensions& row : kCodecExtensions)
    if (row.codec == codecIndex) return row.extensions[0];
  return nullptr;
}
