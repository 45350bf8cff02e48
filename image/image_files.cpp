#include "image/image_files.h"

#include <cerrno>
#include <cstring>
#include <cwchar>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

#include "frame/error_reporter.h"
#include "frame/image_file_replacement.h"
#include "frame/main_prompts.h"
#include "frame/output_folder.h"
#include "frame/paths.h"
#include "frame/prompt_tables.h"
#include "image/definition_services.h"
#include "image/image_activation.h"
#include "image/writer_codes.h"
#include "platform/files/file_replacement.h"
#include "platform/host/database/raster_image.h"
#include "platform/host/database/utf8_text.h"
#include "platform/host/editor/command_line.h"
#include "platform/host/runtime/doc_manager.h"
#include "platform/imaging/tiff_pages.h"
#include "platform/imaging/ztil.h"
#include "raster/rastedit/redit_answers.h"

namespace {

constexpr int kCodecJpeg = 0;
constexpr int kCodecPng = 1;
constexpr int kCodecTiff = 2;

// Dots per inch written into files across (x) and down (y), each as the definition holds it (a
// fax's pixels are twice as tall as wide): outside 30..800 the definition's value is not trusted.
FileDensity FileDotsPerInch(const ZcDbRasterImageDef* definition) {
  const auto trusted = [definition](double millimetersPerPixel) {
    const double dpi = IsmResolutionPerUnit(int(definition->resolutionUnits()), millimetersPerPixel);
    return dpi < 30 || dpi > 800 ? 300 : dpi;
  };
  const ZcGeVector2d resolution = definition->resolutionMMPerPixel();
  return {trusted(resolution.x), trusted(resolution.y)};
}

void PrintPromptLine(int n) { zcutPrintf(L"\n%s\n", PromptText(n)); }

}  // namespace

bool IsmSetCompressionProperties(Ztil::FileWriteDescriptor& writer, int codecIndex, int writerCode) {
  if (auto property = writer.getProperty(Ztil::kPropertyCompression)) {
    if (codecIndex == kCodecJpeg) {
      if (auto* quality = dynamic_cast<Ztil::FormatCodecIntProperty*>(property.get())) {
        int minimum = 0, maximum = 0;
        quality->getPropertyLimits(minimum, maximum);
        quality->setValue(int(maximum * 0.9));
        writer.setProperty(*quality);
      }
    } else if (codecIndex == kCodecPng) {
      if (auto* png = dynamic_cast<Ztil::PngCompression*>(property.get())) {
        png->selectCompression(Ztil::PngCompression::kDefault);
        writer.setProperty(*png);
      }
    } else if (codecIndex == kCodecTiff) {
      if (auto* tiff = dynamic_cast<Ztil::TiffCompression*>(property.get())) {
        // A compression the frame cannot take (a CCITT coding of a colour image) falls back to
        // none.
        if (!tiff->selectCompression(TiffCompressionFromWriterCode(writerCode)))
          tiff->selectCompression(Ztil::TiffCompressionType::kNone);
        if (!writer.setProperty(*tiff)) {
          tiff->selectCompression(Ztil::TiffCompressionType::kNone);
          writer.setProperty(*tiff);
        }
      }
    }
  }
  if (codecIndex != kCodecTiff || (writerCode >= 8 && writerCode <= 11)) return false;
  auto property = writer.getProperty(Ztil::kPropertyDataOrganization);
  auto* organization = dynamic_cast<Ztil::FormatCodecDataOrganization*>(property.get());
  if (organization == nullptr) {
    zcutPrintf(L"\t  FileReadDescriptor has no DataOrganization property\n");
    return false;
  }
  const int wanted = writerCode == 6 || writerCode == 7 ? TiffOrganizationFromWriterCode(writerCode)
                                                        : Ztil::FormatCodecDataOrganization::kStrips;
  if (!organization->setOrganization(wanted)) {
    zcutPrintf(L"\t setOrganization failed \n");
    return false;
  }
  if (!writer.setProperty(*organization)) {
    zcutPrintf(L"\t fileWriter.setProperty(Org) failed \n");
    return false;
  }
  return true;
}

