// JPDFSAVE: the drawing's images handed to the sibling PDF builder. Modified images are saved, a
// TIFF copy of every image definition is written, and the builder finds the copies, the author
// and the PDF to make in the registry; then it is started.
#pragma once

#include <string>
#include <vector>

#include "platform/host/database/object_id.h"

int CmdJPDFSAVE();
// The save dialog for the PDF's name, the proposal in `path`; ".pdf" is appended to a name with
// another extension. 1 with the path and its file title; 0 when cancelled or empty.
int AskPdfSaveName(std::wstring& path, std::wstring& title);
// A TIFF copy of every loaded, file-backed image definition into the list. 1 (with the count of
// copies); 0 when the image dictionary is missing, unreadable or empty.
int SaveImageDefsAsTiff(int& count, std::vector<std::wstring>& files);
// Writes the definition's image to the file with the writer code, the definition left as it
// was (not repointed). 1/0.
int IsmExportDefImage(ZcDbObjectId definition, const wchar_t* fileName, int writerCode);
// "Author", "PDF" and "Image1" ... "ImageN" for the builder; values of a longer earlier list
// are removed. On a failed write nothing of the list stays for the builder. 1/0.
int WritePdfBuilderList(const std::wstring& author, const std::wstring& path,
                        const std::vector<std::wstring>& files);
// The builder in the plug-in's own folder; empty after saying so when it is not there.
std::wstring FindPdfBuilder();
// Starts the builder found in the plug-in's own folder; the shell's answer (0 when not found).
int StartPdfBuilder();
