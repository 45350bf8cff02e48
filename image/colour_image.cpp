/*
 * Reads a raster image through its host definition, finds which colours its pixels use, spreads
 * those colours over engine layers, saves and attaches separated images, and reduces colours in
 * place. Init must come first, since the other steps rely on the ids, size and resolution it
 * stores. For a separation, CountImageColors fills three parallel tables, and a colour's position
 * in them is also its slot and layer number. CreateColorLayers then draws the layers, and
 * WriteSeparatedImages merges and saves them under the names SetOutputNames prepared.
 * OpenReadImage and CloseImage share one open definition and image between these steps, while
 * ReduceColors opens its own.
 */
#include "image/colour_image.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <new>

#include "frame/database_utilities.h"
#include "frame/error_reporter.h"
#include "frame/image_record.h"
#include "frame/image_slots.h"
#include "frame/main_prompts.h"
#include "frame/output_folder.h"
#include "frame/prompt_tables.h"
#include "image/colour_reduction.h"
#include "image/colour_row_pixels.h"
#include "image/colour_separation.h"
#include "image/definition_services.h"
#include "image/engine_wrappers.h"
#include "image/file_type_tables.h"
#include "image/image_activation.h"
#include "image/image_attachment.h"
#include "image/reduced_originals.h"
#include "platform/host/database/database.h"
#include "platform/host/database/raster_image.h"
#include "platform/host/database/symbol_tables.h"
#include "platform/host/editor/command_line.h"
#include "platform/host/editor/progress_meter.h"
#include "platform/imaging/ztil.h"
#include "raster/rastedit/raster_edit.h"
#include "raster/rastedit/redit_codes.h"
#include "raster/rastedit/redit_records.h"

namespace {

constexpr int kDrawingColoursDialogPrompt = 201;

void PrintPrompt(int n) { zcutPrintf(L"%s", PromptText(n)); }

// The pointer that read() returns belongs to the caller, so holding it in a ProviderPtr frees it
// on every early return.
struct DeleteProvider {
  void operator()(Ztil::RowProviderInterface* provider) const { delete provider; }
};
using ProviderPtr = std::unique_ptr<Ztil::RowProviderInterface, DeleteProvider>;

// A provider of the whole image, or null with the caller's message when it cannot be made or is
// not valid. Rows narrower than pixels of the accessor's depth, or an image no longer of the size
// Init read, would be read beyond their end: such a provider counts as not valid.
ProviderPtr ReadWholeImage(const Ztil::Image& image, const Ztil::Size& expected,
                           const RowPixelAccessor& accessor, const wchar_t* caller) {
  ProviderPtr provider(image.read(image.size(), Ztil::Offset(0, 0)));
  if (!provider) {
    zcutPrintf(L"\n %s - Failed to create pipe\n", caller);
    return nullptr;
  }
  // Depths other than 1 and 8 are measured as 32 bits a pixel, the widest case, so a provider with
  // narrower rows is refused here instead of being read past its end.
  const int bits = accessor.bitsPerPixel() == 1 || accessor.bitsPerPixel() == 8
                       ? accessor.bitsPerPixel()
                       : 32;
  if (!provider->isValid() || !(provider->size() == expected) ||
      Ztil::RowBytes(bits, provider->size().width) > provider->bytesPerRow()) {
    zcutPrintf(L"\n %s - Pipe is not valid\n", caller);
    return nullptr;
  }
  return provider;
}

}  // namespace

// An object destroyed while its image is open still closes it and gives the definition back to the
// host.
CIsmColorImage::~CIsmColorImage() { CloseImage(); }

void CIsmColorImage::Reset() {
  // This has to come before the fields are cleared: CloseImage compares the definition's
  // resolution with mmPerPixel_ and would otherwise write the cleared value into the drawing.
  CloseImage();
  entity_ = ZcDbObjectId();
  definition_ = ZcDbObjectId();
  colourCount_ = 0;
  paletteSize_ = 0;
  mmPerPixel_ = ZcGeVector2d();
  resolutionUnits_ = 0;
  size_ = ZcGeVector2d();
  width_ = 0;
  height_ = 0;
  colourDepth_ = 0;
  dpi_ = 0;
}

