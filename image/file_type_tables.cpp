/*
 * Fixed tables of file types are searched from the top by extension, filter index or format code,
 * and the public lookups turn the row found, or its absence, into a code, index or text. Several
 * rows may share an extension, a code or an index, so row order decides which one answers. The
 * accessors at the end each wrap one array in a table built on the first call and shared by later
 * callers.
 */
#include "image/file_type_tables.h"

#include <cwctype>

namespace {

// A null on either side matches nothing, not even another null. The loop stops at the shorter
// text, so the last comparison rejects a mere prefix: for "tif" and "tiff" it compares 0 with "f".
bool SameExtension(const wchar_t* a, const wchar_t* b) {
  if (a == nullptr || b == nullptr) return false;
  for (; *a != 0 && *b != 0; ++a, ++b)
    if (std::towlower(*a) != std::towlower(*b)) return false;
  return *a == *b;
}

// Three rows share "tif", so a lookup by extension gives 10 with index 1; 22 and 23 are found only
// by index or code.
const FileTypeRow kSaveBitonal[] = {
    {L"Tagged Image File Format (TIF)", L"tif", 10, 1},
    {L"Uncompressed tiff (TIF)", L"tif", 22, 2},
    {L"G3 tiff (TIF)", L"tif", 23, 3},
    {L"CALS CCITT G4 (CG4)", L"cg4", 6, 4},
    {nullptr, L"none", -1, -1},
};

// The descriptions must stay non-null although they are placeholders, since a null would end the
// count there.
const FileTypeRow kOpen[] = {
    {L"not used", L"tif", 0, 1}, {L"not used", L"tiff", 0, 1}, {L"not used", L"bmp", 0, 2},
    {L"not used", L"dib", 0, 2}, {nullptr, nullptr, -1, -1},
};

const FileTypeRow kSaveBitonalImage[] = {
    {L"not used", L"tif", 5, 1},  {L"not used", L"tif", 1, 2},  {L"not used", L"png", 14, 3},
    {L"not used", L"bmp", 15, 4}, {L"not used", L"dib", 15, 4}, {L"not used", L"rle", 15, 4},
    {nullptr, nullptr, -1, -1},
};

// The three bitmap rows share index 2, so PNG in the fifth row has index 3. Index 2 or code 15
// gives back "bmp", the first of them.
#define JOV_COLOR_ROWS                                                                    \
  {L"TIFF Uncompressed", L"tif", 1, 1}, {L"Bitmap Uncompressed", L"bmp", 15, 2},          \
      {L"Bitmap Uncompressed", L"dib", 15, 2}, {L"Bitmap Uncompressed", L"rle", 15, 2}, \
      {L"Portable Network Graphics", L"png", 14, 3}

const FileTypeRow kSaveColor[] = {JOV_COLOR_ROWS, {nullptr, nullptr, -1, -1}};
const FileTypeRow kSaveColorJpeg[] = {JOV_COLOR_ROWS, {L"JFIF JPEG", L"jpg", 13, 4},
                                      {nullptr, nullptr, -1, -1}};
#undef JOV_COLOR_ROWS

}  // namespace

// The array is kept by pointer, not copied, so it must outlive the table and end with a null
// description, or the count runs past it.
CFileTypeTable::CFileTypeTable(const FileTypeRow* rows) : count_(0), rows_(rows) {
  if (rows_ != nullptr)
    while (rows_[count_].description != nullptr) ++count_;
}

const FileTypeRow* CFileTypeTable::findExtension(const wchar_t* extension) const {
  for (int i = 0; i < count_; ++i)
    if (SameExtension(rows_[i].extension, extension)) return &rows_[i];
  return nullptr;
}

const FileTypeRow* CFileTypeTable::findFilterIndex(int filterIndex) const {
  for (int i = 0; i < count_; ++i)
    if (rows_[i].filterIndex == filterIndex) return &rows_[i];
  return nullptr;
}

const FileTypeRow* CFileTypeTable::findFormat(int formatCode) const {
  for (int i = 0; i < count_; ++i)
    if (rows_[i].formatCode == formatCode) return &rows_[i];
  return nullptr;
}

// With the open table, whose codes are all 0, this result cannot tell a known extension from an
// unknown one.
int CFileTypeTable::formatFromExtension(const wchar_t* extension) const {
  const FileTypeRow* row = findExtension(extension);
  return row ? row->formatCode : 0;
}

int CFileTypeTable::formatFromExtensionOrInvalid(const wchar_t* extension) const {
  const FileTypeRow* row = findExtension(extension);
  return row ? row->formatCode : -1;
}

int CFileTypeTable::formatFromFilterIndex(int filterIndex) const {
  const FileTypeRow* row = findFilterIndex(filterIndex);
  return row ? row->formatCode : 0;
}

const wchar_t* CFileTypeTable::extensionFromFilterIndex(int filterIndex) const {
  const FileTypeRow* row = findFilterIndex(filterIndex);
  return row ? row->extension : nullptr;
}

int CFileTypeTable::filterIndexFromFormat(int formatCode) const {
  const FileTypeRow* row = findFormat(formatCode);
  return row ? row->filterIndex : -1;
}

int CFileTypeTable::filterIndexFromExtension(const wchar_t* extension) const {
  const FileTypeRow* row = findExtension(extension);
  return row ? row->filterIndex : -1;
}

// The caller's text is left unchanged when 0 is returned.
int CFileTypeTable::descriptionFromFormat(int formatCode, std::wstring& description) const {
  const FileTypeRow* row = findFormat(formatCode);
  if (row == nullptr) return 0;
  description = row->description;
  return 1;
}

int CFileTypeTable::extensionFromFormat(int formatCode, std::wstring& extension) const {
  const FileTypeRow* row = findFormat(formatCode);
  if (row == nullptr) return 0;
  extension = row->extension;
  return 1;
}

int CFileTypeTable::formatAt(int row) const {
  return row >= 0 && row < count_ ? rows_[row].formatCode : -1;
}

int CFileTypeTable::formatAtOrZero(int row) const {
  return row >= 0 && row < count_ ? rows_[row].formatCode : 0;
}

// The 0-based row is not the filter index: in the colour table code 14 gives row 4 but index 3.
int CFileTypeTable::rowFromFormat(int formatCode) const {
  const FileTypeRow* row = findFormat(formatCode);
  return row ? int(row - rows_) : -1;
}

const CFileTypeTable& FileTypesSaveBitonal() {
  static const CFileTypeTable table(kSaveBitonal);
  return table;
}
const CFileTypeTable& FileTypesOpen() {
  static const CFileTypeTable table(kOpen);
  return table;
}
const CFileTypeTable& FileTypesSaveBitonalImage() {
  static const CFileTypeTable table(kSaveBitonalImage);
  return table;
}
const CFileTypeTable& FileTypesSaveColor() {
  static const CFileTypeTable table(kSaveColor);
  return table;
}
const CFileTypeTable& FileTypesSaveColorJpeg() {
  static const CFileTypeTable table(kSaveColorJpeg);
  return table;
}
