/*
 * Moves pictures between files, the layer records and the one working set in the engine state.
 * Loading and creating both end in InstallWorkImage, which replaces the working image; saving
 * merges a pending selection first and writes through a pending file. While a layer is current,
 * its picture and context live in the engine state, and MakeLayerCurrent writes them to the record
 * before it reads the next one. Changes to the current layer's colours or resolutions are
 * therefore made in both places.
 */
#include "raster/rastedit/redit_layers.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/files/regular_file.h"
#include "raster/rastedit/redit_answers.h"
#include "raster/rastedit/redit_display.h"
#include "raster/rastedit/redit_handler_steps.h"
#include "raster/rastedit/redit_layer_table.h"
#include "raster/rastedit/redit_raster_files.h"

namespace {

constexpr int kRunLengthFormat = 7;

// What follows the last dot is compared without regard to case, so "scan.RLC" matches and a name
// without a dot does not.
bool NamesRunLengthFile(const char* name) {
  const char* dot = std::strrchr(name, '.');
  return dot != nullptr && strcasecmp(dot + 1, "rlc") == 0;
}

// The loaded or created image becomes the working image of the current layer.
int InstallWorkImage(TPicture* image, char* annotation, int format) {
  RasterEditState& e = Engine();
  CloseWorkImage();
  e.workImage = image;
  e.fileFormat = format;
  e.fileAnnotation = annotation;
  // The record's image pointer is not set here; MakeLayerCurrent stores it when it next runs.
  if (e.currentLayer != nullptr) {
    e.currentLayer->annotation = annotation;
    e.currentLayer->rowDpi = rastGetImageRowDPI(image);
    e.currentLayer->columnDpi = rastGetImageColumnDPI(image);
  }
  // The engine owns the image and the annotation by now, so a failure is undone by CloseWorkImage
  // and the caller must not free them again. The previous picture is already gone at this point.
  if (rastUndoProtectImage(image) == 0 || rastUndoDisableImage(image) == 0 ||
      MakeScratchImages() == 0) {
    CloseWorkImage();
    return kReditOutOfMemory;
  }
  SetDisplayColors(e.fgColor, e.fgColor);
  return 0;
}

TPicture* ImportFile(std::FILE* file, const reditLoad& record, int format, std::int32_t* formatOut,
                     char** annotation) {
  // A scaled import needs both resolutions; when either is 0 the other is ignored and the plain
  // import runs.
  if (record.ROW_DPI != 0.0 && record.COLUMN_DPI != 0.0) {
    return rastImportScaleImage(file, format, nullptr, formatOut, annotation, record.COLUMN_DPI,
                                record.ROW_DPI, record.CALLBACK);
  }
  return rastImportImage(file, format, nullptr, formatOut, annotation, record.CALLBACK);
}

}  // namespace

int ReditLoad(void* handle) {
  RasterEditState& e = Engine();
  const auto* record = static_cast<const reditLoad*>(handle);
  e.displayOn = 1;
  if (record == nullptr || record->FN[0] == '\0') return kReditBadFileName;
  if (!IsRegularFile(record->FN)) return kReditBadFileName;
  std::FILE* file = std::fopen(record->FN, "rb");
  if (file == nullptr) return kReditBadFileName;
  int format = record->FMT;
  // The extension is consulted when the record names no format; an explicit format wins over the
  // file name.
  if (format == 0 && NamesRunLengthFile(record->FN)) format = kRunLengthFormat;

  // The file is read before the layer lets go of its image, so that a file that cannot be read
  // leaves the layer as it was.
  std::int32_t formatRead = 0;
  char* annotation = nullptr;
  TPicture* image = ImportFile(file, *record, format, &formatRead, &annotation);
  std::fclose(file);
  if (image == nullptr) {
    std::free(annotation);
    return rastTestLastError(1) == 1 ? kReditOutOfMemory : kReditFileUnreadable;
  }
  // An image that came together with a stored error is still installed, but the answer becomes 26.
  // The error is read here, before the calls below can replace it.
  const int status = rastGetLastError() != 0 ? 26 : 0;

  double rowDpi = rastGetImageRowDPI(image);
  double columnDpi = rastGetImageColumnDPI(image);
  // Each missing resolution is filled in on its own, so a file that gives one of them keeps it.
  if (rowDpi == 0.0) rowDpi = e.defaultRowDpi;
  if (columnDpi == 0.0) columnDpi = e.defaultColumnDpi;
  rastSetImageDPI(image, rowDpi, columnDpi);
  if (record->ANGLE != 0.0) {
    // With a last argument of 0 a successful rotation takes over the source image, so the old
    // pointer is simply overwritten. After a failure the source is still there and has to be
    // freed.
    TPicture* rotated = rastRotateImage(image, record->ANGLE, nullptr, 0);
    if (rotated == nullptr) {
      rastFreeImage(image);
      std::free(annotation);
      return kReditOutOfMemory;
    }
    image = rotated;
  }
  const int installed = InstallWorkImage(image, annotation, formatRead);
  // A failed installation outranks the 26, since no image is left to which it could refer.
  return installed != 0 ? installed : status;
}