int CIsmColorImage::Init(ZcDbObjectId entity) {
  Reset();
  entity_ = entity;
  if (entity.isNull()) {
    PrintPrompt(prompt::kImageCannotBeOpened);
    zcutPrintf(L" Can't open NULL image def\n");
    return 0;
  }
  ZcDbRasterImage* image = nullptr;
  // If the entity does not open as a raster image, definition_ keeps the null id from Reset, and
  // opening the definition below then fails with the message.
  if (zcdbOpenObject(image, entity, ZcDb::kForRead) == Zcad::eOk) {
    image->getPixelToModelTransform(pixelToModel_);
    definition_ = image->imageDefId();
    image->close();
  }
  ZcDbRasterImageDef* definition = nullptr;
  if (zcdbOpenObject(definition, definition_, ZcDb::kForRead) != Zcad::eOk) {
    PrintPrompt(prompt::kImageCannotBeOpened);
    zcutPrintf(L" Can't open image def\n");
    return 0;
  }
  // The resolution must be stored before OpenReadImage is called further down, because CloseImage
  // puts this value back into the definition.
  mmPerPixel_ = definition->resolutionMMPerPixel();
  resolutionUnits_ = definition->resolutionUnits();
  size_ = definition->size();
  colourDepth_ = definition->colorDepth();
  organization_ = definition->organization();
  const std::wstring active = definition->activeFileName();
  sourceFileName_ = definition->sourceFileName();
  definition->close();
  // The separator stays with the folder, so folder_ + fileName_ gives the full path again:
  // "C:\plans\a.tif" splits into "C:\plans\" and "a.tif". A slash counts only when there is no
  // backslash, and a bare file name leaves the folder empty.
  std::size_t split = active.rfind(L'\\');
  if (split == std::wstring::npos) split = active.rfind(L'/');
  folder_ = split == std::wstring::npos ? L"" : active.substr(0, split + 1);
  fileName_ = split == std::wstring::npos ? active : active.substr(split + 1);

  dpi_ = IsmWholeResolution(IsmResolutionPerUnit(resolutionUnits_, mmPerPixel_.x));
  if (!OpenReadImage()) return 0;
  const Ztil::DataModel& model = *image_->dataModel();
  // Only a palette model sets a count here; for the others it stays at 0 from Reset until
  // CountImageColors runs. An unknown model prints a message but does not make Init fail.
  switch (int(model.dataModelType())) {
    case Ztil::DataModel::kRgbPalette:
      colourCount_ = static_cast<const Ztil::RgbPaletteModel&>(model).numEntries();
      break;
    case 0: case 1: case 3: case 4:
      break;
    default:
      zcutPrintf(L"\t  Error no known datamodeltype: %s", L"CIsmColorImage::Init");
      break;
  }
  paletteSize_ = colourCount_;
  width_ = image_->size().width;
  height_ = image_->size().height;
  bitsPerPixel_ = model.bitsPerPixel();
  // Nothing stays open between calls: the later steps open the image again from the stored ids.
  CloseImage();
  return 1;
}

int CIsmColorImage::OpenReadImage() {
  // Opens are not counted, so one CloseImage closes the image however often this was called.
  if (image_ != nullptr) return 1;
  if (entity_.isNull() || definition_.isNull()) {
    zcutPrintf(L" _openReadImage - Init() not called\n");
    return 0;
  }
  Zcad::ErrorStatus status = zcdbOpenObject(openDefinition_, definition_, ZcDb::kForWrite);
  if (status != Zcad::eOk) {
    // CloseImage takes a non-null pointer here as an open definition, so a failed open must leave
    // it null.
    openDefinition_ = nullptr;
    zcutPrintf(L"%s", zcadErrorStatusText(status));
    PrintPrompt(prompt::kImageCannotBeOpened);
    zcutPrintf(L" _openReadImage - Can't open image def\n");
    return 0;
  }
  status = openDefinition_->openImage(image_);
  if (status != Zcad::eOk || image_ == nullptr) {
    zcutPrintf(L"%s", zcadErrorStatusText(status));
    zcutPrintf(L" _openReadImage - Can't open image (IeImg)\n");
    // The definition is already open for write at this point, so a failed image open must still
    // release it.
    CloseImage();
    return 0;
  }
  if (!image_->isValid()) {
    zcutPrintf(L"\n _openReadImage - pImage not valid\n");
    CloseImage();
    return 0;
  }
  return 1;
}

