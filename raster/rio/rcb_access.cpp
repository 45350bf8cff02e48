// Getters and setters of the control block's values.
#include <cstdlib>
#include <cstring>

#include "raster/rio/rcb.h"
#include "raster/rio/status.h"

namespace {

// Callers pass an empty text for a null block, since they cannot name its field.
const char* TextOrNone(const RCB* rcb, const char* field) {
  return rcb == nullptr || field[0] == '\0' ? "NONE" : field;
}

// Keeps at most the field's length of text and terminates it.
template <std::size_t N>
int SetText(RCB* rcb, char (RCB::*field)[N], const char* text) {
  // N is deduced from the member array, so each field brings its own limit: srcdocid has 119 bytes
  // and keeps 118 characters of a longer text.
  if (rcb == nullptr) return kRioNotOpen;
  // A null text empties the field, and its getter then answers "NONE".
  if (text == nullptr) text = "";
  char* out = rcb->*field;
  std::strncpy(out, text, N - 1);
  // strncpy writes no terminator when the text fills all N - 1 places.
  out[N - 1] = '\0';
  return 0;
}

// Stores the value unchecked. Value and Field are separate parameters so that the argument's type
// need not equal the member's exactly.
template <typename Value, typename Field>
int SetValue(RCB* rcb, Field RCB::*field, Value value) {
  if (rcb == nullptr) return kRioNotOpen;
  rcb->*field = value;
  return 0;
}

}  // namespace

// Status is read on every page; a null block answers the code for a block not open.
int rioGetStatus(RCB* rcb) { return rcb == nullptr ? kRioNotOpen : rcb->status; }
int rioGetWarningStatus(RCB* rcb) { return rcb == nullptr ? kRioNotOpen : rcb->warningStatus; }

// Both codes are kept only while they are 0, so later problems are not recorded until this resets
// them. rioReadRasterSline also calls it to replace the end-of-page code when rows are lacking.
int rioClearStatus(RCB* rcb) {
  if (rcb == nullptr) return kRioNotOpen;
  rcb->status = 0;
  rcb->warningStatus = 0;
  return 0;
}

int rioGetColumns(RCB* rcb) { return rcb == nullptr ? 0 : rcb->columns; }
// Changes the number only; row buffers allocated at open keep their size.
int rioSetColumns(RCB* rcb, int columns) { return SetValue(rcb, &RCB::columns, columns); }
int rioGetRows(RCB* rcb) { return rcb == nullptr ? 0 : rcb->rows; }
int rioSetRows(RCB* rcb, int rows) { return SetValue(rcb, &RCB::rows, rows); }
// With two row buffers rioSwapRasterSline exchanges the pointers, so ask again after each swap.
sline* rioGetRasterSline(RCB* rcb) { return rcb == nullptr ? nullptr : rcb->row; }

double rioGetXResolution(RCB* rcb) { return rcb == nullptr ? 0 : rcb->xResolution; }
// Takes dots per inch. A value still 0 when rioWriteNativeHeader runs is replaced by 200.
int rioSetXResolution(RCB* rcb, double resolution) {
  return SetValue(rcb, &RCB::xResolution, resolution);
}
double rioGetYResolution(RCB* rcb) { return rcb == nullptr ? 0 : rcb->yResolution; }
int rioSetYResolution(RCB* rcb, double resolution) {
  return SetValue(rcb, &RCB::yResolution, resolution);
}

// After an open with format 0 this is the id that detection found.
int rioGetInputFormat(RCB* rcb) { return rcb == nullptr ? 0 : rcb->inputFormat; }

// Hands out the block itself, not a copy. After a plain read it outlives rioCloseRaster and is the
// caller's to free; a conversion frees it on closing.
char* rioGetExtension(RCB* rcb) { return rcb == nullptr ? nullptr : rcb->extension; }
// Neither frees the previous block nor touches the size, which has its own setter. In a conversion
// the block must come from malloc, because rioFreeRCB passes it to free.
int rioSetExtension(RCB* rcb, char* block) { return SetValue(rcb, &RCB::extension, block); }
std::uint64_t rioGetExtensionSize(RCB* rcb) { return rcb == nullptr ? 0 : rcb->extensionSize; }
int rioSetExtensionSize(RCB* rcb, std::uint64_t size) {
  return SetValue(rcb, &RCB::extensionSize, size);
}