void IsmSetWriterProperties(Ztil::FileWriteDescriptor& writer, const FileDensity& dotsPerInch, int densityUnit,
                            bool organizationSet) {
  std::unique_ptr<Ztil::PropertySetIterator> properties = writer.newPropertySetIterator();
  std::vector<std::unique_ptr<Ztil::FormatCodecPropertyInterface>> defaults;
  for (; !properties->done(); properties->step()) {
    const Ztil::FormatCodecPropertyInterface& property = properties->property();
    const int id = property.propertyId();
    if (id == Ztil::kPropertyDensity) {
      auto density = property.clone();
      auto* d = dynamic_cast<Ztil::FormatCodecDensity*>(density.get());
      // The value is dots per inch; a file measured in centimetres gets dots per centimetre.
      const double perUnit = densityUnit == Ztil::FormatCodecDensity::kCentimeter ? 1 / 2.54 : 1;
      if (d != nullptr && d->setDensity(dotsPerInch.x * perUnit, dotsPerInch.y * perUnit, densityUnit))
        defaults.push_back(std::move(density));
    } else if (id == Ztil::kPropertyCompression ||
               (id == Ztil::kPropertyDataOrganization && organizationSet)) {
      continue;
    } else if (property.isRequired()) {
      defaults.push_back(property.clone());
    }
  }
  // Set after the walk: setting replaces entries of the set being walked.
  properties.reset();
  for (const auto& property : defaults) writer.setProperty(*property);
}

int IsmWriteImageFile(ZcDbRasterImageDef* definition, const Ztil::Image* image,
                      const wchar_t* fileName, int writerCode) {
  const int codecIndex = CodecIndexFromWriterCode(writerCode);
  const FileDensity dotsPerInch = FileDotsPerInch(definition);
  const int densityUnit = definition->resolutionUnits() == ZcDbRasterImageDef::kCentimeter
                              ? Ztil::FormatCodecDensity::kCentimeter
                              : Ztil::FormatCodecDensity::kInch;
  const Ztil::FormatCodec* codec = Ztil::ZtilFormatCodecLibrary::getFormatCodec(codecIndex);
  if (codec == nullptr) {
    zcutPrintf(L"\n Failed to getFormatCodec\n");
    return 0;
  }
  std::unique_ptr<Ztil::RowProviderInterface> rows(image->read(image->size(), Ztil::Offset(0, 0)));
  if (!rows) {
    zcutPrintf(L"\n Image error: Failed to create pipe\n");
    return 0;
  }
  if (!rows->isValid()) {
    zcutPrintf(L"\n Image error: Pipe is not valid\n");
    return 0;
  }
  if (!Ztil::FileWriteDescriptor::isCompatibleFormatCodec(codec, &rows->dataModel(), rows->size())) {
    PrintPromptLine(prompt::kFormatNotWritable);
    return 0;
  }
  Ztil::FileWriteDescriptor writer(codec);
  const std::wstring name(fileName);
  Ztil::StringBuffer buffer(2 * (name.size() + 1), name.c_str(), Ztil::StringBuffer::kWide);
  if (!writer.setFileSpecifier(Ztil::FileSpecifier(buffer, 0))) {
    zcutPrintf(L"\n Cannot set file specifics\n");
    return 0;
  }
  try {
    writer.createImageFrame(rows->dataModel(), rows->size());
    const bool organizationSet = IsmSetCompressionProperties(writer, codecIndex, writerCode);
    IsmSetWriterProperties(writer, dotsPerInch, densityUnit, organizationSet);
    // A frame the library could not write is a failed write: the caller keeps the old file.
    writer.writeImageFrame(*rows);
  } catch (const Ztil::ZTILException& error) {
    zcutPrintf(L"\n Image error: %hs\n", error.what());
    return 0;
  }
  return 1;
}

