/*
 * Finds the codec of an image file from its first bytes and carries reads and writes through it.
 * Building a read descriptor settles the codec and the file's stamp; its properties arrive only
 * with readImage. A write descriptor needs both a path and a frame before writeImageFrame, and the
 * frame decides which properties setProperty can then change. Rows are written under a temporary
 * name, which takes the target's place once the codec has finished.
 */
#include "platform/imaging/format_codec.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/files/file_replacement.h"
#include "platform/host/database/utf8_text.h"
#include "platform/imaging/codecs.h"

namespace Ztil {
namespace {

// In the order of ZtilFormatCodecLibrary::AvailableFormats.
const FormatCodec* const* Codecs() {
  static const FormatCodec* const codecs[] = {&JpegCodec(), &PngCodec(), &TiffCodec(), &BmpCodec()};
  return codecs;
}
// Has to equal the number of entries in the array above: getFormatCodec checks its index against
// this, so a larger count would read past the array and a smaller one would hide the last codec.
constexpr int kCodecCount = 4;

FileStamp StampOf(const struct stat& info) {
  FileStamp stamp;
  stamp.device = info.st_dev;
  stamp.inode = info.st_ino;
  stamp.size = info.st_size;
  // Seconds are widened before multiplying so that the product is formed in 64 bits; 2 s and 5 ns
  // give 2000000005.
  stamp.modifiedNs = std::int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  return stamp;
}

}  // namespace

FileStamp StampOfFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? StampOf(info) : FileStamp{};
}

std::string WideToUtf8Path(const std::wstring& text) { return WideToPathBytes(text); }

int ZtilFormatCodecLibrary::numberOfCodecs() { return kCodecCount; }

const FormatCodec* ZtilFormatCodecLibrary::getFormatCodec(int index) {
  if (index < 0 || index >= numberOfCodecs()) return nullptr;
  return Codecs()[index];
}

StringBuffer::StringBuffer(std::size_t byteLength, const void* data, int charType) {
  if (!data) return;
  if (charType == kUtf8) {
    const char* text = static_cast<const char*>(data);
    // Stops at the length or at the first zero, whichever comes first, so a caller may count the
    // ending zero or leave it out.
    text_.assign(text, strnlen(text, byteLength));
  } else if (charType == kWide) {
    // Lengths count two bytes per character, as the host's wide characters have; the text
    // ends at its zero either way.
    const wchar_t* text = static_cast<const wchar_t*>(data);
    // Halved whatever the size of wchar_t here: "abc" with its zero is given as 8 bytes, count
    // becomes 4, and the loop below stops at length 3.
    std::size_t count = byteLength / 2;
    std::size_t length = 0;
    while (length < count && text[length] != 0) ++length;
    text_ = WideToUtf8Path(std::wstring(text, length));
  }
}

FileReadDescriptor::FileReadDescriptor(const FileSpecifier& file) : path_(file.path()) {
  std::FILE* stream = path_.empty() ? nullptr : std::fopen(path_.c_str(), "rb");
  if (!stream) throw ZTILException("cannot open \"" + path_ + "\": " + std::strerror(errno));
  struct stat info;
  // Taken from the open stream rather than the path, so the stamp belongs to the very file whose
  // first bytes are read next. If it fails, the stamp keeps its size of -1.
  if (fstat(fileno(stream), &info) == 0) stamp_ = StampOf(info);
  std::uint8_t head[16] = {};
  // A file shorter than 16 bytes is no error here: the codecs are told how many bytes were really
  // read.
  std::size_t length = std::fread(head, 1, sizeof head, stream);
  std::fclose(stream);
  // The first codec that recognises the bytes wins, so the order of the list would settle a tie.
  for (int i = 0; i < ZtilFormatCodecLibrary::numberOfCodecs(); ++i) {
    const FormatCodec* codec = ZtilFormatCodecLibrary::getFormatCodec(i);
    if (codec->identify(head, length)) {
      codec_ = codec;
      codecIndex_ = i;
      return;
    }
  }
  throw ZTILException("\"" + path_ + "\" is not an image file of a known format");
}

void FileReadDescriptor::takeFile(const std::string& path) {
  path_ = path;
  stamp_ = StampOfFile(path);
}