// May be called at any time, also twice or after a failed open. The image is closed before the
// definition that owns it, and both pointers are cleared so that the next OpenReadImage starts
// afresh.
void CIsmColorImage::CloseImage() {
  if (openDefinition_ == nullptr) {
    image_ = nullptr;
    return;
  }
  if (image_ != nullptr) openDefinition_->closeImage();
  image_ = nullptr;
  // The resolution can only be written while the definition is still open. A difference in x
  // decides, and then both components are written.
  if (openDefinition_->resolutionMMPerPixel().x != mmPerPixel_.x)
    openDefinition_->setResolutionMMPerPixel(mmPerPixel_);
  openDefinition_->close();
  openDefinition_ = nullptr;
}

int CIsmColorImage::CountImageColors() {
  // A bitonal image is answered from the stored definition data alone, without opening the image.
  if (organization_ == 0 || colourDepth_ == 1) {
    colourCount_ = paletteSize_ = 2;
    return 2;
  }
  if (colourDepth_ != 8 && colourDepth_ != 24 && colourDepth_ != 32) {
    colourCount_ = paletteSize_ = 0;
    return 0;
  }
  // Palette counting only increments these entries, so without the zeros a second count would add
  // to the first. The palette indices start as each entry's own position, which is what stays for
  // an image without a palette.
  std::fill_n(useCount_.begin(), kCountLimit, 0);
  for (int i = 0; i < kCountLimit; ++i) paletteIndex_[std::size_t(i)] = i;
  if (!OpenReadImage()) return 0;
  const auto* palette = dynamic_cast<const Ztil::RgbPaletteModel*>(image_->dataModel());
  if (palette != nullptr) {
    colourCount_ = paletteSize_ = palette->numEntries();
    for (int i = 0; i < palette->numEntries(); ++i)
      colour_[std::size_t(i)] = ColourWord(palette->entries()[std::size_t(i)]);
    CountPaletteImageColors();
  } else {
    CountColors();
  }
  CloseImage();
  return colourCount_;
}

int CIsmColorImage::CountPaletteImageColors() {
  const RowPixelAccessor accessor(colourDepth_, organization_ == 1);
  ProviderPtr provider = ReadWholeImage(*image_, {width_, height_}, accessor, L"CountPaletteImageColors");
  if (!provider) return 0;
  Ztil::DataBuffer row(std::size_t(provider->bytesPerRow()));
  for (std::int32_t y = 0; y < height_; ++y) {
    provider->getNextRow(row);
    for (std::int32_t x = 0; x < width_; ++x) {
      const std::uint32_t index = accessor.get(row.dataPtr(), x);
      // An index of 256 or more has no place in the compaction below and is not counted.
      if (index < 256) ++useCount_[index];
    }
  }
  // Used entries move to the front in palette order, each remembering its palette index.
  int used = 0;
  // The write position never passes the read position, so compacting in place loses nothing. Use
  // counts 5, 0, 7 become 5, 7 with palette indices 0, 2.
  for (int m = 0; m < 256; ++m) {
    if (useCount_[std::size_t(m)] == 0) continue;
    useCount_[std::size_t(used)] = useCount_[std::size_t(m)];
    colour_[std::size_t(used)] = colour_[std::size_t(m)];
    paletteIndex_[std::size_t(used)] = m;
    ++used;
  }
  // Entries that moved forward leave their old counts behind; in the example the 7 would still
  // stand at position 2 and look like a third colour in use.
  std::fill(useCount_.begin() + used, useCount_.begin() + 256, 0);
  // Only colourCount_ shrinks. paletteSize_ keeps the number of palette entries, so the two differ
  // when some entries are unused.
  if (used < 256) colourCount_ = used;
  return 1;
}