int IsmIdentifyWriterCode(const Ztil::Image* image, int& capabilityFlags) {
  const Ztil::FileReadDescriptor* reader = image ? image->fileReadDescriptor() : nullptr;
  const Ztil::FormatCodec* codec = reader ? reader->formatCodec() : nullptr;
  if (codec == nullptr) return 0;
  const std::wstring name = codec->name();
  for (int i = 0; i < Ztil::ZtilFormatCodecLibrary::numberOfCodecs(); ++i) {
    const Ztil::FormatCodec* candidate = Ztil::ZtilFormatCodecLibrary::getFormatCodec(i);
    if (candidate == nullptr || name != candidate->name()) continue;
    capabilityFlags = candidate->capabilityFlags();
    int code = WriterCodeFromCodecIndex(i);
    if (i == kCodecTiff) {
      auto property = reader->getProperty(Ztil::kPropertyCompression);
      auto* compression = dynamic_cast<Ztil::TiffCompression*>(property.get());
      static constexpr int kByCompression[] = {1, 2, 3, 4, 5, 8, 9, 10, 11};
      const int type = compression ? compression->getCompressionType() : 0;
      code = type >= 1 && type <= 8 ? kByCompression[type] : 1;
      if (type == Ztil::TiffCompressionType::kGroup4) {
        auto organizationProperty = reader->getProperty(Ztil::kPropertyDataOrganization);
        if (auto* organization =
                dynamic_cast<Ztil::FormatCodecDataOrganization*>(organizationProperty.get())) {
          static constexpr int kByOrganization[] = {6, 7, 5};
          const int value = organization->getOrganization();
          if (value >= 0 && value <= 2) code = kByOrganization[value];
        }
      }
    }
    return code;
  }
  return 0;
}

namespace {

std::string ResolvedPath(const std::string& path) {
  const std::filesystem::path given(path);
  std::error_code error;
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(given, error);
  return error ? given.lexically_normal().string() : resolved.string();
}

}  // namespace

std::string IsmResolvedFile(const std::wstring& fileName) { return ResolvedPath(FileSystemPath(fileName)); }

