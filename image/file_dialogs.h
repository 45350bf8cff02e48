// Choosing the image file a command reads or writes: a common file dialog when the host's
// file-dialog switch is on, else the path asked on the command line. Both remember the folder
// between calls, complete a missing extension and check the folder; saves ask before they
// overwrite (the write that follows keeps the backup copy, frame/image_file_replacement.h).
#pragma once

#include <string>

#include "platform/host/editor/file_dialog.h"

class CFileTypeTable;

// Asks for an existing input file. The prompt (a main prompt number) is filled with the current
// name. 1 with the full path and its extension (which also becomes the default extension for
// the next call); 0 when the user cancels. A name typed without extension is looked for with
// the default extension, then each of the list's (null-terminated) in turn.
int ChooseInputFile(void* owner, int promptNumber, std::wstring& path, std::wstring& defaultExtension,
                    const wchar_t* const* extensionList, std::wstring& extension, int bilevel);
// Asks for an output file. The format class chooses the dialog: 1 the raster file library's
// bilevel save types, any other non-zero class those of a bitonal host image (Group 4 TIFF,
// uncompressed TIFF, PNG, BMP), 0 those that suit the image being saved. 1 with
// the path, its extension and the writer code chosen; 0 when the user cancels or the image
// being saved cannot be examined.
// The blank file a new image was made in while it is saved for the first time, else empty:
// that file only stands in for the image, so replacing it needs no question and no backup.
extern std::wstring NewImageBlankFile;
int ChooseOutputFile(void* owner, int promptNumber, std::wstring& path,
                     const std::wstring& defaultFolder, const std::wstring& defaultExtension,
                     std::wstring& extension, int formatClass, int& formatCode);

// 1 when every part asked for (folder, name, extension) is non-empty in both paths and equal
// without regard to case.
// Whether both name one existing file (through links, relative or not).
bool SameFile(const std::wstring& a, const std::wstring& b);
int PathsMatch(const wchar_t* a, const wchar_t* b, int folder, int name, int extension);
// The 0-based index of the first entry equal to the text, -1 when none or no list.
int StringIndexInList(const wchar_t* text, const wchar_t* const* list);

// The save dialogs' hook: it puts the extension of a newly chosen file type on the name, and
// gives a name without extension the current type's.
UINT_PTR FileDialogHook(HWND dialog, unsigned int message, WPARAM wParam, LPARAM lParam);
void SetHookFileTypes(const CFileTypeTable* table);
// Appends "." and the extension of the filter index (nothing when the table has none).
void AppendFilterExtension(int filterIndex, std::wstring& name);

// The folder of the last path chosen in any of these dialogs.
extern std::wstring RememberedFolder;
