/*
 * Finds the image XObjects of a PDF through qpdf and turns a chosen one into the bytes of an image
 * file. A successful load installs a fresh State, openPage appends newly met streams to it, and
 * imageFileBytes sends a listed image down one of three routes: fax data wrapped as TIFF, JPEG
 * data kept, or samples decoded and encoded again. The steps share qpdf's warning list, which
 * getWarnings empties; a step that left its warnings there would make the next ThrowIfWarned blame
 * another page or image. Image indexes run over the whole document and hold until it is closed.
 */
#include "platform/pdf/pdf_page_images.h"

// The qpdf headers in their current form, without the older pointer type.
#define POINTERHOLDER_TRANSITION 4

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFSystemError.hh>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <map>
#include <cstdio>
#include <cstring>
#include <set>
#include <vector>

#include "platform/pdf/drawn_image_sizes.h"
#include "platform/pdf/image_encoding.h"
#include "platform/pdf/sample_conversion.h"

namespace pdfimages {
namespace {

enum ErrorNumber : int {
  kUnreadable = 1,
  kDamaged = 2,
  kNoSuchItem = 3,
  kNotSupported = 4,
  kBadImageData = 5,
  kFileExists = 6,
  kCannotWrite = 7,
};

// Sides and decoded sizes beyond these are refused before any decoding.
constexpr long long kMaxSide = 1 << 20;
// Checked on the decoding route only, against the size computed from the dictionary: 16384 x 16384
// pixels of 8-bit RGB need 768 MiB and are refused.
constexpr std::uint64_t kMaxDecodedBytes = 512ull << 20;
// Colour spaces nest at most this deep (an indexed space over its base).
constexpr int kMaxColorSpaceDepth = 4;

struct ListedImage {
  QPDFObjectHandle stream;
  int mergeType = 0;
  long long width = -1, height = -1;  // -1 when not a positive integer
  Resolution resolution;              // as the page draws it, when it draws it at one size
};

// Resolutions outside these are no scan's: the default stays.
constexpr double kLeastDotsPerInch = 10, kMostDotsPerInch = 100000;

// The pixels over the size the page draws them at, or the default when the image is drawn at
// several sizes, at none, or at one that gives no believable resolution.
Resolution DrawnResolution(const ListedImage& image, const DrawnSize* drawn) {
  // Testing the width is enough, because openPage sets width and height together or leaves both at
  // -1.
  if (drawn == nullptr || drawn->varies || image.width < 0) return {};
  // Page sizes are in units of 1/72 inch: 2480 pixels drawn 595.2 units wide give 2480 * 72 /
  // 595.2 = 300. A drawn size of zero gives infinity, which isfinite turns away below.
  const Resolution found{image.width * 72.0 / drawn->width, image.height * 72.0 / drawn->height};
  const auto believable = [](double dpi) {
    return std::isfinite(dpi) && dpi >= kLeastDotsPerInch && dpi <= kMostDotsPerInch;
  };
  return believable(found.x) && believable(found.y) ? found : Resolution{};
}

// Collects decoded bytes up to the expected size; a stream that keeps inflating far beyond it is
// stopped.
class CappedBuffer : public Pipeline {
 public:
  explicit CappedBuffer(std::uint64_t expected) : Pipeline("image samples", nullptr), expected_(expected) {}
  void write(unsigned char const* data, size_t length) override {
    total_ += length;
    // Once expected_ bytes are held, further ones are only counted, so memory stays bounded by the
    // expected size however much the stream inflates.
    if (data_.size() < expected_)
      data_.append(reinterpret_cast<const char*>(data),
                   static_cast<std::size_t>(std::min<std::uint64_t>(length, expected_ - data_.size())));
    // The slack lets streams with some trailing data finish normally: with 1000 bytes expected,
    // the exception comes only after 1,050,576.
    if (total_ > expected_ * 2 + (1u << 20)) throw std::length_error("image data far beyond its size");
  }
  void finish() override {}
  const std::string& data() const { return data_; }