std::unique_ptr<FormatCodecPropertyInterface> FileReadDescriptor::getProperty(int id) const {
  const FormatCodecPropertyInterface* property = properties_.find(id);
  return property ? property->clone() : nullptr;
}

std::unique_ptr<Image> FileReadDescriptor::readImage() {
  PropertySet found;
  // Collected apart from properties_, so that a codec that throws leaves the descriptor as it was.
  std::unique_ptr<Image> image = codec_->readFile(path_, found);
  properties_ = std::move(found);
  // Has to follow the move above: the copy the image keeps then carries the file's properties too.
  image->setFileReadDescriptor(std::make_shared<FileReadDescriptor>(*this));
  return image;
}

bool FileWriteDescriptor::isCompatibleFormatCodec(const FormatCodec* codec, const DataModel* model,
                                                  const Size& size) {
  return codec && model && (codec->capabilityFlags() & FormatCodec::kCanWrite) &&
         codec->canWrite(*model, size);
}

bool FileWriteDescriptor::setFileSpecifier(const FileSpecifier& file) {
  if (file.path().empty()) return false;
  path_ = file.path();
  return true;
}

void FileWriteDescriptor::createImageFrame(const DataModel& model, const Size& size) {
  // Checked before a member changes, so a refused frame leaves the previous one in place.
  if (!isCompatibleFormatCodec(codec_, &model, size))
    throw ZTILException("the codec cannot write an image of this kind and size");
  model_ = model.clone();
  size_ = size;
  // Replaces the whole set, so choices made with setProperty for an earlier frame are lost and
  // have to be made again.
  properties_ = codec_->writeProperties(model);
}

std::unique_ptr<FormatCodecPropertyInterface> FileWriteDescriptor::getProperty(int id) const {
  const FormatCodecPropertyInterface* property = properties_.find(id);
  return property ? property->clone() : nullptr;
}

bool FileWriteDescriptor::setProperty(const FormatCodecPropertyInterface& property) {
  // A choice is taken only among those the frame offers.
  if (auto* choice = dynamic_cast<const CompressionChoice*>(&property)) {
    auto* offered = properties_.get<CompressionChoice>(property.propertyId());
    if (!offered) return false;
    const auto& choices = offered->choices();
    if (std::find(choices.begin(), choices.end(), choice->getCompressionType()) == choices.end())
      return false;
  }
  return properties_.replace(property);
}

std::unique_ptr<PropertySetIterator> FileWriteDescriptor::newPropertySetIterator() const {
  return std::make_unique<PropertySetIterator>(properties_);
}

void FileWriteDescriptor::writeImageFrame(RowProviderInterface& rows) {
  if (!model_ || path_.empty()) throw ZTILException("no image frame or file to write");
  // Comes before the replacement begins, so mismatched rows never touch the file system. Only the
  // pixel depth of the models is compared, not their kind or palette.
  if (!rows.isValid() || !(rows.size() == size_) ||
      rows.dataModel().bitsPerPixel() != model_->bitsPerPixel())
    throw ZTILException("the rows do not match the image frame");
  FileReplacement replacement;
  std::string error;
  if (!BeginFileReplacement(path_, "", replacement, error)) throw ZTILException(error);
  try {
    codec_->writeFile(replacement.temporary, rows, properties_);
  } catch (const ZTILException& failure) {
    // The user knows the file by the name given, not by the temporary one it was written under.
    const std::string temporary = replacement.temporary;
    AbandonFileReplacement(replacement);
    std::string message = failure.what();
    // The search resumes behind the inserted path; starting over would never end if the path
    // itself contained the temporary name.
    for (std::size_t at = message.find(temporary); !temporary.empty() && at != std::string::npos;
         at = message.find(temporary, at + path_.size()))
      message.replace(at, temporary.size(), path_);
    throw ZTILException(message);
  } catch (...) {
    // Other exceptions, such as running out of memory, also give up the temporary file but reach
    // the caller unchanged.
    AbandonFileReplacement(replacement);
    throw;
  }
  if (!CommitFileReplacement(replacement, error)) throw ZTILException(error);
}

}  // namespace Ztil
