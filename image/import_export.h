// Raster files of the engine's own formats in and out of the drawing through the raster engine:
// JIMPORT reads one, writes it as a TIFF file beside it and attaches that; JEXPORT writes the
// active image in one of the engine's formats; JREFERENCE converts every image the host cannot
// show into a TIFF file. Also the open dialogs of the import and PDF commands.
#pragma once

#include <string>

#include "image/file_type_tables.h"

// Without a drawing: main prompt 782 (in a warning box when message boxes are in use) and true.
bool RefuseWithoutDrawing();

// The common open dialog with a filter list of "|"-separated description and pattern pairs
// ending in "||". The full path chosen, its file title (no folder, no extension) and its
// extension (without the dot); the path is empty when the user cancels.
void OpenFileDialogWithFilter(const wchar_t* filter, std::wstring& path, std::wstring& title,
                              std::wstring& extension);
void AskImportFile(std::wstring& path, std::wstring& title, std::wstring& extension);
void AskPdfFile(std::wstring& path, std::wstring& title, std::wstring& extension);

// The export formats: raster file library format ids, rows in the dialog's filter order.
const CFileTypeTable& ExportFileTypes();
// The save dialog of the export with the proposal in `path`. 1 with the full path, the file's
// extension and the chosen filter index; 0 when cancelled.
int ExportFileDialog(std::wstring& path, std::wstring& extension, int& filterIndex);
// The export dialog's proposal: the name without the extension of its file name when that is at
// most four characters long (five with the dot).
std::wstring ExportProposal(const std::wstring& name);
// Writes the engine's current raster layer in a format the user chooses; `name` proposes the
// file (its short extension dropped) and becomes the path written. 1/0.
int ExportImageFile(std::wstring& name, int message);

int CmdJIMPORT();
int CmdJEXPORT();
int CmdJREFERENCE();