int ReditCreate(void* handle) {
  RasterEditState& e = Engine();
  const auto* record = static_cast<const reditCreate*>(handle);
  e.displayOn = 1;
  if (record == nullptr) return kReditInvalidSize;
  // The ranges are written as negated tests so that a NaN, for which the comparisons are false, is
  // refused as well. The upper bound is the largest 32-bit unsigned value.
  if (!(record->HEIGHT >= 1.0 && record->HEIGHT <= 4294967295.0) ||
      !(record->WIDTH >= 1.0 && record->WIDTH <= 4294967295.0) || !(record->ROW_DPI > 0.0) ||
      !(record->COL_DPI > 0.0)) {
    return kReditInvalidSize;
  }
  TPicture* image = rastAllocImage(record->HEIGHT, record->WIDTH);
  if (image == nullptr) {
    if (rastTestLastError(1) == 1) return kReditOutOfMemory;
    if (rastTestLastError(9) == 1) return kReditTooLarge;
    return kReditStepFailed;
  }
  rastSetImageDPI(image, record->ROW_DPI, record->COL_DPI);
  return InstallWorkImage(image, nullptr, 0);
}

int ReditSave(void* handle) {
  RasterEditState& e = Engine();
  const auto* record = static_cast<const reditSave*>(handle);
  if (e.workImage == nullptr) return kReditNoImage;
  if (record == nullptr) return kReditBadFileName;
  // Selected pixels may be absent from the working image, so without this step the file would lack
  // them.
  MergePendingSelection();
  // The selection now belongs to the picture, so the scratch and selection images are emptied and
  // the selection's undo journal starts afresh. This happens even when the write below fails.
  if (e.selectImage != nullptr) {
    rastClearImage(e.scratchImageA);
    rastClearImage(e.scratchImageB);
    rastClearImage(e.selectImage);
    rastUndoResetImage(e.selectImage);
  }

  PendingRasterFile output;
  if (OpenPendingRasterFile(record->FN, &output) == 0) return kReditBadFileName;
  // The rotation for writing works on a copy: the working image stays as it is.
  int status = 0;
  TPicture* written = e.workImage;
  TPicture* rotated = nullptr;
  if (record->ANGLE != 0.0) {
    // A last argument of 1 leaves the source intact, unlike the rotation in ReditLoad. If the
    // rotation fails, the picture is written unrotated and the answer is 28, provided that the
    // write succeeds.
    rotated = rastRotateImage(e.workImage, record->ANGLE, nullptr, 1);
    if (rotated != nullptr) {
      written = rotated;
    } else {
      status = 28;
    }
  }
  const int exported = rastExportImage(output.file, written, record->FMT, e.fileAnnotation, nullptr,
                                       record->CALLBACK);
  // The rotated copy is freed before the result is looked at, so both exits below are covered.
  if (rotated != nullptr) rastFreeImage(rotated);
  if (exported == 0) {
    DiscardPendingRasterFile(&output);
    return kReditWriteFailed;
  }
  if (CommitPendingRasterFile(&output) == 0) return kReditWriteFailed;
  return status;
}