namespace {

// The drawing that last wrote a file in this session. The database is only compared, never
// reached through, and is forgotten when its drawing closes (another drawing may get its
// address); the title is the one the drawing had last, for a drawing no longer open.
struct FileWriter {
  const ZcDbDatabase* database = nullptr;
  std::wstring title;
  Ztil::FileStamp written;  // the file as that drawing left it
  std::wstring command;     // the command that wrote it, when not an image's save
};

// The last writer of each file (by its resolved path), so that a save refused over a changed
// file can say who changed it.
std::map<std::string, FileWriter>& FileWriters() {
  static std::map<std::string, FileWriter> writers;
  return writers;
}

FileWriter CurrentDrawing() {
  const ZcApDocManager* manager = zcDocManagerPtr();
  const ZcApDocument* document = manager != nullptr ? manager->curDocument() : nullptr;
  FileWriter writer;
  if (document != nullptr) {
    writer.database = document->database();
    writer.title = document->docTitle();
  }
  return writer;
}

// Who wrote the file as it is now: another image of this drawing, another drawing, or someone
// else.
std::wstring WriterOf(const std::string& file, const Ztil::FileStamp& now) {
  const auto found = FileWriters().find(file);
  if (found == FileWriters().end() || !(found->second.written == now)) return L"another program";
  const FileWriter& writer = found->second;
  if (writer.database == CurrentDrawing().database)
    return writer.command.empty() ? L"another image of this drawing" : writer.command + L" of this drawing";
  // A drawing still open is named as it is now: it may have been saved under another name.
  const ZcApDocManager* manager = zcDocManagerPtr();
  const ZcApDocument* open =
      manager != nullptr && writer.database != nullptr ? manager->document(writer.database) : nullptr;
  return L"drawing " + (open != nullptr ? std::wstring(open->docTitle()) : writer.title);
}

// Whether the image was read from the file at the target (by the path the file system resolves).
bool ReadFrom(const Ztil::Image& image, const std::wstring& target) {
  const Ztil::FileReadDescriptor* read = image.fileReadDescriptor();
  return read != nullptr && ResolvedPath(read->path()) == IsmResolvedFile(target);
}

// Whether writing the image to the target would put older pixels over newer ones: the image was
// read from that very file, and the file is no longer what was read (another image, drawing or
// program wrote it since). Says so, naming the file and who changed it.
bool WouldOverwriteNewerFile(const Ztil::Image& image, const std::wstring& target) {
  if (!ReadFrom(image, target)) return false;
  const Ztil::FileStamp now = Ztil::StampOfFile(FileSystemPath(target));
  if (now.size < 0 || now == image.fileReadDescriptor()->stamp()) return false;
  const std::wstring who = WriterOf(IsmResolvedFile(target), now);
  zcutPrintf(L"\n%ls was changed by %ls since this image was read from it: saving would replace "
             L"those changes with older pixels, so the image is not saved there. Save it under a "
             L"name of its own with JSAVE, or detach and attach the file again.\n",
             target.c_str(), who.c_str());
  return true;
}

// The image's pixels are now those of the file it was just written to: a later save compares the
// file with what was written, and a refused one can name this drawing.
void NoteFileWritten(ZcDbRasterImageDef* definition, const std::wstring& file) {
  IsmNoteDrawingWroteFile(FileSystemPath(file));
  Ztil::Image* image = nullptr;
  if (definition->openImage(image) != Zcad::eOk || image == nullptr) return;
  if (const Ztil::FileReadDescriptor* read = image->fileReadDescriptor()) {
    auto written = std::make_shared<Ztil::FileReadDescriptor>(*read);
    written->takeFile(FileSystemPath(file));
    image->setFileReadDescriptor(std::move(written));
  }
  definition->closeImage();
}

// A page written over a multi-page TIFF it was read from takes only the first page's place: the
// file's other pages follow it in the output as they are stored. False after a message when
// they cannot be kept, and the file is then not to be replaced.
bool KeepLaterPages(const Ztil::Image& image, const std::wstring& target, const std::wstring& output) {
  if (!ReadFrom(image, target) || Ztil::TiffPageCount(FileSystemPath(target)) < 2) return true;
  try {
    Ztil::AppendLaterTiffPages(FileSystemPath(target), FileSystemPath(output));
    return true;
  } catch (const Ztil::ZTILException& error) {
    zcutPrintf(L"\nThe other pages of %ls cannot be kept (%hs): the file is left as it was.\n",
               target.c_str(), error.what());
    return false;
  }
}

// A TIFF page written from an image read from a TIFF file gets every field of the page read that
// its pixels do not decide (texts, position, colour descriptions, private tags of other programs),
// when the file is still as it was read. False after a message when they cannot be kept.
bool KeepFieldsOfPageRead(const Ztil::Image& image, const std::wstring& output, int writerCode) {
  const Ztil::FileReadDescriptor* read = image.fileReadDescriptor();
  if (read == nullptr || read->codecIndex() != kCodecTiff || CodecIndexFromWriterCode(writerCode) != kCodecTiff ||
      !(Ztil::StampOfFile(read->path()) == read->stamp()))
    return true;
  try {
    Ztil::KeepTiffPageFields(read->path(), 0, FileSystemPath(output));
    return true;
  } catch (const Ztil::ZTILException& error) {
    zcutPrintf(L"\nThe fields of %ls cannot be kept (%hs): the image is not saved.\n",
               Utf8ToWide(read->path()).c_str(), error.what());
    return false;
  }
}

// What one write of a definition's image needs to undo when it fails.
struct OutputName {
  std::wstring path;
  bool temporary = false;
};

// A folder of the target's name is refused with a message: the image would otherwise go to a
// temporary name beside it and the definition would take that file as its own.
bool IsFolderTarget(const std::wstring& target) {
  std::error_code error;
  if (!std::filesystem::is_directory(FileSystemPath(target), error)) return false;
  zcutPrintf(L"\n%ls is a folder: an image cannot be saved under its name.\n", target.c_str());
  return true;
}

// A fresh "jovN.tif" in the folder of the file the target leads to (created empty, so that the
// name stays ours): a symbolic link's own folder may be one the user cannot write, and the new
// file takes the place of the file the link points at. A file named without a folder is in the
// current one, so the new name must not grow out of the target's own (a name near the system's
// limit would leave no room). False, saying why, when no name can be made.
bool ReserveNameBeside(const std::wstring& target, std::wstring& name) {
  const std::wstring file = Utf8ToWide(FileBehindName(FileSystemPath(target)));
  const std::wstring folder = TruncateToFolder(file);
  name = folder == file ? std::wstring() : folder;
  if (MakeUniqueTifName(name)) return true;
  const int failure = errno;
  ReportFileNotReplaced(FileSystemPath(target) + ": no new file can be made beside it: " +
                        std::strerror(failure != 0 ? failure : EEXIST));
  return false;
}

// The target itself when no file has its name, else a fresh name beside it.
bool ChooseOutputName(const std::wstring& target, OutputName& output) {
  if (!FileExists(target)) {
    output.path = target;
    return true;
  }
  std::wstring name;
  if (!ReserveNameBeside(target, name)) return false;
  output.path = name;
  output.temporary = true;
  return true;
}

// The formats the imaging library writes an image of this kind in, as "TIFF (.tif), PNG (.png)".
std::wstring WritableFormats(const Ztil::Image& image) {
  std::wstring list;
  for (int i = 0; i < Ztil::ZtilFormatCodecLibrary::numberOfCodecs(); ++i) {
    const Ztil::FormatCodec* codec = Ztil::ZtilFormatCodecLibrary::getFormatCodec(i);
    const wchar_t* extension = ExtensionOfCodecIndex(i);
    if (codec == nullptr || extension == nullptr ||
        !Ztil::FileWriteDescriptor::isCompatibleFormatCodec(codec, image.dataModel(), image.size()))
      continue;
    if (!list.empty()) list += L", ";
    list += std::wstring(codec->name()) + L" (." + extension + L")";
  }
  return list;
}

// The writer code that writes the image in the format the target's name asks for; 0 after a
// message when the library cannot write that format, or not this image in it: a file never
// gets one format under another's name.
int WriterCodeForTarget(const Ztil::Image& image, const std::wstring& target, int writerCode) {
  if (writerCode == 0) {
    int flags = 0;
    writerCode = IsmIdentifyWriterCode(&image, flags);
    if (writerCode == 0 || (flags & Ztil::FormatCodec::kCanWrite) == 0) writerCode = 1;
  }
  writerCode = WriterCodeForFileName(target.c_str(), writerCode);
  const Ztil::FormatCodec* codec =
      writerCode > 0 ? Ztil::ZtilFormatCodecLibrary::getFormatCodec(CodecIndexFromWriterCode(writerCode)) : nullptr;
  if (codec != nullptr &&
      Ztil::FileWriteDescriptor::isCompatibleFormatCodec(codec, image.dataModel(), image.size()))
    return writerCode;
  zcutPrintf(L"\nThe image cannot be saved as %ls: it can be saved as %ls.\n", target.c_str(),
             WritableFormats(image).c_str());
  // The raster file library's own formats are written by the export command.
  const wchar_t* dot = std::wcsrchr(target.c_str(), L'.');
  const std::wstring extension = dot != nullptr ? dot + 1 : L"";
  for (const wchar_t* exported : {L"cg4", L"img", L"mmr", L"rlc", L"c4", L"pcx"})
    if (wcscasecmp(extension.c_str(), exported) == 0)
      zcutPrintf(L"JEXPORT writes .%ls files.\n", exported);
  return 0;
}

// What an exception that ends a write says, on the command line.
void ReportWriteException(const char* what) { zcutPrintf(L"\n Image error: %hs\n", what); }

// A definition opened for write, closed again however the step ends.
class DefinitionForWrite {
 public:
  explicit DefinitionForWrite(ZcDbObjectId id) {
    if (zcdbOpenObject(definition_, id, ZcDb::kForWrite) != Zcad::eOk) definition_ = nullptr;
  }
  ~DefinitionForWrite() {
    if (definition_ != nullptr) definition_->close();
  }
  DefinitionForWrite(const DefinitionForWrite&) = delete;
  DefinitionForWrite& operator=(const DefinitionForWrite&) = delete;
  ZcDbRasterImageDef* get() const { return definition_; }