int CIsmColorImage::CountColors() {
  const RowPixelAccessor accessor(*image_->dataModel());
  ProviderPtr provider = ReadWholeImage(*image_, {width_, height_}, accessor, L"CountColors");
  if (!provider) return 0;
  Ztil::DataBuffer row(std::size_t(provider->bytesPerRow()));
  int found = 0;
  for (std::int32_t y = 0; y < height_ && found < kCountLimit; ++y) {
    provider->getNextRow(row);
    for (std::int32_t x = 0; x < width_; ++x) {
      const std::uint32_t word = accessor.get(row.dataPtr(), x);
      // The search covers only the colours found in this run, so words left in the table by an
      // earlier count cannot match.
      const auto end = colour_.begin() + found;
      const auto hit = std::find(colour_.begin(), end, word);
      if (hit != end) {
        ++useCount_[std::size_t(hit - colour_.begin())];
        continue;
      }
      colour_[std::size_t(found)] = word;
      useCount_[std::size_t(found)] = 1;
      // Leaving the inner loop also ends the outer one through its condition. A result of 260
      // therefore means at least 260 colours, with use counts that cover only the pixels read so
      // far.
      if (++found == kCountLimit) break;
    }
  }
  colourCount_ = paletteSize_ = found;
  return found;
}

// The result need not be a multiple of 4: width 10 gives 41 / 8 = 5 bytes. Callers that need whole
// 32-bit words must round it up themselves.
std::int32_t PackedColourRowBytes(std::int32_t width) { return (width + 31) / 8; }

// Makes one full pass over the image for each used colour, with a new provider each time because
// rows are only delivered forwards. The time therefore grows with the number of colours times the
// number of pixels.
int drawColorImageToToolBoxLayers(CIsmColorImage& image) {
  if (!image.OpenReadImage()) return 0;
  const RowPixelAccessor accessor(*image.image_->dataModel());
  const bool palette = accessor.hasPalette();
  // Whole 32-bit words, as the engine takes its rows.
  std::vector<std::uint32_t> words;
  try {
    // Adding 3 before dividing by 4 rounds the bytes up to whole words: width 100 gives 16 bytes
    // and 4 words, width 10 gives 5 bytes and 2 words. The words start at zero, which the drawing
    // loop relies on.
    words.assign(std::size_t(PackedColourRowBytes(image.width_) + 3) / 4, 0);
  } catch (const std::bad_alloc&) {
    image.CloseImage();
    return 0;
  }
  auto* packed = reinterpret_cast<std::uint8_t*>(words.data());

  zcutPrintf(L" \n");
  zcedSetStatusBarProgressMeter(DialogPromptText(kDrawingColoursDialogPrompt), 0, 100);
  // Whole percent for each colour: three colours give steps of 33 and meter positions 0, 33 and
  // 66. The test avoids a division by zero when there are no colours.
  const int step = image.colourCount_ > 0 ? 100 / image.colourCount_ : 0;
  int result = 1;
  for (int c = 0; c < image.colourCount_ && result == 1; ++c) {
    zcedSetStatusBarProgressMeterPos(c * step);
    if (image.useCount_[std::size_t(c)] == 0) continue;
    int status = SelectImageSlot(c);
    ProviderPtr provider;
    if (status == 0) {
      provider = ReadWholeImage(*image.image_, {image.width_, image.height_}, accessor,
                                L"drawColorImageToToolBoxLayers");
      if (!provider) result = 0;
    }
    // Pixels of a palette image hold palette indices, and compaction may have moved the entry:
    // colour 1 of the table can be palette index 2. Comparing with c itself would draw the wrong
    // pixels.
    const std::uint32_t value = palette ? std::uint32_t(image.paletteIndex_[std::size_t(c)])
                                        : image.colour_[std::size_t(c)];
    Ztil::DataBuffer row(provider ? std::size_t(provider->bytesPerRow()) : 0);
    for (std::int32_t y = 0; provider && status == 0 && y < image.height_; ++y) {
      provider->getNextRow(row);
      bool any = false;
      for (std::int32_t x = 0; x < image.width_; ++x) {
        if (accessor.get(row.dataPtr(), x) != value) continue;
        // The leftmost pixel is the highest bit of its byte: x = 10 sets 0x80 >> 2 = 0x20 in byte
        // 1.
        packed[x / 8] |= std::uint8_t(0x80 >> (x % 8));
        any = true;
      }
      // A row without the colour is not sent. Its buffer is still all zero, because it is cleared
      // after each row that was written.
      if (!any) continue;
      reditRowWords record{y, words.data()};
      status = RasterEdit(kReditWriteRowWords, &record);
      std::fill(words.begin(), words.end(), 0);
    }
    // A layer left without its colour's pixels fails the drawing.
    if (status != 0) {
      ReportEditError(status);
      result = 0;
    }
  }
  zcedRestoreStatusBar();
  image.CloseImage();
  return result;
}

