/*
 * Turns image files into raster definitions and entities of the working drawing, makes blank image
 * files and writes the active image out under a chosen name. The attach routes (command, given
 * point, drawing's folder) all meet in IsmAttachImageFile, which settles the scale, loads the
 * file, stores the definition, and then makes the layer, the entity and the reactor between entity
 * and definition. Layer, colour, units and folders come from CurrentImageRecord, and a successful
 * attach leaves its dictionary name in LastAttachedImageDefKey. The attach functions answer 1 or
 * 0, whereas IsmCreateImageWithReactor and IsmCopyImageEntitySettings answer a host status.
 */
#include "image/image_attachment.h"

#include <unistd.h>

#include <cmath>
#include <cwchar>
#include <cwctype>
#include <exception>
#include <iterator>
#include <memory>
#include <vector>

#include "frame/command_output.h"
#include "frame/database_utilities.h"
#include "frame/dialog_mode.h"
#include "frame/error_reporter.h"
#include "frame/image_record.h"
#include "frame/image_slots.h"
#include "frame/main_prompts.h"
#include "frame/output_folder.h"
#include "frame/prompt_tables.h"
#include "image/activation_steps.h"
#include "image/definition_services.h"
#include "image/engine_wrappers.h"
#include "image/file_dialogs.h"
#include "image/image_activation.h"
#include "image/image_dictionary.h"
#include "image/ism_state.h"
#include "image/modified_image_save.h"
#include "image/pick_image.h"
#include "image/unreadable_image.h"
#include "platform/host/database/database.h"
#include "platform/host/database/dictionary.h"
#include "platform/host/database/raster_image.h"
#include "platform/host/database/units.h"
#include "platform/host/editor/command_line.h"
#include "platform/host/editor/file_search.h"
#include "platform/host/editor/sysvars.h"
#include "platform/imaging/tiff_pages.h"
#include "raster/rastedit/raster_edit.h"
#include "raster/rastedit/redit_codes.h"
#include "raster/rastedit/redit_records.h"