 private:
  ZcDbRasterImageDef* definition_ = nullptr;
};

// Writes the definition's image itself, open for the write: the writer only reads its rows, so
// a copy of a whole page would cost time and memory for nothing. 1 when written. The definition
// keeps its resolution.
int WriteImage(ZcDbRasterImageDef* definition, const std::wstring& target, const OutputName& output,
               int writerCode) {
  const ZcGeVector2d resolution = definition->resolutionMMPerPixel();
  Ztil::Image* image = nullptr;
  int written = 0;
  if (definition->openImage(image) != Zcad::eOk || image == nullptr) {
    zcutPrintf(L"\n pImage is NULL - can't copy image - Out of memory\n");
  } else {
    try {
      if (!image->isValid()) {
        zcutPrintf(L"\n pImage not valid\n");
      } else {
        writerCode = WouldOverwriteNewerFile(*image, target) ? 0 : WriterCodeForTarget(*image, target, writerCode);
        if (writerCode != 0) written = IsmWriteImageFile(definition, image, output.path.c_str(), writerCode);
        if (written && !KeepFieldsOfPageRead(*image, output.path, writerCode)) written = 0;
        if (written && output.temporary && !KeepLaterPages(*image, target, output.path)) written = 0;
      }
    } catch (...) {
      definition->closeImage();
      throw;
    }
    definition->closeImage();
  }
  if (!(definition->resolutionMMPerPixel() == resolution))
    definition->setResolutionMMPerPixel(resolution);
  return written;
}

// Whether the imaging library recognises the written file as an image file. Only its head is
// read: the pixels are those of the image in memory, which wrote it.
bool ReadsAsImageFile(const std::wstring& path) {
  const std::string name = FileSystemPath(path);
  try {
    const Ztil::FileReadDescriptor descriptor{
        Ztil::FileSpecifier(Ztil::StringBuffer(name.size(), name.c_str(), Ztil::StringBuffer::kUtf8))};
    return descriptor.formatCodec() != nullptr;
  } catch (const Ztil::ZTILException&) {
    return false;
  }
}

// The file-backed definition takes the written file as its own: a temporary file first takes the
// target's place (the old file goes only then). Answers the name in use. The image in memory
// holds the pixels just written, so it stays loaded (no decoding the file again). A written file
// that does not read as an image is removed and the exception goes on to the caller, the
// definition as it was (its file, its picture, loaded and modified); once the file is in place
// the image is saved, and what fails after is only reported.
std::wstring TakeOverFile(ZcDbRasterImageDef* definition, const std::wstring& target,
                          const OutputName& output) {
  if (!ReadsAsImageFile(output.path)) {
    RemoveFileIfExists(output.path);
    throw std::runtime_error("the written file does not read as an image");
  }
  // The new file takes the old one's place in one step, so there is never a moment without the
  // image file.
  std::string error;
  const bool clean = !output.temporary || MoveFileOver(FileSystemPath(output.path), FileSystemPath(target), "", error);
  const std::wstring inUse = clean ? target : output.path;
  try {
    if (!clean) ReportFileNotReplaced(error);
    if (clean) NoteFileWritten(definition, target);
    // Written back to the file it shows, the definition keeps the names it has: the name the
    // drawing gives for the file stays as the user gave it.
    if (inUse != definition->activeFileName()) {
      definition->setSourceFileName(inUse.c_str());
      definition->setActiveFileName(inUse.c_str());
    }
    IsmEnsureResolutionUnits(definition);
    if (!clean) zcutPrintf(L"\n \n%s", PromptText(prompt::kNewFileNotInPlace));
    zcutPrintf(L"%s", FormatPrompt(prompt::kImageSavedTo, {inUse}).c_str());
  } catch (const std::exception& error) {
    ReportWriteException(error.what());
  } catch (...) {
    ReportWriteException("an unknown error");
  }
  return inUse;
}

bool SetImageModified(ZcDbObjectId definitionId, bool modified) {
  ZcDbRasterImageDef* definition = nullptr;
  if (zcdbOpenObject(definition, definitionId, ZcDb::kForWrite) != Zcad::eOk || definition == nullptr) return false;
  definition->setImageModified(modified);
  definition->close();
  return true;
}

// Writes the definition's image to the output name; 1, or 0 with nothing of the output left.
int WriteOutput(ZcDbObjectId definitionId, const std::wstring& target, const OutputName& output,
                int writerCode) {
  int written = 0;
  try {
    const DefinitionForWrite definition(definitionId);
    if (definition.get() != nullptr) written = WriteImage(definition.get(), target, output, writerCode);
  } catch (const std::exception& error) {
    ReportWriteException(error.what());
  } catch (...) {
    ReportWriteException("an unknown error");
  }
  // The library leaves nothing of a failed write; the reserved temporary name goes too.
  if (!written && output.temporary) RemoveFileIfExists(output.path);
  return written;
}

// The written output takes the target's place and, unless the definition is embedded, the
// definition takes the target as its file. 1, or 0 with the output removed and the definition
// as it was: its picture loaded and still marked modified.
int TakeOverOutput(ZcDbObjectId definitionId, const std::wstring& target, const OutputName& output) {
  bool tookOver = false;
  try {
    const DefinitionForWrite definition(definitionId);
    if (definition.get() == nullptr) {
      if (output.temporary) RemoveFileIfExists(output.path);
      return 0;
    }
    if (IsmDefIsEmbedded(definition.get())) {
      // An embedded image has no file of its own to repoint: a temporary file that cannot take
      // the target's place counts as a failed write.
      std::string error;
      if (output.temporary && !MoveFileOver(FileSystemPath(output.path), FileSystemPath(target), "", error)) {
        ReportFileNotReplaced(error);
        RemoveFileIfExists(output.path);
        return 0;
      }
      IsmNoteDrawingWroteFile(FileSystemPath(target));
      return 1;
    }
    TakeOverFile(definition.get(), target, output);
    tookOver = true;
    definition.get()->setImageModified(false);
    return 1;
  } catch (const std::exception& error) {
    ReportWriteException(error.what());
  } catch (...) {
    ReportWriteException("an unknown error");
  }
  if (!tookOver) RemoveFileIfExists(output.path);
  return 0;
}

}  // namespace