int CIsmColorImage::CreateColorLayers() {
  int status = 0;
  // Slot, layer and colour share one number. The slot is selected before its layer is created, and
  // the first failure ends the loop before anything is drawn.
  for (int i = 0; i < colourCount_ && status == 0; ++i) {
    status = SelectImageSlot(i);
    if (status == 0) status = ReditCreateLayer(i, width_, height_, dpi_, dpi_);
  }
  if (status != 0) return 0;
  try {
    return drawColorImageToToolBoxLayers(*this);
  } catch (const std::exception&) {
    // An exception skips the clean-up at the end of the drawing function, so the status bar and
    // the open image are put back here.
    zcedRestoreStatusBar();
    CloseImage();
    return 0;
  }
}

int CIsmColorImage::CloseColorLayers() {
  int status = 0;
  // REDIT_CLOSE is given no layer number, so the colour's slot has to be made current first.
  for (int n = colourCount_ - 1; n >= 0 && status == 0; --n) {
    status = SelectImageSlot(n);
    if (status == 0) status = RasterEdit(REDIT_CLOSE, nullptr);
  }
  if (status != 0) ReportEditError(status);
  return status == 0 ? 1 : 0;
}

// The format goes both in and out: the caller must pass the value left here on to
// WriteSeparatedImages, or file content and extension could disagree. Only the last extension is
// cut off, so "plan.v2.tif" gives "plan.v2".
int CIsmColorImage::SetOutputNames(std::int32_t& format) {
  const std::size_t dot = fileName_.rfind(L'.');
  outputBaseName_ = dot == std::wstring::npos ? fileName_ : fileName_.substr(0, dot);
  if (!FileTypesSaveBitonal().extensionFromFormat(format, outputExtension_)) {
    outputExtension_ = L"tif";
    format = 22;
  }
  return 1;
}

int CIsmColorImage::AttachSeparatedImage(const wchar_t* fileName, const wchar_t* layerName) {
  ZcDbObjectId attached;
  if (!IsmAttachImageFile(fileName, 1, attached, 0.0, 0.0, layerName,
                          CurrentImageRecord->imageColor))
    return 0;
  // The image is already attached when its attributes are copied, so a 0 from this step does not
  // mean that nothing was added to the drawing.
  return IsmCloneImageAttributes(attached, entity_) ? 1 : 0;
}

namespace {

// The layer's name for an output image of the separation by the layer mode; empty for the
// configured image layer.
std::wstring SeparatedLayerName(const CColorSepData& data, std::int32_t image, std::int32_t layerMode) {
  std::wstring name;
  // A failed lookup in mode 3 clears whatever the name holds, so that the caller falls back to the
  // configured layer.
  if (layerMode == 2) {
    name = data.ImageName(image);
  } else if (layerMode == 3 && data.ImageLayerName(image, name) == 0) {
    name.clear();
  }
  return name;
}

}  // namespace