int ReditStatus(void* handle) {
  const RasterEditState& e = Engine();
  auto* record = static_cast<reditStatus*>(handle);
  if (record == nullptr) return 0;
  *record = reditStatus{};
  // The record has been zeroed already, so without a working image the caller reads a width and
  // height of 0.
  if (e.workImage == nullptr) return 0;
  record->WIDTH = double(e.workImage->columns);
  record->HEIGHT = double(e.workImage->rows);
  record->ROW_DPI = rastGetImageRowDPI(e.workImage);
  record->COLUMN_DPI = rastGetImageColumnDPI(e.workImage);
  record->FORMAT = e.fileFormat;
  return 0;
}

int ReditClose(void*) {
  CloseCurrentLayer();
  return 0;
}

int ReditGetDefaults(void* handle) {
  const RasterEditState& e = Engine();
  auto* record = static_cast<reditDefaults*>(handle);
  if (record == nullptr) return 0;
  record->DEFAULT_ROW_DPI = e.defaultRowDpi;
  record->DEFAULT_COLUMN_DPI = e.defaultColumnDpi;
  return 0;
}

int ReditSetDefaults(void* handle) {
  RasterEditState& e = Engine();
  const auto* record = static_cast<const reditDefaults*>(handle);
  if (record == nullptr) return 0;
  e.defaultRowDpi = record->DEFAULT_ROW_DPI;
  e.defaultColumnDpi = record->DEFAULT_COLUMN_DPI;
  // The current layer's record follows the defaults, because MakeLayerCurrent treats the two as
  // the same values.
  if (e.currentLayer != nullptr) {
    e.currentLayer->rowDpi = e.defaultRowDpi;
    e.currentLayer->columnDpi = e.defaultColumnDpi;
  }
  return 0;
}

int MakeLayerCurrent(int number) {
  RasterEditState& e = Engine();
  // A layer that cannot be had (a negative number, no memory) leaves everything as it was.
  RasterLayer* record = GetLayerRecord(number);
  if (record == nullptr) return 0;
  // The layer keeps a pending selection as part of its picture: its images go now.
  MergePendingSelection();
  // Made current again with the same picture, the layer keeps its scratch images, emptied below.
  const bool samePicture = record == e.currentLayer && record->image == e.workImage;
  // The merge above must come before this store: in remove mode e.workImage refers to the
  // selection image until the references are exchanged back, and the layer would keep the wrong
  // picture.
  if (e.currentLayer != nullptr) {
    e.currentLayer->image = e.workImage;
    e.currentLayer->context = e.engineContext;
    e.currentLayer->rowDpi = e.defaultRowDpi;
    e.currentLayer->columnDpi = e.defaultColumnDpi;
  } else {
    // An image loaded or created while no layer was current belongs to none: nothing could
    // reach it after the switch, so it goes now instead of being dropped unfreed.
    CloseWorkImage();
  }
  // Scratch images fit one picture, so a change of picture discards them and MakeScratchImages
  // builds a set for the new one.
  if (!samePicture) FreeScratchImages();
  e.currentLayer = record;
  e.currentLayerIndex = number;
  e.engineContext = record->context;
  e.imagesExchanged = 0;
  e.workImage = record->image;
  // A layer without a picture needs no scratch images. With a picture they are indispensable, so a
  // failure shuts the whole engine down, and its answer of 1 is passed on.
  if (e.workImage != nullptr && MakeScratchImages() == 0) {
    return RasterEdit(kReditShutDown, nullptr);
  }
  // A record just made is zero-filled and has no resolution yet, so the defaults of the previous
  // layer stay in force: with 200 before the switch, 200 still applies after it.
  if (record->rowDpi != 0.0) {
    e.defaultRowDpi = record->rowDpi;
    e.defaultColumnDpi = record->columnDpi;
  }
  e.fgColor = record->color;
  e.hlColor = record->hiliteColor;
  e.fileAnnotation = record->annotation;
  SetDisplayColors(e.fgColor, e.fgColor);
  LoadLayerView(number);
  return 0;
}

int ReditSetCurrentLayer(void* handle) {
  const auto* record = static_cast<const reditCurRastLayer*>(handle);
  if (record == nullptr) return 0;
  return MakeLayerCurrent(record->CUR_RASTER_LAYER);
}

int ReditSetLayerVisible(void* handle) {
  const auto* record = static_cast<const reditLayerVisible*>(handle);
  if (record == nullptr) return 0;
  // FindLayer does not create records, so a number without a layer is ignored and the answer is 0
  // all the same.
  RasterLayer* layer = FindLayer(record->LAYER);
  if (layer != nullptr) layer->visible = record->VALUE;
  return 0;
}