void IsmNoteDrawingWroteFile(const std::string& path, const wchar_t* command) {
  FileWriter writer = CurrentDrawing();
  writer.written = Ztil::StampOfFile(path);
  if (command != nullptr) writer.command = command;
  FileWriters()[ResolvedPath(path)] = writer;
}

void IsmForgetDrawingFileWrites(const ZcDbDatabase* drawing) {
  for (auto& [file, writer] : FileWriters())
    if (writer.database == drawing) writer.database = nullptr;
}

int IsmWriteImageDefFile(ZcDbObjectId definitionId, const wchar_t* target, int writerCode) {
  if (target == nullptr || *target == 0) return 0;
  const std::wstring targetName(target);
  if (IsFolderTarget(targetName) || !ReadyToReplaceImageFile(FileSystemPath(targetName))) return 0;
  OutputName output;
  if (!ChooseOutputName(targetName, output)) return 0;
  if (!WriteOutput(definitionId, targetName, output, writerCode)) return 0;
  return TakeOverOutput(definitionId, targetName, output);
}

int IsmStageImageDefFile(ZcDbObjectId definitionId, const wchar_t* target, int writerCode,
                         StagedImageFile& staged) {
  if (target == nullptr || *target == 0) return 0;
  const std::wstring targetName(target);
  if (IsFolderTarget(targetName) || !ReadyToReplaceImageFile(FileSystemPath(targetName))) return 0;
  // Always a new name beside the target, also when no file has the target's name yet: until
  // the commit nothing at the target changes.
  std::wstring name;
  if (!ReserveNameBeside(targetName, name)) return 0;
  const OutputName output{name, true};
  if (!WriteOutput(definitionId, targetName, output, writerCode)) return 0;
  // The drawing written meanwhile records the image as saved, as it will be once committed.
  if (!SetImageModified(definitionId, false)) {
    RemoveFileIfExists(name);
    return 0;
  }
  staged = StagedImageFile{definitionId, targetName, name};
  return 1;
}