// Expects the colour layers to be drawn and SetOutputNames to have been called. Images are
// finished one at a time, so a failure at the third leaves the files and attachments of the first
// two in place.
int CIsmColorImage::WriteSeparatedImages(const CColorSepData& data, std::int32_t format,
                                         std::int32_t layerMode) {
  for (std::int32_t i = 0; i < data.imageCount(); ++i) {
    if (data.ColourCountOfImage(i) == 0) continue;
    std::int32_t outputLayer = -1;
    // The first colour of the image gives the layer that collects the rest: for colours 1, 4 and
    // 6, layers 4 and 6 are merged into layer 1. The value -1 means that none has been met yet.
    for (std::int32_t c = 0; c < data.colourCount(); ++c) {
      if (data.ImageOfColour(c) != i) continue;
      if (outputLayer < 0) {
        outputLayer = c;
      } else if (const int status = ReditMergeLayers(outputLayer, c); status != 0) {
        ReportEditError(status);
        return 0;
      }
    }
    const std::wstring name = data.ImageName(i);
    const std::wstring file = SeparatedImagePath(folder_, name, outputBaseName_, outputExtension_);
    // The save call names no layer, so the slot holding the merged result must be current before
    // it.
    if (const int status = SelectImageSlot(outputLayer); status != 0) {
      ReportEditError(status);
      return 0;
    }
    // The engine's name field is fixed, and a name must not lead out of the folder.
    const std::string path = FileSystemPath(file);
    // A path exactly as long as the field is refused too, which leaves room for the terminating
    // zero. errno is set by hand because no system call has failed, yet the message is printed
    // from it.
    if (IsValidImageName(name) == 0 || path.empty() || path.size() >= std::size_t(kReditFileNameSize)) {
      errno = IsValidImageName(name) == 0 ? EINVAL : ENAMETOOLONG;
      PrintLastSystemError();
      zcutPrintf(L"%s", FormatPrompt(prompt::kUnusableName, {file.c_str()}).c_str());
      return 0;
    }
    if (const int status = ReditSaveImage(path.c_str(), format, 0); status != 0) {
      ReportEditError(status);
      return 0;
    }
    std::wstring layer = SeparatedLayerName(data, i, layerMode);
    if (layer.empty()) layer = CurrentImageRecord->imageLayerName;
    // The file must be complete on disk before this call, since the attachment refers to it by
    // name.
    const int attached = AttachSeparatedImage(file.c_str(), layer.c_str());
    zcutPrintf(L"\n");
    if (attached == 0) return 0;
  }
  return 1;
}

int FillSeparationColors(const CIsmColorImage& image, CColorSepData& data) {
  ClrSepPalette* palette = data.palette();
  if (palette == nullptr) return 0;
  // The smallest of the three sizes keeps every index inside both tables. A negative count is
  // raised to 0 first, as it would turn into a huge number when made unsigned.
  const std::size_t count =
      std::min({std::size_t(std::max(image.colourCount(), 0)), palette->entries.size(),
                image.colours().size()});
  for (std::size_t i = 0; i < count; ++i) {
    const Ztil::RgbColor colour = ColourOfWord(image.colours()[i]);
    ClrSepPaletteEntry& entry = palette->entries[i];
    if (image.organization() == 2) {
      entry = {colour.red, colour.red, colour.red, 0};
    } else {
      entry = {colour.red, colour.green, colour.blue, 0};
    }
  }
  return 1;
}

int MakeSeparationLayers(const CColorSepData& data) {
  int made = 1;
  for (std::int32_t i = 0; i < data.imageCount(); ++i) {
    // A failure does not stop the loop: the remaining layers are still made, and the result
    // reports that at least one is missing.
    if (data.ColourCountOfImage(i) == 0) continue;
    if (MakeLayer(data.ImageName(i), CurrentImageRecord->imageColor) == 0) made = 0;
  }
  return made;
}

namespace {

// A hash of the size and of the colour each pixel shows: a palette image whose reduction only
// reordered its palette and indices shows what it showed.
std::uint64_t ShownColours(const Ztil::Image& image) {
  const Ztil::DataModel& model = *image.dataModel();
  const RowPixelAccessor pixels(model);
  Ztil::RgbColor palette[256];
  if (const auto* entries = dynamic_cast<const Ztil::RgbPaletteModel*>(&model))
    entries->getEntries(0, std::min(entries->numEntries(), 256), palette);
  const Ztil::Size size = image.size();
  // The size is the starting value, width in the upper 32 bits and height in the lower, so images
  // of different shape start from different values.
  std::uint64_t hash = (std::uint64_t(std::uint32_t(size.width)) << 32) | std::uint32_t(size.height);
  for (std::int32_t y = 0; y < size.height; ++y) {
    const std::uint8_t* row = image.row(y);
    // Multiplying after each xor makes the position of a colour count as well as its value. The
    // multiplier is odd, so no step loses information, and a change in the shown colour of a
    // single pixel always gives a different hash.
    for (std::int32_t x = 0; x < size.width; ++x)
      hash = (hash ^ pixels.getColor(row, x, palette)) * 0x100000001B3ull;
  }
  return hash;
}

}  // namespace

