// PDF files for the page-image tests: hand-made ones written object by object (with a correct
// cross-reference table unless a test spoils it), and pictures in the formats the independent
// tools read and write (PBM, PPM).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pdftest {

// Objects numbered from 1 in order; each text is what stands between "N 0 obj" and "endobj".
std::string MakePdf(const std::vector<std::string>& objects, int rootObject = 1);
// A stream object: the dictionary entries (without the stream length) and the data.
std::string StreamObject(const std::string& entries, const std::string& data);
// Catalog (1), page tree (2), one page (3) drawing the named XObjects of object numbers.
std::vector<std::string> OnePageWithImages(const std::vector<int>& imageObjects);

struct Pnm {
  char kind = 0;  // '4' bitmap, '5' grey, '6' RGB
  int width = 0, height = 0;
  std::string pixels;  // packed rows as the raw formats store them
};
// Reads a raw PBM, PGM or PPM; kind 0 when it cannot.
Pnm ReadPnm(const std::string& bytes);
std::string WritePnm(const Pnm& image);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
// Runs the shell command; its exit status.
int RunShell(const std::string& command);
// The output of a converter run on the file ("tifftopnm", "jpegtopnm").
std::string ConvertedToPnm(const std::string& tool, const std::string& path);
// A folder of its own under the temporary directory, made empty.
std::string FreshFolder(const std::string& name);

// A page-like bilevel picture: frames, bars and a diagonal, every row different.
Pnm BilevelPage(int width, int height);
// A colour picture with gradients and a pattern.
Pnm ColourPicture(int width, int height);

}  // namespace pdftest