int IsmCommitImageDefFile(const StagedImageFile& staged) {
  if (TakeOverOutput(staged.definition, staged.target, OutputName{staged.staged, true})) return 1;
  SetImageModified(staged.definition, true);
  return 0;
}

void IsmDropImageDefFile(const StagedImageFile& staged) {
  RemoveFileIfExists(staged.staged);
  SetImageModified(staged.definition, true);
}

bool IsmReadyToWriteOverImageRead(ZcDbObjectId definitionId, const std::wstring& target, std::wstring& beside) {
  beside.clear();
  bool stale = false;
  bool paged = false;
  const DefinitionForWrite definition(definitionId);
  Ztil::Image* image = nullptr;
  if (definition.get() != nullptr && definition.get()->openImage(image) == Zcad::eOk && image != nullptr) {
    stale = WouldOverwriteNewerFile(*image, target);
    paged = !stale && ReadFrom(*image, target) && Ztil::TiffPageCount(FileSystemPath(target)) >= 2;
    definition.get()->closeImage();
  }
  if (stale) return false;
  if (!paged) return true;
  return ReadyToReplaceImageFile(FileSystemPath(target)) && ReserveNameBeside(target, beside);
}

bool IsmPlaceBesidePagedFile(const std::wstring& target, const std::wstring& beside) {
  try {
    Ztil::AppendLaterTiffPages(FileSystemPath(target), FileSystemPath(beside));
  } catch (const Ztil::ZTILException& error) {
    zcutPrintf(L"\nThe other pages of %ls cannot be kept (%hs): the file is left as it was.\n",
               target.c_str(), error.what());
    RemoveFileIfExists(beside);
    return false;
  }
  std::string error;
  if (!MoveFileOver(FileSystemPath(beside), FileSystemPath(target), "", error)) {
    ReportFileNotReplaced(error);
    RemoveFileIfExists(beside);
    return false;
  }
  IsmNoteDrawingWroteFile(FileSystemPath(target));
  return true;
}

