/*
 * Lays out small PDF files as text, draws synthetic pictures and drives command-line converters,
 * so that tests can compare pixels with sources they computed themselves. Object bodies from
 * StreamObject and OnePageWithImages go into MakePdf, which numbers them by position and works out
 * the byte offsets. Pictures travel as raw PNM: WritePnm and WriteFile hand them to a tool,
 * ConvertedToPnm and ReadPnm bring the result back. A failed converter comes back as an empty
 * string, which ReadPnm turns into a picture of kind 0.
 */
#include "tests/pdf/pdf_fixtures.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace pdftest {

std::string MakePdf(const std::vector<std::string>& objects, int rootObject) {
  std::string pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    // The offset is taken before the object is appended, so it points at the object's number. The
    // header is 15 bytes long, which puts object 1 at 0000000015.
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t offset : offsets) {
    char line[32];
    // A cross-reference entry must be exactly 20 bytes, since readers find entries by
    // multiplication; the space before the line feed makes up the length.
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    pdf += line;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root " +
         std::to_string(rootObject) + " 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

std::string StreamObject(const std::string& entries, const std::string& data) {
  return "<< " + entries + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
         "\nendstream";
}

std::vector<std::string> OnePageWithImages(const std::vector<int>& imageObjects) {
  std::string names, drawing;
  for (std::size_t i = 0; i < imageObjects.size(); ++i) {
    names += " /Im" + std::to_string(i) + " " + std::to_string(imageObjects[i]) + " 0 R";
    // q and Q enclose each drawing, as cm multiplies into the current matrix and a second image
    // would otherwise be scaled by 100 twice.
    drawing += "q 100 0 0 100 0 0 cm /Im" + std::to_string(i) + " Do Q ";
  }
  return {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
          "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject <<" + names +
              " >> >> /Contents 4 0 R >>",
          StreamObject("", drawing)};
}

Pnm ReadPnm(const std::string& bytes) {
  Pnm image;
  std::istringstream in(bytes);
  std::string magic;
  int maxValue = 1;
  in >> magic >> image.width >> image.height;
  if (magic != "P4") in >> maxValue;
  // Takes exactly one whitespace byte after the header; skipping more would eat pixels whose value
  // happens to be that of a space or line feed.
  in.get();
  // A bitmap has no maximum value in its header, so maxValue keeps its 1; the other kinds must say
  // 255, which means one byte per sample.
  if (!in || magic.size() != 2 || magic[0] != 'P' || maxValue != (magic == "P4" ? 1 : 255)) return {};
  image.kind = magic[1];
  const std::size_t rowBytes = image.kind == '4'   ? (image.width + 7) / 8
                               : image.kind == '5' ? image.width
                                                   : image.width * 3;
  image.pixels.resize(rowBytes * image.height);
  in.read(image.pixels.data(), static_cast<std::streamsize>(image.pixels.size()));
  if (in.gcount() != static_cast<std::streamsize>(image.pixels.size())) return {};
  return image;
}

std::string WritePnm(const Pnm& image) {
  std::string text = "P" + std::string(1, image.kind) + "\n" + std::to_string(image.width) + " " +
                     std::to_string(image.height) + "\n" + (image.kind == '4' ? "" : "255\n");
  return text + image.pixels;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

int RunShell(const std::string& command) {
  // The parentheses make the redirection cover a whole chain of commands, not just the last one.
  const int status = std::system(("(" + command + ") 2>/dev/null").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ConvertedToPnm(const std::string& tool, const std::string& path) {
  const std::string output = path + ".pnm";
  if (RunShell(tool + " '" + path + "' > '" + output + "'") != 0) return {};
  return ReadFile(output);
}

std::string FreshFolder(const std::string& name) {
  const auto folder = std::filesystem::temp_directory_path() /
                      ("jov_pdf_" + std::to_string(getpid()) + "_" + name);
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder.string();
}

Pnm BilevelPage(int width, int height) {
  Pnm page{'4', width, height, std::string(((width + 7) / 8) * height, '\0')};
  const int rowBytes = (width + 7) / 8;
  // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1. Padding bits stay 0, so
  // whole rows can be compared.
  auto set = [&](int x, int y) { page.pixels[y * rowBytes + x / 8] |= static_cast<char>(0x80 >> (x % 8)); };
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool frame = x < 3 || y < 3 || x >= width - 3 || y >= height - 3;
      const bool bar = (y / 9) % 3 == 1 && x > width / 4 && x < width / 4 + 17 * (1 + y % 5);
      // True less than two rows above or below the line from corner to corner, multiplied out by
      // the width to stay in integers.
      const bool diagonal = std::abs(x * height - y * width) < width * 2;
      if (frame || bar || diagonal) set(x, y);
    }
  }
  return page;
}

Pnm ColourPicture(int width, int height) {
  Pnm picture{'6', width, height, std::string(static_cast<std::size_t>(width) * height * 3, '\0')};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      char* pixel = picture.pixels.data() + (static_cast<std::size_t>(y) * width + x) * 3;
      pixel[0] = static_cast<char>(x * 255 / width);
      pixel[1] = static_cast<char>(y * 255 / height);
      pixel[2] = static_cast<char>(((x / 8 + y / 8) % 2) * 200 + 20);
    }
  }
  return picture;
}

}  // namespace pdftest