 private:
  std::uint64_t expected_;
  std::uint64_t total_ = 0;
  std::string data_;
};

std::vector<std::string> FilterNames(QPDFObjectHandle dictionary) {
  std::vector<std::string> names;
  QPDFObjectHandle filter = dictionary.getKey("/Filter");
  if (filter.isName()) {
    names.push_back(filter.getName());
  } else if (filter.isArray()) {
    for (int i = 0; i < filter.getArrayNItems(); ++i) {
      QPDFObjectHandle item = filter.getArrayItem(i);
      // An entry that is not a name still takes a place, so the filter count stays right for the
      // lone-filter tests, and IsDecodableFilter then refuses it.
      names.push_back(item.isName() ? item.getName() : std::string("?"));
    }
  }
  return names;
}

bool IsDecodableFilter(const std::string& name) {
  static const std::set<std::string> names = {
      "/FlateDecode", "/Fl",  "/LZWDecode",     "/LZW", "/RunLengthDecode",
      "/RL",          "/ASCII85Decode", "/A85", "/ASCIIHexDecode", "/AHx"};
  return names.count(name) != 0;
}

QPDFObjectHandle FirstDecodeParms(QPDFObjectHandle dictionary) {
  QPDFObjectHandle parms = dictionary.getKey("/DecodeParms");
  // The fax route calls this for streams with exactly one filter, so the first array entry is the
  // one that applies. Without usable parameters the empty dictionary makes each lookup fall back
  // to its default.
  if (parms.isArray() && parms.getArrayNItems() > 0) parms = parms.getArrayItem(0);
  return parms.isDictionary() ? parms : QPDFObjectHandle::newDictionary();
}

long long IntegerOr(QPDFObjectHandle dictionary, const char* key, long long fallback) {
  QPDFObjectHandle value = dictionary.getKey(key);
  // A real number such as 8.0 is not an integer object and gives the fallback, as a missing key
  // does.
  return value.isInteger() ? value.getIntValue() : fallback;
}

bool BoolOr(QPDFObjectHandle dictionary, const char* key, bool fallback) {
  QPDFObjectHandle value = dictionary.getKey(key);
  return value.isBool() ? value.getBoolValue() : fallback;
}

// The decode array [1 0] (numbers, any form) inverts a one-component image.
bool DecodeInverted(QPDFObjectHandle dictionary) {
  QPDFObjectHandle decode = dictionary.getKey("/Decode");
  if (!decode.isArray() || decode.getArrayNItems() < 2) return false;
  QPDFObjectHandle low = decode.getArrayItem(0), high = decode.getArrayItem(1);
  if (!low.isNumber() || !high.isNumber()) return false;
  // Only the order of the first pair counts: [0.8 0.2] inverts just as [1 0] does, while equal
  // ends do not.
  return low.getNumericValue() > high.getNumericValue();
}

// Writes space only on a match, so a caller can go on to try other families after false.
bool DeviceSpace(const std::string& name, SampleLayout::Space& space) {
  if (name == "/DeviceGray" || name == "/G" || name == "/CalGray") space = SampleLayout::kGray;
  else if (name == "/DeviceRGB" || name == "/RGB" || name == "/CalRGB") space = SampleLayout::kRgb;
  else if (name == "/DeviceCMYK" || name == "/CMYK") space = SampleLayout::kCmyk;
  else return false;
  return true;
}

bool ParseColorSpace(QPDFObjectHandle space, SampleLayout& layout, int depth, std::string& reason) {
  // The recursion follows the base of an indexed space, and a file can make such a space its own
  // base; this limit ends that loop.
  if (depth > kMaxColorSpaceDepth) {
    reason = "colour spaces nest too deep";
    return false;
  }
  if (space.isName()) {
    if (DeviceSpace(space.getName(), layout.space)) return true;
    reason = "colour space " + space.getName() + " is not supported";
    return false;
  }
  if (!space.isArray() || space.getArrayNItems() < 1 || !space.getArrayItem(0).isName()) {
    reason = "the colour space is malformed";
    return false;
  }
  const std::string family = space.getArrayItem(0).getName();
  if (DeviceSpace(family, layout.space)) return true;
  if (family == "/ICCBased" && space.getArrayNItems() >= 2 && space.getArrayItem(1).isStream()) {
    // The profile itself is not read: its component count alone picks grey, RGB or CMYK. Any other
    // count drops through to the refusal at the end.
    const long long n = IntegerOr(space.getArrayItem(1).getDict(), "/N", 0);
    if (n == 1 || n == 3 || n == 4) {
      layout.space = n == 1 ? SampleLayout::kGray : n == 3 ? SampleLayout::kRgb : SampleLayout::kCmyk;
      return true;
    }
  }
  if ((family == "/Indexed" || family == "/I") && space.getArrayNItems() >= 4) {
    SampleLayout base;
    if (!ParseColorSpace(space.getArrayItem(1), base, depth + 1, reason)) return false;
    QPDFObjectHandle highest = space.getArrayItem(2), lookup = space.getArrayItem(3);
    // An index must lead straight to colour values, so an indexed base is refused. The limit of
    // 255 keeps the table within 256 entries.
    if (base.space == SampleLayout::kIndexed || !highest.isInteger() || highest.getIntValue() < 0 ||
        highest.getIntValue() > 255) {
      reason = "the indexed colour space is malformed";
      return false;
    }
    layout.space = SampleLayout::kIndexed;
    layout.base = base.space;
    layout.highestIndex = static_cast<int>(highest.getIntValue());
    if (lookup.isString()) {
      layout.palette = lookup.getStringValue();
    } else if (lookup.isStream()) {
      // The largest possible table has 256 entries of four CMYK bytes, 1024 in all. A table that
      // is too short is noticed later, when SamplesToPixels compares it with highestIndex.
      CappedBuffer table(256 * 4);
      lookup.pipeStreamData(&table, 0, qpdf_dl_specialized, true);
      layout.palette = table.data();
    } else {
      reason = "the indexed colour space has no table";
      return false;
    }
    return true;
  }
  reason = "colour space " + family + " is not supported";
  return false;
}

// Turns the first collected warning into an exception, so damage that qpdf would tolerate fails
// the step. Taking the warnings also clears the list for the next step.
void ThrowIfWarned(QPDF& pdf) {
  if (!pdf.anyWarnings()) return;
  const std::vector<QPDFExc> warnings = pdf.getWarnings();
  throw QPDFExc(warnings.front());
}

}  // namespace

struct PdfDocument::State {
  std::unique_ptr<QPDF> pdf;
  std::string memory;  // the bytes of a document opened from memory, kept while it is open
  std::vector<QPDFObjectHandle> pages;
  std::vector<ListedImage> images;
  // Identities of the streams already in images. It spans all opened pages, so a picture shared by
  // several pages is listed once; entries must leave both containers together.
  std::set<QPDFObjGen> listed;
};

std::string LibraryVersion() { return "qpdf " + QPDF::QPDFVersion(); }

const char* ImageTypeExtension(int type) {
  switch (type) {
    case kTiffImage: return ".tif";
    case kJpegImage: return ".jpg";
    case 31: return ".jp2";
    case 32: return ".jpf";
    case 33: return ".j2k";
    case 50: return ".jbig2";
    default: return "";
  }
}

PdfDocument::PdfDocument() = default;
PdfDocument::~PdfDocument() = default;

// Returns false so that bool methods can return the call itself. Only a successful load clears the
// error, so callers must judge by a method's result and not by errorNumber.
bool PdfDocument::fail(int number, const std::string& message) {
  errorNumber_ = number;
  errorMessage_ = message;
  return false;
}

bool PdfDocument::open(const std::string& path) { return load(path, nullptr); }

bool PdfDocument::openMemory(const std::string& description, const std::string& bytes) {
  return load(description, &bytes);
}

bool PdfDocument::load(const std::string& name, const std::string* bytes) {
  // Closing first means that a failed open leaves no document, not the previous one.
  close();
  auto state = std::make_unique<State>();
  try {
    state->pdf = std::make_unique<QPDF>();
    state->pdf->setSuppressWarnings(true);
    // With recovery off, a broken cross-reference table is an error here and is not rebuilt by
    // scanning the file.
    state->pdf->setAttemptRecovery(false);
    if (bytes != nullptr) {
      // qpdf reads from this buffer without copying it. It lives inside the heap-allocated State,
      // so handing the pointer over to state_ does not move the bytes.
      state->memory = *bytes;
      state->pdf->processMemoryFile(name.c_str(), state->memory.data(), state->memory.size());
    } else {
      state->pdf->processFile(name.c_str());
    }
    // Walking the whole page tree now makes a broken tree fail the opening and not some later
    // openPage.
    state->pages = state->pdf->getAllPages();
    ThrowIfWarned(*state->pdf);
  } catch (const QPDFSystemError& error) {
    return fail(kUnreadable, error.what());
  } catch (const std::bad_alloc&) {
    // Running out of memory says nothing about the document, so it leaves as an exception and not
    // as an error state. This handler must stay ahead of the std::exception one, which would catch
    // it too.
    throw PdfLibraryError(kDamaged, "out of memory");
  } catch (const std::exception& error) {
    return fail(kDamaged, error.what());
  }
  state_ = std::move(state);
  errorNumber_ = 0;
  errorMessage_.clear();
  return true;
}

void PdfDocument::close() { state_.reset(); }

int PdfDocument::pageCount() const { return state_ ? static_cast<int>(state_->pages.size()) : 0; }

int PdfDocument::imageCount() const { return state_ ? static_cast<int>(state_->images.size()) : 0; }

// Opening a page a second time succeeds and adds nothing, since its streams are already in listed.
bool PdfDocument::openPage(int page) {
  if (!state_ || page < 1 || page > pageCount())
    return fail(kNoSuchItem, "page " + std::to_string(page) + " does not exist");
  State& state = *state_;
  const std::size_t before = state.images.size();
  try {
    auto list = [&state](QPDFObjectHandle stream, int mergeType) {
      // The stream test comes first so that absent masks never enter listed. The first listing
      // decides the merge type: a mask already drawn as an image of its own keeps 0.
      if (!stream.isStream() || !state.listed.insert(stream.getObjGen()).second) return false;
      ListedImage image;
      image.stream = stream;
      image.mergeType = mergeType;
      QPDFObjectHandle dictionary = stream.getDict();
      const long long width = IntegerOr(dictionary, "/Width", -1);
      const long long height = IntegerOr(dictionary, "/Height", -1);
      if (width > 0 && height > 0) {
        image.width = width;
        image.height = height;
      }
      state.images.push_back(image);
      return true;
    };
    QPDFPageObjectHelper(state.pages[page - 1])
        .forEachXObject(
            true,
            [&list](QPDFObjectHandle& image, QPDFObjectHandle&, std::string const&) {
              // An image met before had its masks listed at that time, so they are not visited
              // again.
              if (!list(image, 0)) return;
              // A mask belongs to the image it masks: listed after it, never written by itself.
              QPDFObjectHandle dictionary = image.getDict();
              list(dictionary.getKey("/SMask"), 2);
              // /Mask may also be an array of colour ranges; that is no stream, and the lambda
              // passes over it.
              list(dictionary.getKey("/Mask"), 2);
            },
            // Stencil masks drawn by themselves are images of the page too.
            [](QPDFObjectHandle object) { return object.isImage(false); });
    ThrowIfWarned(*state.pdf);
    std::map<QPDFObjGen, DrawnSize> drawn;
    CollectDrawnSizes(QPDFPageObjectHelper(state.pages[page - 1]), drawn);
    state.pdf->getWarnings();  // damaged content only leaves the default resolution
    // Only entries added by this call get a resolution; an image listed by an earlier page keeps
    // the one found there.
    for (std::size_t i = before; i < state.images.size(); ++i) {
      const auto found = drawn.find(state.images[i].stream.getObjGen());
      state.images[i].resolution =
          DrawnResolution(state.images[i], found != drawn.end() ? &found->second : nullptr);
    }
  } catch (const std::bad_alloc&) {
    throw PdfLibraryError(kDamaged, "out of memory");
  } catch (const std::exception& error) {
    // A page that cannot be read adds nothing.
    for (std::size_t i = before; i < state.images.size(); ++i)
      state.listed.erase(state.images[i].stream.getObjGen());
    // The identities are erased before this cut, while the entries still hold them. If they stayed
    // in listed, a later attempt at the page would skip its images.
    state.images.resize(before);
    return fail(kDamaged, error.what());
  }
  return true;
}

int PdfDocument::mergeType(int image) const {
  if (image < 0 || image >= imageCount()) return -1;
  return state_->images[image].mergeType;
}

int PdfDocument::isSmall(int image) const {
  if (image < 0 || image >= imageCount()) return -1;
  const ListedImage& listed = state_->images[image];
  if (listed.width < 0) return 0;  // not judged: its write reports the bad size
  // One short side is enough: 2000 x 15 is small, 16 x 16 is not.
  return listed.width < kSmallImageSide || listed.height < kSmallImageSide ? 1 : 0;
}

int PdfDocument::width(int image) const {
  return image < 0 || image >= imageCount() ? -1 : static_cast<int>(state_->images[image].width);
}

int PdfDocument::height(int image) const {
  return image < 0 || image >= imageCount() ? -1 : static_cast<int>(state_->images[image].height);
}

// The output counts only when a type is returned: the JPEG route fills bytes before checking them,
// so after -1 it may hold rejected data.
int PdfDocument::imageFileBytes(int image, std::string& bytes) {
  if (image < 0 || image >= imageCount()) {
    fail(kNoSuchItem, "image " + std::to_string(image) + " does not exist");
    return -1;
  }
  ListedImage& listed = state_->images[image];
  QPDF& pdf = *state_->pdf;
  if (listed.width < 0 || listed.width > kMaxSide || listed.height > kMaxSide) {
    fail(kBadImageData, "the image size is missing or out of range");
    return -1;
  }
  const auto width = static_cast<std::uint32_t>(listed.width);
  const auto height = static_cast<std::uint32_t>(listed.height);
  std::string reason;
  try {
    QPDFObjectHandle dictionary = listed.stream.getDict();
    const std::vector<std::string> filters = FilterNames(dictionary);
    const bool mask = BoolOr(dictionary, "/ImageMask", false);
    // Only a lone filter qualifies. A chain such as ASCII85 followed by DCT reaches the filter
    // loop below and is refused there by name.
    if (filters.size() == 1 && (filters[0] == "/CCITTFaxDecode" || filters[0] == "/CCF")) {
      QPDFObjectHandle parms = FirstDecodeParms(dictionary);
      // 1728 is the PDF default for a missing /Columns. The fax rows are wrapped as they stand
      // under the image's width, so the two must agree.
      if (IntegerOr(parms, "/Columns", 1728) != listed.width) {
        fail(kNotSupported, "the fax stream's columns differ from the image's width");
        return -1;
      }
      FaxParameters fax;
      // Only the sign of /K selects the fax coding, so -5 becomes -1 and 4 becomes 1. Clamping
      // before the cast keeps huge values from changing sign.
      fax.k = static_cast<int>(std::max<long long>(-1, std::min<long long>(1, IntegerOr(parms, "/K", 0))));
      fax.blackIs1 = BoolOr(parms, "/BlackIs1", false);
      fax.byteAligned = BoolOr(parms, "/EncodedByteAlign", false);
      fax.decodeInverted = DecodeInverted(dictionary);
      const std::shared_ptr<Buffer> raw = listed.stream.getRawStreamData();
      ThrowIfWarned(pdf);
      const std::string data(reinterpret_cast<const char*>(raw->getBuffer()), raw->getSize());
      if (!WrapFaxAsTiff(data, width, height, fax, listed.resolution, bytes, reason)) {
        fail(kBadImageData, "fax image: " + reason);
        return -1;
      }
      return kTiffImage;
    }
    if (filters.size() == 1 && (filters[0] == "/DCTDecode" || filters[0] == "/DCT")) {
      const std::shared_ptr<Buffer> raw = listed.stream.getRawStreamData();
      ThrowIfWarned(pdf);
      // The raw bytes become the file unchanged, so the resolution found on the page is not used
      // here.
      bytes.assign(reinterpret_cast<const char*>(raw->getBuffer()), raw->getSize());
      if (!CheckJpeg(bytes, reason)) {
        fail(kBadImageData, "JPEG image: " + reason);
        return -1;
      }
      return kJpegImage;
    }
    for (const std::string& filter : filters) {
      if (!IsDecodableFilter(filter)) {
        fail(kNotSupported, "images compressed with " + filter + " are not supported");
        return -1;
      }
    }
    SampleLayout layout;
    layout.width = width;
    layout.height = height;
    if (mask) {
      // A stencil mask has one bit per pixel and no colour space, so neither entry is looked up.
      layout.space = SampleLayout::kMask;
      layout.bits = 1;
    } else {
      layout.bits = static_cast<int>(IntegerOr(dictionary, "/BitsPerComponent", 0));
      if (layout.bits != 1 && layout.bits != 2 && layout.bits != 4 && layout.bits != 8 &&
          layout.bits != 16) {
        fail(kNotSupported, "bits per component must be 1, 2, 4, 8 or 16");
        return -1;
      }
      if (!ParseColorSpace(dictionary.getKey("/ColorSpace"), layout, 0, reason)) {
        fail(kNotSupported, reason);
        return -1;
      }
    }
    layout.inverted = DecodeInverted(dictionary);
    // With sides of at most 2^20, four components and 16 bits, the product stays within 2^43 and
    // cannot overflow.
    if (layout.totalBytes() > kMaxDecodedBytes) {
      fail(kNotSupported, "the image is too large");
      return -1;
    }
    CappedBuffer samples(layout.totalBytes());
    try {
      // This level covers the general filters and run-length, but not DCT. The result is not
      // tested, because the length check in SamplesToPixels decides whether enough data arrived.
      listed.stream.pipeStreamData(&samples, 0, qpdf_dl_specialized, true);
    } catch (const std::length_error&) {
      // Stopped: the bytes needed are there, what follows is not wanted.
    }
    pdf.getWarnings();  // decoding complaints count only when the data comes out short
    PixelImage pixels;
    if (!SamplesToPixels(layout, samples.data(), pixels, reason) ||
        !EncodePixelsAsTiff(pixels, listed.resolution, bytes, reason)) {
      fail(kBadImageData, reason);
      return -1;
    }
    return kTiffImage;
  } catch (const std::bad_alloc&) {
    throw PdfLibraryError(kBadImageData, "out of memory");
  } catch (const std::exception& error) {
    fail(kBadImageData, error.what());
    return -1;
  }
}

int PdfDocument::writeImageFile(int image, const std::string& baseName) {
  std::string bytes;
  const int type = imageFileBytes(image, bytes);
  if (type < 0) return -1;
  const std::string name = baseName + ImageTypeExtension(type);
  // Written beside the target, then linked to its name: an existing file is never replaced, and
  // no reader sees a half-written image.
  std::string temporary = baseName + ".XXXXXX";
  // The temporary file shares the target's directory because a hard link cannot cross file
  // systems.
  const int descriptor = mkstemp(temporary.data());
  if (descriptor < 0) {
    fail(kCannotWrite, name + ": " + std::strerror(errno));
    return -1;
  }
  // A short write counts as a failure; it is not continued.
  bool written = ::write(descriptor, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  // The mask can only be read by setting it, hence the pair of calls. mkstemp creates the file for
  // its owner alone; with a mask of 022 the next step gives 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  written = ::fchmod(descriptor, 0666 & ~mask) == 0 && written;
  // close stands before the && so that it runs even after a failed write and the descriptor is not
  // leaked.
  written = ::close(descriptor) == 0 && written;
  if (!written) {
    std::remove(temporary.c_str());
    fail(kCannotWrite, name + ": " + std::strerror(errno));
    return -1;
  }
  // link fails with EEXIST when the name is taken, which makes the existence check and the
  // creation one step.
  const int linked = ::link(temporary.c_str(), name.c_str());
  // Saved at once, since the remove below may change errno. That remove runs either way: after a
  // successful link the data lives on under the final name.
  const int linkError = errno;
  std::remove(temporary.c_str());
  if (linked != 0) {
    fail(linkError == EEXIST ? kFileExists : kCannotWrite, name + ": " + std::strerror(linkError));
    return -1;
  }
  return type;
}

}  // namespace pdfimages