namespace {

// Counted before the extension is cut off, so in a short file name the extension uses up part of
// it.
constexpr std::size_t kNameCharacters = 18;
// The highest number put after a taken name: "plan" is followed by "plan_1" up to "plan_98", 99
// names in all.
constexpr int kNameSuffixes = 98;
constexpr std::size_t kPathCapacity = 1024;
// A side of this many pixels or more is refused for a new image.
constexpr double kBlankSideLimit = 131056;

// What the image dictionary holds for a new definition.
struct StoredDefinition {
  ZcDbObjectId id;
  // In pixels; PlaceEntity divides them by the resolution to get the entity's sides.
  double width = 0, height = 0;
  // The definition's resolution unit as a number; SetRasterUserScale takes 0 to mean that there is
  // none.
  int units = 0;
  // Across and down: a fax's pixels are taller than wide, and the entity shows the page at the
  // size its file states.
  double millimetersPerPixelX = 0;
  double millimetersPerPixelY = 0;
};

// Scale in drawing units per inch, or per millimetre in a metric drawing.
struct AttachScale {
  double perUnit;
  int inchUnits;     // 0 in a metric drawing
  int unitsToState;  // the INSUNITS code a drawing without units is given; 0 none
};

// The INSUNITS code whose unit is the given number of millimetres; 0 when none is.
int UnitsCodeOf(double millimetres) {
  // The walk ends at the first code without a positive length, so it relies on the named units
  // having consecutive codes from 1. The tolerance is relative, which lets a quotient such as 25.4
  // / 25.4 match its unit in spite of rounding.
  for (int code = 1; MillimetersPerDrawingUnit(code) > 0; ++code)
    if (std::fabs(MillimetersPerDrawingUnit(code) - millimetres) <= 1e-9 * millimetres) return code;
  return 0;
}

// The configured scale, unless the drawing states units of its own: those are used then, and
// the user is told. A drawing without units is to be given the configured ones, when they are a
// named unit, so that it is saved stating the units its images were placed in; that waits for
// the image to be read, so that a refused file leaves the drawing as it was.
AttachScale CurrentAttachScale() {
  // The metric flag stays the configured one even when the drawing's units replace the configured
  // scale. The size is not affected: the 25.4 divided out of perUnit here cancels the 25.4 that
  // PlaceEntity divides out of the resolution. The flag then only decides which raster user scale
  // is set.
  const bool metric = CurrentImageRecord->units == 2;
  double perInch = CurrentImageRecord->baseUnitsPerInch;
  ZcDbDatabase* database = WorkingDatabase();
  const int stated = database != nullptr ? database->insunits() : 0;
  const double millimetres = MillimetersPerDrawingUnit(stated);
  // A drawing in millimetres gives 25.4 / 1 = 25.4 units an inch; against a configured 1 that
  // differs, so 25.4 is used and the user is told. The relative tolerance keeps mere rounding from
  // raising the note.
  if (millimetres > 0 && std::fabs(25.4 / millimetres - perInch) > 1e-9 * perInch) {
    wchar_t note[200];
    std::swprintf(note, std::size(note),
                  L"The drawing states its units (INSUNITS %d): the image is placed at %g drawing "
                  L"units an inch, not at the configured %g.",
                  stated, 25.4 / millimetres, perInch);
    PromptLine(note);
    zcutPrintf(L"\n");
    perInch = 25.4 / millimetres;
  }
  // The configured scale is turned back into the length of one unit: 25.4 units an inch means 1
  // mm, 1 unit an inch means 25.4 mm. A scale that matches no named unit gives 0, and the drawing
  // stays without units.
  const int unitsToState = database != nullptr && stated == 0 && perInch > 0 ? UnitsCodeOf(25.4 / perInch) : 0;
  return {metric ? perInch / 25.4 : perInch, metric ? 0 : 1, unitsToState};
}

// Loads the file before it looks at the dictionary, so an unreadable file leaves no entry behind.
// On success the definition belongs to the drawing, name holds the key it was stored under and
// stored holds its id and measures. The name passed in is the fallback for a file name that
// filters to nothing.
Zcad::ErrorStatus CreateStoredDefinition(const wchar_t* fileName, std::wstring& name,
                                         StoredDefinition& stored) {
  std::unique_ptr<ZcDbRasterImageDef> definition(new (std::nothrow) ZcDbRasterImageDef());
  if (!definition) return Zcad::eOutOfMemory;
  Zcad::ErrorStatus status = definition->setSourceFileName(fileName);
  if (status != Zcad::eOk) {
    PromptLine(PromptText(prompt::kImageFileUnreadable));
    zcutPrintf(L"\n");
    return status;
  }
  try {
    status = definition->searchForActivePath() == Zcad::eOk
                 ? definition->setActiveFileName(definition->activeFileName())
                 : Zcad::eFileNotFound;
    if (status == Zcad::eOk) status = definition->load(true);
    // Has to come after the load and before the units and resolution are copied into stored
    // further down.
    if (status == Zcad::eOk) IsmEnsureResolutionUnits(definition.get());
  } catch (const std::exception&) {
    // An exception while searching or loading is treated as a missing file, so it ends in the same
    // message as a failed status.
    status = Zcad::eFileNotFound;
  }
  if (status != Zcad::eOk) {
    SayImageFileUnreadable(*definition, fileName);
    return status;
  }
  ZcDbDatabase* database = WorkingDatabase();
  if (database == nullptr) return Zcad::eNoDatabase;
  ZcDbObjectId dictionaryId = ZcDbRasterImageDef::imageDictionary(database);
  if (dictionaryId.isNull()) {
    status = ZcDbRasterImageDef::createImageDictionary(database, dictionaryId);
    if (status != Zcad::eOk) return status;
  }
  ZcDbDictionary* dictionary = nullptr;
  status = zcdbOpenObject(dictionary, dictionaryId, ZcDb::kForWrite);
  if (status != Zcad::eOk || dictionary == nullptr) return status != Zcad::eOk ? status : Zcad::eNullObjectPointer;
  IsmFilterDefName(fileName, name);
  const std::wstring base = name;
  // Each try is built from base, not from the previous try, which gives "plan_2" and not
  // "plan_1_2". When "plan_98" is taken too, the attach ends with eDuplicateKey and the definition
  // is freed by its unique_ptr.
  for (int suffix = 0; dictionary->has(name.c_str()); ++suffix) {
    if (suffix == kNameSuffixes) {
      dictionary->close();
      return Zcad::eDuplicateKey;
    }
    name = base + L"_" + std::to_wstring(suffix + 1);
  }
  // Ownership passes by hand here: until setAt succeeds the raw pointer must be deleted on
  // failure, and afterwards the drawing owns the object, which must then be closed and not
  // deleted.
  ZcDbRasterImageDef* raw = definition.release();
  status = dictionary->setAt(name.c_str(), raw, stored.id);
  if (status != Zcad::eOk) {
    delete raw;
    dictionary->close();
    return status;
  }
  // Copied while the definition is still open, so that PlaceEntity can size the entity without
  // opening it again.
  stored.width = raw->size().x;
  stored.height = raw->size().y;
  stored.units = int(raw->resolutionUnits());
  stored.millimetersPerPixelX = raw->resolutionMMPerPixel().x;
  stored.millimetersPerPixelY = raw->resolutionMMPerPixel().y;
  raw->close();
  dictionary->close();
  return Zcad::eOk;
}

// Without raster variables a line is printed and the attach goes on, since the entity's size does
// not depend on this setting.
void SetRasterUserScale(int units, int inchUnits) {
  ZcDbRasterVariables* variables = ZcDbRasterVariables::openRasterVariables(ZcDb::kForWrite, WorkingDatabase());
  if (variables == nullptr) {
    zcutPrintf(L"pRasterVariables is NULL\n");
    return;
  }
  // An image without a resolution unit sets the scale to 0; otherwise the drawing's side decides,
  // inch or millimetre, and not the unit the file uses.
  const int scale = units == 0 ? 0 : inchUnits ? ZcDbRasterImageDef::kInch : ZcDbRasterImageDef::kMillimeter;
  if (variables->userScale() != scale) variables->setUserScale(scale);
  variables->close();
}

// Appends the entity first and sets its properties afterwards, while it is still open from the
// append. Until the append succeeds the entity has no owner, so a failure there deletes it; later
// it may only be closed.
Zcad::ErrorStatus PlaceEntity(const StoredDefinition& stored, double x, double y, const AttachScale& scale,
                              const wchar_t* layerName, ZcDbObjectId& entityId) {
  auto* entity = new (std::nothrow) ZcDbRasterImage();
  if (entity == nullptr) return Zcad::ErrorStatus(20);
  entity->setImageDefId(stored.id);
  if (const int status = IsmAppendEntity(entity, 0); status != 0) {
    delete entity;
    return Zcad::ErrorStatus(status);
  }
  entityId = entity->objectId();
  // Resolutions are dots per inch whatever the file's unit: in millimetres for a metric drawing.
  const double perDrawingInch = scale.inchUnits == 0 ? 25.4 : 1;
  const double acrossPerInch = IsmResolutionPerUnit(stored.units, stored.millimetersPerPixelX) / perDrawingInch;
  const double downPerInch = IsmResolutionPerUnit(stored.units, stored.millimetersPerPixelY) / perDrawingInch;
  // The vectors span the whole image, not one pixel. A fax page of 1728 by 1078 pixels at 204 by
  // 98 dots an inch, at 1 unit an inch, becomes about 8.47 by 11 units. With one resolution for
  // both directions the page would come out squashed or stretched.
  const ZcGeVector3d u(stored.width / acrossPerInch * scale.perUnit, 0, 0);
  const ZcGeVector3d v(0, stored.height / downPerInch * scale.perUnit, 0);
  if (entity->setOrientation(ZcGePoint3d(x, y, 0), u, v) != Zcad::eOk) {
    PromptLine(PromptText(prompt::kImageNotPlaced));
    zcutPrintf(L"\n");
  }
  entity->setDisplayOpt(ZcDbRasterImage::kTransparent, true);
  entity->setShowClipped(false);
  // A null or empty layer name leaves the entity on the layer it got when it was appended.
  if (layerName != nullptr && *layerName != 0) entity->setLayer(layerName, true, false);
  entity->close();
  return Zcad::eOk;
}

int CreateDefAndEntity(std::wstring& name, const wchar_t* fileName, double x, double y,
                       const AttachScale& scale, ZcDbObjectId& entity, const wchar_t* layerName,
                       int layerColor) {
  StoredDefinition stored;
  if (CreateStoredDefinition(fileName, name, stored) != Zcad::eOk) return 0;
  // Needs no null test: a code other than 0 is only given when there was a working database, and
  // the definition could not have been stored without one.
  if (scale.unitsToState != 0) WorkingDatabase()->setInsunits(scale.unitsToState);
  // The layer must exist before PlaceEntity puts the entity on it.
  MakeLayer(layerName, layerColor);
  SetRasterUserScale(stored.units, scale.inchUnits);
  if (PlaceEntity(stored, x, y, scale, layerName, entity) != Zcad::eOk) {
    zcutPrintf(L"Image attached but no entity created\n");
    return 0;
  }
  ZcDbObjectId reactor;
  return IsmCreateDefReactor(reactor, stored.id, entity) == 0 ? 1 : 0;
}

// The host allocates the string and the caller must free it, so it is copied first. A variable
// that is missing or not a string gives an empty text.
std::wstring HostVariableText(const wchar_t* name) {
  resbuf value{};
  std::wstring text;
  if (name != nullptr && zcedGetVar(name, &value) == RTNORM && value.restype == RTSTR &&
      value.resval.rstring != nullptr) {
    text = value.resval.rstring;
    std::free(value.resval.rstring);
  }
  return text;
}

bool EqualNoCase(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::towlower(a[i]) != std::towlower(b[i])) return false;
  return true;
}

