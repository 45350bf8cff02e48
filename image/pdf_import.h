// JPDFATTACH: the images of a PDF file's pages written as image files into the output folder,
// named after the PDF file and numbered, and attached to the drawing.
#pragma once

#include <string>

int CmdJPDFATTACH();
// The PDF file asked with the open dialog, then its images imported. 1 when every image was
// imported; 0 when no file was chosen or an error was reported.
int ImportPdfFile();
// 0 done; 2 after an error that was reported (also in `message`); 0 after an unexpected
// failure, reported the same way.
int ImportPdfImages(const std::wstring& path, const std::wstring& base, std::wstring& message);
// Ends a folder path with its separator: '\' when it holds one after its first character, else
// '/' when it holds that; unchanged when it holds neither or is a single character.
void AppendPathSeparator(std::wstring& path);