// Replaces the current block with a copy, so that one must be null or come from malloc. A failure
// is only returned, not recorded in the status.
int rioCopyExtension(RCB* rcb, const char* block, std::uint64_t size) {
  if (rcb == nullptr) return kRioNotOpen;
  // At least one byte is asked for, so null can only mean that memory ran out.
  char* copy = static_cast<char*>(std::malloc(size > 0 ? size : 1));
  if (copy == nullptr) return kRioNoMemory;
  if (size > 0) std::memcpy(copy, block, size);
  // Freed last, so a failed allocation keeps the old block and `block` may even be the current
  // extension.
  std::free(rcb->extension);
  rcb->extension = copy;
  rcb->extensionSize = size;
  return 0;
}

// The stored magic has no terminator, so it is copied into one static buffer. The text lasts until
// the next call, whichever control block that names.
const char* rioGetMagic(RCB* rcb) {
  static char magic[5];
  std::memcpy(magic, rcb == nullptr ? "    " : rcb->magic, 4);
  magic[4] = '\0';
  return magic;
}

int rioSetMagic(RCB* rcb, const char* magic) {
  if (rcb == nullptr) return kRioNotOpen;
  if (magic == nullptr) magic = "";
  // Shorter texts are padded with spaces, "AB" becoming "AB" and two spaces; longer ones are cut
  // to four characters.
  std::memcpy(rcb->magic, "    ", 4);
  std::memcpy(rcb->magic, magic, strnlen(magic, 4));
  return 0;
}

int rioGetNativeTag(RCB* rcb) { return rcb == nullptr ? 0 : rcb->nativeTag; }
// rioWriteNativeHeader stores just the low 8 bits, so 300 would be written as 44.
int rioSetNativeTag(RCB* rcb, int tag) { return SetValue(rcb, &RCB::nativeTag, tag); }
int rioGetXe(RCB* rcb) { return rcb == nullptr ? 0 : rcb->xe; }
int rioSetXe(RCB* rcb, int xe) { return SetValue(rcb, &RCB::xe, xe); }
int rioGetYe(RCB* rcb) { return rcb == nullptr ? 0 : rcb->ye; }
int rioSetYe(RCB* rcb, int ye) { return SetValue(rcb, &RCB::ye, ye); }

// rioWriteNativeHeader copies the flag into the header, which goes out with the first row, so set
// it between opening and the first rioWriteRasterSline.
int rioSetOutputBitReversal(RCB* rcb) {
  if (rcb == nullptr) return kRioNotOpen;
  if (rcb->outputCoder == nullptr) return kRioWrongMode;
  rcb->outputCoder->reverseBits = 1;
  return 0;
}

int rioGetRorientPelPath(RCB* rcb) { return rcb == nullptr ? 0 : rcb->rorientPelPath; }
int rioSetRorientPelPath(RCB* rcb, int angle) { return SetValue(rcb, &RCB::rorientPelPath, angle); }
int rioGetRorientLineProgression(RCB* rcb) {
  return rcb == nullptr ? 0 : rcb->rorientLineProgression;
}
int rioSetRorientLineProgression(RCB* rcb, int angle) {
  return SetValue(rcb, &RCB::rorientLineProgression, angle);
}

// The texts returned here and below lie inside the control block: a setter changes them in place
// and closing ends them.
const char* rioGetSrcdocid(RCB* rcb) { return TextOrNone(rcb, rcb ? rcb->srcdocid : ""); }
const char* rioGetDstdocid(RCB* rcb) { return TextOrNone(rcb, rcb ? rcb->dstdocid : ""); }
const char* rioGetTxtfilid(RCB* rcb) { return TextOrNone(rcb, rcb ? rcb->txtfilid : ""); }
const char* rioGetFigid(RCB* rcb) { return TextOrNone(rcb, rcb ? rcb->figid : ""); }
const char* rioGetSrcgph(RCB* rcb) { return TextOrNone(rcb, rcb ? rcb->srcgph : ""); }
const char* rioGetDoccls(RCB* rcb) { return TextOrNone(rcb, rcb ? rcb->doccls : ""); }
const char* rioGetNotes(RCB* rcb) { return TextOrNone(rcb, rcb ? rcb->notes : ""); }

int rioSetSrcdocid(RCB* rcb, const char* text) { return SetText(rcb, &RCB::srcdocid, text); }
int rioSetDstdocid(RCB* rcb, const char* text) { return SetText(rcb, &RCB::dstdocid, text); }
int rioSetTxtfilid(RCB* rcb, const char* text) { return SetText(rcb, &RCB::txtfilid, text); }
int rioSetFigid(RCB* rcb, const char* text) { return SetText(rcb, &RCB::figid, text); }
int rioSetSrcgph(RCB* rcb, const char* text) { return SetText(rcb, &RCB::srcgph, text); }
int rioSetDoccls(RCB* rcb, const char* text) { return SetText(rcb, &RCB::doccls, text); }
int rioSetNotes(RCB* rcb, const char* text) { return SetText(rcb, &RCB::notes, text); }