// Whether a definition of the drawing already has a file of the candidate's name and extension.
int AlreadyAttached(const std::wstring& candidate, bool& attached) {
  // The answer goes into attached, while the return value only says whether the dictionary could
  // be read. A drawing without an image dictionary counts as read, with nothing attached.
  attached = false;
  const ZcDbObjectId dictionaryId = ZcDbRasterImageDef::imageDictionary(WorkingDatabase());
  if (dictionaryId.isNull()) return 1;
  ZcDbDictionary* dictionary = nullptr;
  if (zcdbOpenObject(dictionary, dictionaryId, ZcDb::kForRead) != Zcad::eOk || dictionary == nullptr) return 0;
  std::unique_ptr<ZcDbDictionaryIterator> entry(dictionary->newIterator());
  for (; !attached && !entry->done(); entry->next()) {
    ZcDbObject* object = nullptr;
    // An entry that cannot be opened is passed over, so it neither counts as a match nor stops the
    // search.
    if (entry->getObject(object, ZcDb::kForRead) != Zcad::eOk || object == nullptr) continue;
    if (auto* definition = ZcDbCast<ZcDbRasterImageDef>(object); definition != nullptr && !definition->isProxy())
      attached = PathsMatch(definition->sourceFileName(), candidate.c_str(), 0, 1, 1) != 0;
    object->close();
  }
  entry.reset();
  dictionary->close();
  return 1;
}