int ReditSetLayerColor(void* handle) {
  RasterEditState& e = Engine();
  const auto* record = static_cast<const reditLayerColor*>(handle);
  if (record == nullptr) return 0;
  RasterLayer* layer = FindLayer(record->COLOR_LAYER);
  if (layer == nullptr) return 0;
  layer->color = record->COLOR_VALUE;
  layer->hiliteColor = record->HILITE_VALUE;
  // The engine state holds copies of the current layer's colours, so they are refreshed here;
  // other layers get theirs when they become current.
  if (layer == e.currentLayer) {
    e.fgColor = layer->color;
    e.hlColor = layer->hiliteColor;
    SetDisplayColors(e.fgColor, e.fgColor);
  }
  return 0;
}

int ReditSetLayerInsert(void* handle) {
  const auto* record = static_cast<const reditLayerInsert*>(handle);
  if (record == nullptr) return 0;
  RasterLayer* layer = FindLayer(record->INSERT_LAYER);
  if (layer == nullptr) return 0;
  layer->insertOrigin = record->INSERT_ORIGIN;
  layer->inchesPerUnit = record->INSERT_UNITS;
  return 0;
}

// Finds the first layer at or after LAYERNUM that has an image, and writes its number back so that
// a caller can walk the table. With images in layers 0 and 3, asking for 1 reports 3. Answers 0
// when nothing is found, 2 for the current layer and 1 for another.
int ReditLayerStatus(void* handle) {
  RasterEditState& e = Engine();
  auto* record = static_cast<reditLayerStatus*>(handle);
  if (record == nullptr || e.layerCount == 0) return 0;
  int found = -1;
  for (int n = record->LAYERNUM < 0 ? 0 : record->LAYERNUM; n < e.layerCount; ++n) {
    // This call fills an empty slot with a zeroed record, so asking for the status can allocate
    // memory; such a record has no image and is passed over.
    const RasterLayer* layer = GetLayerRecord(n);
    if (layer != nullptr && layer->image != nullptr) {
      found = n;
      break;
    }
  }
  const RasterLayer* layer = nullptr;
  if (found >= 0) {
    layer = FindLayer(found);
  } else {
    // When the search finds nothing, the current layer is reported instead, even if its number is
    // lower than the one asked for. A walk has to watch for that step back to know its end.
    found = e.currentLayerIndex;
    layer = e.currentLayer;
    if (layer == nullptr || layer->image == nullptr) return 0;
  }
  record->LAYERNUM = found;
  record->IMAGE_WIDTH = double(layer->image->columns);
  record->IMAGE_HEIGHT = double(layer->image->rows);
  record->IMAGE_ROW_DPI = rastGetImageRowDPI(layer->image);
  record->IMAGE_COLUMN_DPI = rastGetImageColumnDPI(layer->image);
  record->WORLDINSERTX = layer->insertOrigin.x;
  record->WORLDINSERTY = layer->insertOrigin.y;
  record->INCHESPERUSERUNIT = layer->inchesPerUnit;
  return layer == e.currentLayer ? 2 : 1;
}

int ReditResetDpi(void* handle) {
  RasterEditState& e = Engine();
  const auto* record = static_cast<const reditResetDPI*>(handle);
  if (record == nullptr || e.workImage == nullptr || e.currentLayer == nullptr ||
      e.layerCount == 0) {
    return kReditNoImageForResolution;
  }
  // The defaults have to change along with the record, because MakeLayerCurrent first copies the
  // defaults into the current record; a change to the record alone would be overwritten.
  e.defaultRowDpi = record->ROW_DPI;
  e.defaultColumnDpi = record->COLUMN_DPI;
  e.currentLayer->rowDpi = record->ROW_DPI;
  e.currentLayer->columnDpi = record->COLUMN_DPI;
  rastSetImageDPI(e.workImage, record->ROW_DPI, record->COLUMN_DPI);
  // Making the same layer current again brings the scratch images to the new resolutions.
  reditCurRastLayer current{e.currentLayerIndex};
  return RasterEdit(REDIT_SET_CUR_RAST_LAYER, &current);
}
