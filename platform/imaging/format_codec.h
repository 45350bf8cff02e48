// The image file codecs of the host imaging library, their list, and the descriptors through
// which a file is read or written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/imaging/codec_properties.h"
#include "platform/imaging/image.h"

namespace Ztil {

class FormatCodec {
 public:
  enum Capability { kCanRead = 1, kCanWrite = 2 };

  virtual ~FormatCodec() = default;
  virtual const wchar_t* name() const = 0;
  virtual int capabilityFlags() const { return kCanRead | kCanWrite; }
  // Whether a file starting with these bytes is this codec's.
  virtual bool identify(const std::uint8_t* head, std::size_t length) const = 0;
  virtual bool canWrite(const DataModel& model, const Size& size) const = 0;
  // The properties a writer of a frame in this model starts with.
  virtual PropertySet writeProperties(const DataModel& model) const = 0;
  // Decodes the whole file and adds what it tells (compression, density, ...) to properties.
  // Throws ZTILException when the file cannot be read.
  virtual std::unique_ptr<Image> readFile(const std::string& path, PropertySet& properties) const = 0;
  // Writes the provider's rows as a new file at path with the properties. Throws ZTILException.
  virtual void writeFile(const std::string& path, RowProviderInterface& rows,
                         const PropertySet& properties) const = 0;
};

class ZtilFormatCodecLibrary {
 public:
  enum AvailableFormats { kJpeg = 0, kPng = 1, kTiff = 2, kBmp = 3 };
  static int numberOfCodecs();
  // The codec of the number; null for a number outside the list.
  static const FormatCodec* getFormatCodec(int index);
};

// A text in the caller's characters: char type 1 is UTF-8 (the length in bytes), 2 wide
// characters (the length counts 2 bytes per character, as the host's callers give it: 2 x
// (characters + 1)). Either ends at its first zero character within the length.
class StringBuffer {
 public:
  enum CharType { kUtf8 = 1, kWide = 2 };
  StringBuffer(std::size_t byteLength, const void* data, int charType);
  // The text as UTF-8, up to its first zero character; empty for an unknown char type.
  const std::string& utf8() const { return text_; }

 private:
  std::string text_;
};

// Where a file is; type 0 is a path in the file system.
class FileSpecifier {
 public:
  explicit FileSpecifier(const StringBuffer& name, int type = 0)
      : path_(type == 0 ? name.utf8() : std::string()) {}
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// What a file was when it was read, as far as the file system tells: a write over it can see
// whether another program (or another image of the same file) wrote it since.
struct FileStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = -1;  // -1: the file could not be examined
  std::int64_t modifiedNs = 0;
  bool operator==(const FileStamp&) const = default;
};
// The stamp of the file as it is now; size -1 when there is no such file.
FileStamp StampOfFile(const std::string& path);

class FileReadDescriptor {
 public:
  // Finds the codec of the file from its first bytes. Throws ZTILException when the file cannot
  // be opened or no codec knows it.
  explicit FileReadDescriptor(const FileSpecifier& file);
  const FormatCodec* formatCodec() const { return codec_; }
  int codecIndex() const { return codecIndex_; }
  // A copy of the property of the id as the file has it (known once the image was read); null
  // when there is none.
  std::unique_ptr<FormatCodecPropertyInterface> getProperty(int id) const;
  // Decodes the file into a new image, which keeps a copy of this descriptor. Throws
  // ZTILException for a file that cannot be read whole.
  std::unique_ptr<Image> readImage();
  // The file read, and its stamp as it was opened.
  const std::string& path() const { return path_; }
  const FileStamp& stamp() const { return stamp_; }
  // The image's pixels now are those of the file at the path (just written from them): the path
  // and stamp become that file's.
  void takeFile(const std::string& path);

 private:
  std::string path_;
  FileStamp stamp_;
  const FormatCodec* codec_ = nullptr;
  int codecIndex_ = -1;
  PropertySet properties_;
};

class FileWriteDescriptor {
 public:
  explicit FileWriteDescriptor(const FormatCodec* codec) : codec_(codec) {}
  static bool isCompatibleFormatCodec(const FormatCodec* codec, const DataModel* model,
                                      const Size& size);
  // False for an empty path.
  bool setFileSpecifier(const FileSpecifier& file);
  // The frame to be written: its model and size decide which properties and choices exist.
  // Throws ZTILException when the codec cannot write such a frame.
  void createImageFrame(const DataModel& model, const Size& size);
  std::unique_ptr<FormatCodecPropertyInterface> getProperty(int id) const;
  // False when the frame has no property of that id and kind or the value is not offered.
  bool setProperty(const FormatCodecPropertyInterface& property);
  std::unique_ptr<PropertySetIterator> newPropertySetIterator() const;
  // Writes the provider's rows into a temporary file in the target's folder and then puts it
  // in the target's place, so that a failed write leaves an existing file as it was. Throws
  // ZTILException on any failure.
  void writeImageFrame(RowProviderInterface& rows);

 private:
  const FormatCodec* codec_;
  std::string path_;
  std::unique_ptr<DataModel> model_;
  Size size_;
  PropertySet properties_;
};

// UTF-8 of a wide text, for file names.
std::string WideToUtf8Path(const std::wstring& text);

}  // namespace Ztil