// A multi-page file shows its first page: the user is told so, and that a save keeps the others.
void ReportPagesShown(ZcDbObjectId entityId) {
  ZcDbRasterImage* entity = nullptr;
  if (zcdbOpenObject(entity, entityId, ZcDb::kForRead) != Zcad::eOk || entity == nullptr) return;
  const ZcDbObjectId definitionId = entity->imageDefId();
  entity->close();
  ZcDbRasterImageDef* definition = nullptr;
  if (zcdbOpenObject(definition, definitionId, ZcDb::kForRead) != Zcad::eOk || definition == nullptr) return;
  // The path the file was really found under, which can differ from the source name stored in the
  // definition. Any failure before this ends silently, because the image is already attached.
  const std::wstring file = definition->activeFileName();
  definition->close();
  const int pages = Ztil::TiffPageCount(FileSystemPath(file));
  if (pages > 1)
    zcutPrintf(L"%ls has %d pages: page 1 is shown; saving it keeps the other pages as they are.\n",
               file.c_str(), pages);
}

}  // namespace

void IsmFilterDefName(const wchar_t* fileName, std::wstring& name) {
  std::wstring base = fileName != nullptr ? fileName : L"";
  // A slash separates folders only when the name has no backslash at all.
  std::size_t cut = base.rfind(L'\\');
  if (cut == std::wstring::npos) cut = base.rfind(L'/');
  if (cut != std::wstring::npos) base = base.substr(cut + 1);
  if (base.empty()) return;
  // The cut to 18 comes before the search for the dot. "site plan 2024 rev B.tif" is first cut to
  // "site plan 2024 rev", has no dot left, and becomes "site_plan_2024_rev"; "a.b.tif" loses only
  // ".tif" and becomes "a_b".
  base = base.substr(0, kNameCharacters);
  if (const std::size_t dot = base.rfind(L'.'); dot != std::wstring::npos) base.resize(dot);
  if (base.empty()) return;
  for (wchar_t& c : base)
    if (!((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9'))) c = L'_';
  name = base;
}

int IsmAttachImageFile(const wchar_t* fileName, int dialog, ZcDbObjectId& entity, double x, double y,
                       const wchar_t* layerName, int layerColor) {
  // Settled before the file is read, so the note about the drawing's units can appear even for a
  // file that is then refused. Only the change of INSUNITS waits for a successful load.
  const AttachScale scale = CurrentAttachScale();
  // Stays the dictionary name when the file name filters to nothing, as ".tif" does; a second such
  // file becomes "image_1".
  std::wstring name = L"image";
  if (CreateDefAndEntity(name, fileName, x, y, scale, entity, layerName, layerColor)) {
    zcedPrompt(FormatPrompt(prompt::kImageAttachedAs, {L"", name}).c_str());
    zcutPrintf(L"\n%s\n", fileName);
    ReportPagesShown(entity);
    // A new image whose creation fails after this point is taken back under this key.
    LastAttachedImageDefKey = name;
    return 1;
  }
  zcutPrintf(L"%s\n", FormatPrompt(prompt::kCannotAttachFile, {fileName}).c_str());
  if (dialog == 1) WarningBox(PromptText(prompt::kImageNotAttached));
  return 0;
}

int IsmAttachFromDrawingFolder(std::wstring& name, std::wstring& extension,
                               const wchar_t* const* suffixes) {
  name = HostVariableText(PromptText(prompt::kDwgNameVariable));
  const std::wstring folder = HostVariableText(L"DWGPREFIX");
  // Compared before the extension is cut off, so the prompt text has to hold the default name in
  // the form the host variable gives it.
  if (EqualNoCase(name, PromptText(prompt::kDefaultDrawingName))) return 0;
  if (const std::size_t dot = name.rfind(L'.'); dot != std::wstring::npos) name.resize(dot);
  std::wstring found, suffix;
  // The order of the suffixes is their priority, and the list ends with a null pointer. For
  // "plan.dwg" in "/jobs/" with ".tif" and ".cal", "/jobs/plan.tif" is tried first and
  // "/jobs/plan.cal" only if that is not found. No separator is added, so the folder variable must
  // end in one.
  for (int i = 0; suffixes != nullptr && suffixes[i] != nullptr && found.empty(); ++i) {
    std::vector<wchar_t> buffer(kPathCapacity, 0);
    if (zcedFindFile((folder + name + suffixes[i]).c_str(), buffer.data(), buffer.size()) == RTNORM) {
      found = buffer.data();
      suffix = suffixes[i];
    }
  }
  if (found.empty()) return 1;
  bool attached = false;
  if (!AlreadyAttached(found, attached)) return 0;
  if (attached) return 1;
  // Set only when an attach is really tried; on the earlier returns the caller's extension is left
  // as it was.
  extension = suffix;
  ZcDbObjectId entity;
  IsmAttachImageFile(found.c_str(), 0, entity, 0, 0, CurrentImageRecord->imageLayerName,
                     CurrentImageRecord->imageColor);
  if (CurrentImageRecord->activateAfterAttach == 1 && !entity.isNull()) IsmActivateAttachedImage(0, entity, 1);
  return 1;
}

namespace {

// The attach of a new image or of an unembedded one: without a drawing main prompt 782.
int AttachAtPoint(int dialog, const wchar_t* fileName, const double point[2], ZcDbObjectId& entity) {
  if (WorkingDatabase() == nullptr) {
    if (dialog)
      WarningBox(PromptText(prompt::kNoDrawingOpen));
    else
      PromptLine(PromptText(prompt::kNoDrawingOpen));
    return 0;
  }
  // Cleared first, so that an id left from an earlier image cannot pass the isNull test below.
  entity = ZcDbObjectId();
  if (!IsmAttachImageFile(fileName, dialog, entity, point[0], point[1], CurrentImageRecord->imageLayerName,
                          CurrentImageRecord->imageColor) ||
      entity.isNull())
    return 0;
  // Remembered only after success, so a refused file leaves the last insertion point in place.
  CurrentImageRecord->insertionPoint[0] = point[0];
  CurrentImageRecord->insertionPoint[1] = point[1];
  return 1;
}

}  // namespace

int IsmAttachNewImage(const wchar_t* fileName, const double point[2]) {
  const int dialog = IsmDialogFlag();
  ZcDbObjectId entity;
  if (!AttachAtPoint(dialog, fileName, point, entity)) return 0;
  // The entity must be the active image before it can be activated. If either step fails the state
  // is reset, but the definition and entity stay in the drawing; their key is in
  // LastAttachedImageDefKey.
  if (IsmSetActiveImage(entity) && IsmActivateImage(dialog)) return 1;
  IsmResetState();
  return 0;
}

int IsmAttachFileAt(const wchar_t* fileName, const double point[2], ZcDbObjectId& entity) {
  return AttachAtPoint(IsmDialogFlag(), fileName, point, entity);
}

int IsmCreateBlankImageFile(const wchar_t* fileName, int format, double angle, double columnDpi,
                            double rowDpi, double width, double height) {
  reditCreate create{};
  create.WIDTH = width;
  create.HEIGHT = height;
  create.ROW_DPI = std::trunc(rowDpi);
  create.COL_DPI = std::trunc(columnDpi);
  const double limit = CurrentImageRecord->pixelLimit;
  // A limit of 0 means that none is configured. The product is formed in doubles, so it cannot
  // wrap: two sides of 131055 pixels give about 17.2 billion, far beyond a 32-bit integer.
  if ((limit != 0 && width * height > limit) || width >= kBlankSideLimit || height >= kBlankSideLimit) {
    WarningBox(PromptText(prompt::kImageTooLarge));
    return 0;
  }
  if (const int code = RasterEdit(REDIT_CREATE, &create); code != 0) {
    ReportEditError(code);
    return 0;
  }
  // The engine's name field is fixed: a longer name is refused, never cut.
  const std::string name = FileSystemPath(fileName != nullptr ? fileName : L"");
  // The length is that of the converted narrow path, which can be longer than the wide name. A
  // length equal to the field's size is refused too, which leaves room for the terminating zero.
  if (name.empty() || name.size() >= std::size_t(kReditFileNameSize)) {
    PrintLastSystemError();
    zcutPrintf(L"%s", FormatPrompt(prompt::kUnusableName, {fileName}).c_str());
    return 0;
  }
  if (const int code = ReditSaveImage(name.c_str(), format, angle); code != 0) {
    ReportEditError(code);
    return 0;
  }
  return 1;
}

int CmdJATTACH() {
  const int dialog = IsmDialogFlag();
  try {
    if (WorkingDatabase() == nullptr) {
      if (dialog)
        WarningBox(PromptText(prompt::kNoDrawingOpen));
      else
        PromptLine(PromptText(prompt::kNoDrawingOpen));
      return 0;
    }
    // Folder and extension without a name, as the starting point of the file choice, which puts
    // the chosen file into path.
    std::wstring path = std::wstring(CurrentImageRecord->outputFolder) + CurrentImageRecord->inputExtension;
    std::wstring defaultExtension = CurrentImageRecord->inputExtension;
    std::wstring extension;
    if (!ChooseInputFile(nullptr, 79, path, defaultExtension, CurrentImageRecord->fileSuffixes, extension, 0))
      return 0;
    ZcDbObjectId entity;
    if (!IsmAttachImageFile(path.c_str(), dialog, entity, 0, 0, CurrentImageRecord->imageLayerName,
                            CurrentImageRecord->imageColor))
      return 0;
    int bitonal = 0;
    // With activation switched off the image is not even examined. An image that is not bitonal,
    // or that cannot be read for the test, still gives 1, because the attach itself succeeded.
    if (CurrentImageRecord->activateAfterAttach == 0 || !IsmImageIsBitonal(bitonal, entity) || !bitonal)
      return 1;
    if (IsmActivateAttachedImage(dialog, entity, 1)) return 1;
    PromptLine(PromptText(prompt::kNoImageChosen));
    return 0;
  } catch (const std::exception&) {
    PrintLastSystemError();
    PromptLine(PromptText(prompt::kAttachingFailed));
    return 0;
  }
}

int IsmSaveActiveImageAs() {
  // Chooses the image and a proposed path; without a target the function ends with no further
  // message. ChooseOutputFile then replaces the path and fills in the writer code, and the write
  // needs both.
  std::optional<std::wstring> target = IsmChooseSaveTarget(IsmDialogFlag());
  if (!target) return 0;
  std::wstring path = *target, extension;
  int writerCode = 0;
  if (!ChooseOutputFile(nullptr, 79, path, CurrentImageRecord->outputFolder, CurrentImageRecord->outputExtension,
                        extension, 0, writerCode))
    return 0;
  if (IsmWriteSavingDef(1, path.c_str(), writerCode)) return 1;
  PromptLine(FormatPrompt(prompt::kImageNotSavedTo, {path}).c_str());
  return 0;
}

// The caller must go by the status and not by the id: after a failed reactor the id still names
// the entity that was erased.
int IsmCreateImageWithReactor(ZcDbObjectId& entity, ZcDbObjectId definition) {
  const int created = IsmCreateImageEntityOn(entity, definition);
  if (created != Zcad::eOk) return created;
  ZcDbObjectId reactor;
  const int status = IsmCreateDefReactor(reactor, definition, entity);
  if (status == Zcad::eOk) return status;
  // An entity that no reactor ties to its definition would not follow it: take it out again.
  ZcDbObject* object = nullptr;
  if (zcdbOpenObject(object, entity, ZcDb::kForWrite) == Zcad::eOk) {
    // The entity is opened again and checked before the erase, so that another kind of object or
    // one already erased is left alone. The status returned stays that of the reactor, whatever
    // happens here.
    if (ZcDbCast<ZcDbRasterImage>(object) != nullptr && !object->isErased()) object->erase();
    object->close();
  }
  return status;
}

// Source and target must be different entities, since the source is held open for reading while
// the target is opened for writing. Settings not named here, such as a clip boundary, keep the
// target's own values.
int IsmCopyImageEntitySettings(ZcDbObjectId source, ZcDbObjectId target) {
  if (source.isNull()) return Zcad::eNotInDatabase;
  ZcDbRasterImage* from = nullptr;
  if (Zcad::ErrorStatus status = zcdbOpenObject(from, source, ZcDb::kForRead); status != Zcad::eOk) {
    zcutPrintf(L"%s\n", zcadErrorStatusText(status));
    return status;
  }
  ZcDbRasterImage* to = nullptr;
  if (Zcad::ErrorStatus status = zcdbOpenObject(to, target, ZcDb::kForWrite); status != Zcad::eOk) {
    from->close();
    zcutPrintf(L"%s\n", zcadErrorStatusText(status));
    return status;
  }
  to->setColorIndex(from->colorIndex());
  to->setLayer(from->layerId());
  to->setLinetype(from->linetypeId());
  to->setLinetypeScale(from->linetypeScale());
  to->setVisibility(from->visibility());
  to->setDisplayOpt(ZcDbRasterImage::kTransparent, true);
  to->setShowClipped(false);
  ZcGePoint3d origin;
  ZcGeVector3d u, v;
  // The vectors carry the size as well as the direction, so the target covers the same rectangle
  // as the source even when its image has another number of pixels.
  from->getOrientation(origin, u, v);
  to->setOrientation(origin, u, v);
  to->close();
  from->close();
  return Zcad::eOk;
}

int IsmEnsureImageDictionary() {
  ZcDbDatabase* database = WorkingDatabase();
  if (database == nullptr) {
    zcutPrintf(L"%s", PromptText(prompt::kNoImageDictionary));
    return 0;
  }
  // An existing dictionary is left untouched, so repeated calls do no harm.
  if (!ZcDbRasterImageDef::imageDictionary(database).isNull()) return 1;
  ZcDbObjectId id;
  const Zcad::ErrorStatus status = ZcDbRasterImageDef::createImageDictionary(database, id);
  if (status != Zcad::eOk) {
    zcutPrintf(L"%s\n", zcadErrorStatusText(status));
    return 0;
  }
  return 1;
}

int IsmEraseAllImageDefs() {
  Zcad::ErrorStatus status;
  ZcDbDictionary* dictionary = OpenImageDictionary(ZcDb::kForWrite, status);
  if (dictionary == nullptr) {
    // A drawing that has no image dictionary has nothing to erase, so that case gives 0 without a
    // message.
    if (status != Zcad::eKeyNotFound) zcutPrintf(L"%s\n", zcadErrorStatusText(status));
    return 0;
  }
  std::unique_ptr<ZcDbDictionaryIterator> entries(dictionary->newIterator());
  for (; !entries->done(); entries->next()) {
    ZcDbObject* object = nullptr;
    status = entries->getObject(object, ZcDb::kForWrite);
    if (status != Zcad::eOk) {
      zcutPrintf(L"%s\n", zcadErrorStatusText(status));
      // One definition that cannot be opened or erased does not stop the others. The result is
      // therefore 1 once the dictionary was opened, even if some definitions remain.
      continue;
    }
    // Proxies and objects of other classes stay in the dictionary. Image entities are not touched
    // here, so those that used an erased definition remain in the drawing.
    if (ZcDbCast<ZcDbRasterImageDef>(object) != nullptr && !object->isProxy()) {
      status = object->erase();
      if (status != Zcad::eOk) zcutPrintf(L"%s\n", zcadErrorStatusText(status));
    }
    object->close();
  }
  dictionary->close();
  return 1;
}
