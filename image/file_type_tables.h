// The file types that the file dialogs offer and the codes their choices stand for: one table
// per dialog, each row a filter's description, an extension without its dot, a format code
// and the filter's 1-based index in its dialog.
#pragma once

#include <cstdint>
#include <string>

struct FileTypeRow {
  const wchar_t* description;  // null ends the table
  const wchar_t* extension;
  std::int32_t formatCode;
  std::int32_t filterIndex;
};

class CFileTypeTable {
 public:
  // Counts the rows up to the first without a description (none for a null array).
  explicit CFileTypeTable(const FileTypeRow* rows);

  int rowCount() const { return count_; }
  // Lookups take the first matching row; extensions compare without regard to case.
  int formatFromExtension(const wchar_t* extension) const;           // 0 when none
  int formatFromExtensionOrInvalid(const wchar_t* extension) const;  // -1 when none
  int formatFromFilterIndex(int filterIndex) const;                  // 0 when none
  const wchar_t* extensionFromFilterIndex(int filterIndex) const;    // null when none
  int filterIndexFromFormat(int formatCode) const;                   // -1 when none
  int filterIndexFromExtension(const wchar_t* extension) const;      // -1 when none
  // 1 with the text copied, 0 when no row has the format.
  int descriptionFromFormat(int formatCode, std::wstring& description) const;
  int extensionFromFormat(int formatCode, std::wstring& extension) const;
  int formatAt(int row) const;        // -1 outside 0 .. count-1
  int formatAtOrZero(int row) const;  // 0 outside
  int rowFromFormat(int formatCode) const;  // -1 when none

 private:
  const FileTypeRow* findExtension(const wchar_t* extension) const;
  const FileTypeRow* findFilterIndex(int filterIndex) const;
  const FileTypeRow* findFormat(int formatCode) const;

  std::int32_t count_;
  const FileTypeRow* rows_;
};

// Bitonal save dialog: format codes are the raster file library's format ids.
const CFileTypeTable& FileTypesSaveBitonal();
// Open dialog (its codes are not read).
const CFileTypeTable& FileTypesOpen();
// The save dialog of a bitonal host image (Group 4 TIFF, uncompressed TIFF, PNG, BMP), the colour
// save dialog and its variant offering JPEG: writer codes.
const CFileTypeTable& FileTypesSaveBitonalImage();
const CFileTypeTable& FileTypesSaveColor();
const CFileTypeTable& FileTypesSaveColorJpeg();