// Works through local pointers and leaves image_ and openDefinition_ alone, so the counts and
// tables of this object still describe the image as it was before the reduction.
int CIsmColorImage::ReduceColors(std::int32_t target) {
  ZcDbRasterImageDef* definition = nullptr;
  if (zcdbOpenObject(definition, definition_, ZcDb::kForWrite) != Zcad::eOk) {
    PrintPrompt(prompt::kImageCannotBeOpened);
    zcutPrintf(L" Can't open image def\n");
    return 0;
  }
  // Read before the image is opened, so that a change the host makes while it is open can be
  // undone on closing.
  const ZcGeVector2d resolution = definition->resolutionMMPerPixel();
  Ztil::Image* image = nullptr;
  const Zcad::ErrorStatus status = definition->openImage(image);
  if (status != Zcad::eOk || image == nullptr || !image->isValid()) {
    if (status != Zcad::eOk) {
      zcutPrintf(L"%s", zcadErrorStatusText(status));
      PrintPrompt(prompt::kImageCannotBeOpened);
      zcutPrintf(L" Can't open image (IeImg)\n");
    } else if (image == nullptr) {
      PrintPrompt(prompt::kImageCannotBeOpened);
      zcutPrintf(L" Pimage is NULL\n");
    } else {
      definition->closeImage();
      zcutPrintf(L"\n pImage not valid\n");
    }
    definition->close();
    return 0;
  }
  // The image and the definition close on every way out, an exception of the quantizer too;
  // the definition is marked modified when a colour changed (a reduction keeping every colour, or
  // one that failed before writing, leaves nothing to save).
  struct CloseAfterReduction {
    ZcDbRasterImageDef* definition;
    Ztil::Image* image;
    ZcGeVector2d resolution;
    std::uint64_t colours;
    // The pixels are hashed again while the image is still open and compared with the hash taken
    // before the reduction. The modified mark and the resolution both need the definition open, so
    // closing it comes last.
    ~CloseAfterReduction() {
      if (ShownColours(*image) != colours) definition->setImageModified(true);
      definition->closeImage();
      if (definition->resolutionMMPerPixel().x != resolution.x)
        definition->setResolutionMMPerPixel(resolution);
      definition->close();
    }
  } closer{definition, image, resolution, ShownColours(*image)};
  IsmNoteReducedOriginal(definition_, definition->activeFileName());
  ColorReductionContext context;
  context.definition = definition;
  context.image = image;
  context.targetCount = target;
  context.darkIndex = 0;
  // The result is worked out before the closing object is destroyed, so the second hash sees the
  // finished pixels, and the definition is closed by the time the caller continues.
  return ColorReduction(context) ? 1 : 0;
}

int ListUnlockedLayerNames(std::vector<std::wstring>& names) {
  ZcDbDatabase* database = WorkingDatabase();
  ZcDbLayerTable* table = nullptr;
  if (database == nullptr || database->getLayerTable(table, ZcDb::kForRead) != Zcad::eOk) return 0;
  ZcDbSymbolTableIterator* iterator = nullptr;
  if (table->newIterator(iterator) == Zcad::eOk) {
    // A record that cannot be opened is skipped, and each one opened is closed before the next
    // step. The iterator belongs to this function and is deleted before the table is closed.
    for (; !iterator->done(); iterator->step()) {
      ZcDbLayerTableRecord* layer = nullptr;
      if (iterator->getRecord(layer, ZcDb::kForRead) != Zcad::eOk) continue;
      std::wstring name;
      if (!layer->isLocked() &&
          GetterToNewString<ZcDbSymbolTableRecord>(*layer, &ZcDbSymbolTableRecord::getName,
                                                   name) == Zcad::eOk)
        names.push_back(name);
      layer->close();
    }
    delete iterator;
  }
  table->close();
  return 1;
}
