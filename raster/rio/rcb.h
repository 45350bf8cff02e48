// The raster control block: one open raster page, the file on one side and run-list rows on the
// other. The functions here only sequence the format driver's operations, count rows and keep
// the first error; everything format-specific sits behind the driver table.
#pragma once

#include <cstdint>

#include "raster/picture/sline.h"
#include "raster/rio/coder_state.h"
#include "raster/rio/stream.h"

// Asks a multi-page reader which page to read; called with a page count.
using RioInputPageCallback = int (*)(std::uint32_t pageCount);
// Asks a multi-page writer whether the page goes into an existing file.
using RioOutputPageCallback = int (*)(int number, char** text);

// Texts of the CALS header records; each array holds the text and its terminating zero.
constexpr int kRcbDocIdLength = 118;
constexpr int kRcbFigIdLength = 121;
constexpr int kRcbSrcGphLength = 120;
constexpr int kRcbDocClsLength = 120;
constexpr int kRcbNotesLength = 121;

struct RCB {
  std::int32_t status;         // first error, written only while 0; -1 at the end of a page
  std::int32_t warningStatus;  // first tolerated problem, written only while 0
  std::int32_t writeOpen;
  std::int32_t readOpen;
  std::int32_t inputFormat;
  std::int32_t outputFormat;
  Stream* inputStream;
  Stream* outputStream;
  std::int32_t columns;  // INT_MAX until a header or the caller sets them
  std::int32_t rows;
  std::int32_t rowsRead;
  std::int32_t rowsWritten;  // failed writes included
  std::int32_t rowBufferCount;
  std::uint64_t rowBufferBytes;
  sline* row;           // the row just read, or the row to write next
  sline* referenceRow;  // the previous row, for two-dimensional codings
  std::uint32_t headerWritten;
  std::uint8_t* lookAhead;  // the first bytes of the input that detection consumed
  std::uint64_t lookAheadCount;
  CoderState* inputCoder;
  CoderState* outputCoder;
  // Private records of the driver reading the page and of the driver writing it: each is made
  // and freed only by the driver of its side, so a page converted from one format into another
  // never hands one driver's record to the other.
  void* inputState;
  void* outputState;
  char magic[4];
  double xResolution;  // dots per inch across; 0 = not given
  double yResolution;  // dots per inch down
  std::int32_t nativeTag;
  std::int32_t xe;
  std::int32_t ye;
  std::int32_t rorientPelPath;
  std::int32_t rorientLineProgression;
  double xPosition;
  double yPosition;
  // A self-describing block of header texts (general heap). A reader hands it to its caller;
  // a writer borrows the caller's block.
  char* extension;
  std::uint64_t extensionSize;
  char srcdocid[kRcbDocIdLength + 1];
  char dstdocid[kRcbDocIdLength + 1];
  char txtfilid[kRcbDocIdLength + 1];
  char figid[kRcbFigIdLength + 1];
  char srcgph[kRcbSrcGphLength + 1];
  char doccls[kRcbDocClsLength + 1];
  char notes[kRcbNotesLength + 1];
  RioInputPageCallback inputPageCallback;
  RioOutputPageCallback outputPageCallback;
};

// Highest format id; ids run from 1, 0 means none (or, when opening for reading, detect).
constexpr int kRioLastFormat = 35;

RCB* rioAllocRCB(int* status);
void rioFreeRCB(RCB* rcb);

RCB* rioOpenRasterInput(Stream* stream, int format, int* status, RioInputPageCallback callback);
RCB* rioOpenRasterOutput(Stream* stream, int columns, int rows, int format, int* status,
                         RioOutputPageCallback callback);
RCB* rioOpenRasterConvert(Stream* input, int inputFormat, Stream* output, int outputFormat,
                          int* status);
sline* rioReadRasterSline(RCB* rcb);
int rioWriteRasterSline(RCB* rcb);
int rioSwapRasterSline(RCB* rcb);
int rioCloseRaster(RCB* rcb);

// Stores code as the first error unless one is stored already; answers code.
int rioRecordStatus(RCB* rcb, int code);
// The same for the first tolerated problem.
int rioRecordWarning(RCB* rcb, int code);

// Accessors. Getters answer 0, null or "NONE" for a null RCB; setters answer -9 for a null RCB,
// else 0.
int rioGetStatus(RCB* rcb);
int rioGetWarningStatus(RCB* rcb);
int rioClearStatus(RCB* rcb);
int rioGetColumns(RCB* rcb);
int rioSetColumns(RCB* rcb, int columns);
int rioGetRows(RCB* rcb);
int rioSetRows(RCB* rcb, int rows);
sline* rioGetRasterSline(RCB* rcb);
double rioGetXResolution(RCB* rcb);
int rioSetXResolution(RCB* rcb, double resolution);
double rioGetYResolution(RCB* rcb);
int rioSetYResolution(RCB* rcb, double resolution);
int rioGetInputFormat(RCB* rcb);
char* rioGetExtension(RCB* rcb);
int rioSetExtension(RCB* rcb, char* block);
std::uint64_t rioGetExtensionSize(RCB* rcb);
int rioSetExtensionSize(RCB* rcb, std::uint64_t size);
int rioCopyExtension(RCB* rcb, const char* block, std::uint64_t size);
const char* rioGetMagic(RCB* rcb);
int rioSetMagic(RCB* rcb, const char* magic);
int rioGetNativeTag(RCB* rcb);
int rioSetNativeTag(RCB* rcb, int tag);
int rioGetXe(RCB* rcb);
int rioSetXe(RCB* rcb, int xe);
int rioGetYe(RCB* rcb);
int rioSetYe(RCB* rcb, int ye);
// Marks the output coder's bytes as stored least significant bit first; -5 without one.
int rioSetOutputBitReversal(RCB* rcb);
int rioGetRorientPelPath(RCB* rcb);
int rioSetRorientPelPath(RCB* rcb, int angle);
int rioGetRorientLineProgression(RCB* rcb);
int rioSetRorientLineProgression(RCB* rcb, int angle);
const char* rioGetSrcdocid(RCB* rcb);
const char* rioGetDstdocid(RCB* rcb);
const char* rioGetTxtfilid(RCB* rcb);
const char* rioGetFigid(RCB* rcb);
const char* rioGetSrcgph(RCB* rcb);
const char* rioGetDoccls(RCB* rcb);
const char* rioGetNotes(RCB* rcb);
int rioSetSrcdocid(RCB* rcb, const char* text);
int rioSetDstdocid(RCB* rcb, const char* text);
int rioSetTxtfilid(RCB* rcb, const char* text);
int rioSetFigid(RCB* rcb, const char* text);
int rioSetSrcgph(RCB* rcb, const char* text);
int rioSetDoccls(RCB* rcb, const char* text);
int rioSetNotes(RCB* rcb, const char* text);