void IsmNoteExportOverImageRead(ZcDbObjectId definitionId, const std::wstring& target) {
  const DefinitionForWrite definition(definitionId);
  if (definition.get() == nullptr) return;
  Ztil::Image* image = nullptr;
  bool own = false;
  if (definition.get()->openImage(image) == Zcad::eOk && image != nullptr) {
    own = ReadFrom(*image, target);
    definition.get()->closeImage();
  }
  if (!own) return;
  NoteFileWritten(definition.get(), target);
  definition.get()->setImageModified(false);
}

void IsmReplaceImagePixels(Ztil::Image& image, const Ztil::Image& pixels) {
  std::shared_ptr<const Ztil::FileReadDescriptor> read;
  if (const Ztil::FileReadDescriptor* descriptor = image.fileReadDescriptor())
    read = std::make_shared<Ztil::FileReadDescriptor>(*descriptor);
  image = pixels;
  image.setFileReadDescriptor(std::move(read));
}

int IsmCreateBitonalImage(Ztil::Image*& image, int width, int height) {
  Ztil::ImagePixel clear(Ztil::kPixelBit1);
  clear.setToZero();
  image = nullptr;
  try {
    auto created = std::make_unique<Ztil::Image>(Ztil::Size(width, height), Ztil::BitonalModel(), clear, 5);
    if (created->isValid()) {
      created->clear();
      image = created.release();
      return 1;
    }
  } catch (const std::bad_alloc&) {
  }
  ReportEditError(kReditEngineShutDown);
  return 0;
}

int WriteTextFile(const wchar_t* path, const char* text) {
  if (path == nullptr || text == nullptr || *text == '\0') return 0;
  std::string error;
  return ReplaceFileWithBytes(FileSystemPath(path), text, "", error) ? 1 : 0;
}

int ReactorCount(const ZcDbObject* object) {
  const ZcDbVoidPtrArray* reactors = object != nullptr ? object->reactors() : nullptr;
  if (reactors == nullptr) return 0;
  int count = 0;
  for (void* reactor : *reactors)
    if (zcdbIsPersistentReactor(reactor)) ++count;
  return count;
}

void ReplaceNameAndExtension(const wchar_t* path, const wchar_t* name, const wchar_t* extension,
                             std::wstring& result) {
  const PathParts parts = SplitPath(path != nullptr ? path : L"");
  result = JoinPath(parts.drive, parts.folder, name != nullptr ? name : parts.name,
                    extension != nullptr ? extension : parts.extension);
}
