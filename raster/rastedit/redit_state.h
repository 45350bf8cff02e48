// The raster editing engine's one process-wide editing state, and the raster layer record that
// its layer table holds. Nothing of it is per document or per call.
//
// The nesting count and the scratch heap of counted calls live beside it in scratch_heap.h
// (RastNestingCount, RastScratchHeap), because the raster core's own tools and tests open
// counted calls without the engine.
#pragma once

#include <cstdint>

#include "raster/picture/display_scaler.h"
#include "raster/picture/geometry/geo_records.h"
#include "raster/picture/tpicture.h"
#include "raster/rastedit/cleaning_tally.h"
#include "raster/rastedit/deskew_verdict.h"
#include "raster/rastedit/rast_graphics_context.h"
#include "raster/rastedit/redit_codes.h"
#include "raster/rastedit/redit_records.h"

// Select modes: none, add (the code of REDIT_ADD) and remove (the code of REDIT_REMOVE). While
// the mode is remove, workImage and selectImage are exchanged.
constexpr std::int32_t kSelectNone = 1;
constexpr std::int32_t kSelectAdd = REDIT_ADD;
constexpr std::int32_t kSelectRemove = REDIT_REMOVE;

// The display callbacks and buffers that REDIT_FUNCTION installs.
struct DisplayFunctions {
  LineDrawCallback lineDraw;  // when set, every image is shown through it alone
  ReditDisplayStart init;
  ReditDisplayEnd term;
  SlineRowCallback sline;
  BitmapRowCallback bitmap;
  std::int32_t* slineBuffer;
  std::uint32_t* bitmapBuffer;
  void* context;
};

// One raster layer; its number is the application's slot index. Allocated zero-filled when a
// layer number is first used and owned by the layer table.
struct RasterLayer {
  TPicture* image;          // for the current layer the working image after every RasterEdit call
  GraphicsContext context;  // the engine's drawing context, saved while the layer is not current
  double rowDpi;
  double columnDpi;
  std::int32_t color;  // colour number of the layer's black pixels
  std::int32_t hiliteColor;
  std::int32_t visible;   // 0 hidden
  geoPoint insertOrigin;  // world insertion point of the image
  double inchesPerUnit;   // inches per user unit
  std::int32_t canvasOffsetX;
  std::int32_t canvasOffsetY;
  std::int32_t canvasRows;
  std::int32_t canvasColumns;
  geoBox viewport;   // the layer's zoom window
  char* annotation;  // the annotation text read with the layer's file
};

struct RasterEditState {
  // Invariant: selectImage, scratchImageA and scratchImageB exist exactly when workImage does,
  // with its size and resolution. The image's pixels are the union of workImage and selectImage.
  TPicture* workImage = nullptr;    // undo-protected; recording switched by the handlers
  TPicture* selectImage = nullptr;  // the selected pixels, moved out of the working image
  // Between commands: A the pixels the last selection command moved (for REDIT_UNPICK), B the
  // pixels it newly selected.
  TPicture* scratchImageA = nullptr;
  TPicture* scratchImageB = nullptr;
  TPicture* pasteImage = nullptr;   // the paste buffer
  // selectImage, scratchImageA and scratchImageB are white as MakeScratchImages left them: no
  // engine call has run since but a switch of the current layer. The activation makes the
  // layer of a new picture current again; knowing this, it leaves the pages of their slots
  // untouched instead of reading all of them to find nothing.
  bool scratchImagesWhite = false;
  double pasteInchesPerUnit = 1.0;  // of the layer the paste buffer was cut from

  std::int32_t shutDown = 0;  // set by code 53, never cleared

  double defaultRowDpi = 200.0;  // given to new layers and to images that carry none
  double defaultColumnDpi = 200.0;
  GraphicsContext engineContext = {0, 0, 0};  // the engine's own drawing colour and width

  std::int32_t fgColor = 0;  // application colour numbers (REDIT_COLOR)
  std::int32_t bgColor = 0;
  std::int32_t hlColor = 0;
  std::int32_t colorPair[2] = {0, 0};  // the pair last handed to the colour callback
  ReditColorCallback colorFunction = nullptr;
  DisplayFunctions displayFunctions = {};
  std::int32_t displayOn = 1;  // while 0 nothing is displayed and no colour callback called

  geoBox viewport = {0, 0, 0, 0};  // current zoom window in image pixels
  std::int32_t canvasColumns = 0;  // the display canvas the viewport is mapped onto
  std::int32_t canvasRows = 0;
  std::int32_t canvasOffsetX = 0;
  std::int32_t canvasOffsetY = 0;
  geoBox searchWindow = {0, 0, 0, 0};  // the viewport as a selection command found it

  std::int32_t selecting = 0;    // geometric codes select instead of drawing
  std::int32_t selectMode = 0;   // kSelectAdd, kSelectRemove or kSelectNone
  std::int32_t selectCount = 0;  // selection commands since the last pick code
  std::int32_t lastSelectCode = 0;
  std::int32_t lastSelectMode = 0;
  std::int32_t lastUndone = 0;  // 1 while the last selection command is unpicked
  std::int32_t cutMode = 0;
  std::int32_t entityPick = 0;
  std::int32_t entityShow = 0;
  std::int32_t speckleMode = 0;
  std::int32_t speckleColor = 0;
  double speckleMaxHeight = 0;
  double speckleMaxWidth = 0;
  DeskewVerdict lastDeskew;  // what the last automatic deskew made of the page
  CleaningTally lastCleaning;  // what the last automatic cleaning erased
  std::int32_t imagesExchanged = 0;  // the previous selection is the whole picture

  std::int32_t scaledRaster = 0;  // state of REDIT_SCALE_SELECTION
  double scaledFactor = 0;
  geoBox scaledWindow = {0, 0, 0, 0};
  std::int32_t scaledRows = 0;
  std::int32_t scaledColumns = 0;
  std::int32_t scaledSwap = 0;
  double scaledAngle = 0;

  TPicture* drawTarget = nullptr;  // what the drawing codes draw into
  TPicture* lastShown = nullptr;   // the image displayed after the last selection command

  char* fileAnnotation = nullptr;  // read with the current file, handed to every write
  std::int32_t fileFormat = 0;     // format id of the file last loaded

  RasterLayer** layerTable = nullptr;
  std::int32_t layerCount = 0;
  std::int32_t currentLayerIndex = 0;
  RasterLayer* currentLayer = nullptr;
};

extern RasterEditState RasterEditEngine;

inline RasterEditState& Engine() { return RasterEditEngine; }
