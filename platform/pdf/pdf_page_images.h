// Page images of PDF files: a small extraction library of our own over qpdf. A document is opened,
// its pages are opened one by one (each opened page adds its images to the document's image
// list), and any listed image is written as an image file of its own.
//
// The image list holds every image XObject the opened pages draw, also through nested form
// XObjects, each object once, in page order. Inline images are not listed.
//
// What an image is written as:
// - a lone CCITT fax stream (Group 4, or Group 3 one- or two-dimensional) is wrapped unchanged
//   into a TIFF file (type 10), after a trial decode has shown that it yields every row;
// - a lone DCT (JPEG) stream is written unchanged as a JPEG file (type 20), after a trial decode;
// - any other stream qpdf can decode (none, Flate, LZW, RunLength, ASCII85, ASCIIHex) is decoded
//   and written as a TIFF file: 1-bit grey and stencil masks as bilevel Group 4, grey as 8-bit
//   grey, RGB, CMYK (converted naively) and indexed colour as 8-bit grey or RGB;
// - JPEG 2000, JBIG2 and chains of filters ending in DCT or CCITT are not supported.
// TIFF files are written at the resolution at which the page draws the image (its pixels over its
// size on the page); at 300 dots per inch when the pages draw it at several sizes or not at all.
// A written file never replaces an existing one.
//
// Two properties tell the caller which images are worth a file of their own:
// - small: an image less than kSmallImageSide pixels wide or high (rules, bullets, specks of a
//   page's decoration, never a scanned page);
// - merge type 2 ("merged"): an image that only serves another image as its soft mask or stencil
//   mask; it is listed right after the image it masks and belongs to that image. Other images
//   have merge type 0; this library never joins images, so it has no merged result (type 1).
//
// Errors are numbered: 1 the file cannot be read, 2 damaged PDF structure (a page-tree loop, bad
// cross-references, a truncated file; nothing is repaired), 3 no such page or image, 4 an image
// this library does not write, 5 damaged image data, 6 the output file exists, 7 the output file
// cannot be written. File names are values throughout: nothing is parsed out of them.
#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>

namespace pdfimages {

// Image types of written files.
enum ImageType : int { kTiffImage = 10, kJpegImage = 20 };

constexpr int kSmallImageSide = 16;

// A failure of the library outside the calls that answer an error state (out of memory and the
// like), with its number and text.
class PdfLibraryError : public std::runtime_error {
 public:
  PdfLibraryError(int number, const std::string& message)
      : std::runtime_error(message), number_(number) {}
  int number() const { return number_; }

 private:
  int number_;
};

// The library's version text.
std::string LibraryVersion();

// The file extension of an image type (with its dot), empty for another number.
const char* ImageTypeExtension(int type);

class PdfDocument {
 public:
  PdfDocument();
  ~PdfDocument();
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  // Opens the file, or bytes in memory (named by the description in messages); false with the
  // error set. Reading the page tree belongs to the opening.
  bool open(const std::string& path);
  bool openMemory(const std::string& description, const std::string& bytes);
  void close();

  int pageCount() const;
  // Page 1 .. pageCount: its images join the list. False with the error set.
  bool openPage(int page);
  int imageCount() const;
  // -1 for an index outside the list.
  int mergeType(int image) const;
  int isSmall(int image) const;
  int width(int image) const;
  int height(int image) const;

  // Writes the image as "<base name><extension>"; the image type, or -1 with the error set.
  int writeImageFile(int image, const std::string& baseName);
  // The image's file bytes without writing them (the trial decodes included); the type or -1.
  int imageFileBytes(int image, std::string& bytes);

  int errorNumber() const { return errorNumber_; }
  const std::string& errorMessage() const { return errorMessage_; }

 private:
  struct State;
  // The file named, or the bytes given (the name then only names them in messages).
  bool load(const std::string& name, const std::string* bytes);
  bool fail(int number, const std::string& message);

  std::unique_ptr<State> state_;
  int errorNumber_ = 0;
  std::string errorMessage_;
};

}  // namespace pdfimages
