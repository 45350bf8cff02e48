/*
 * Reads and writes a Group 4 page behind sixteen text records of fixed size. ReadHeader takes the
 * records in order, letting ParseRecord fill the control block while AppendTrimmed gathers the
 * seven document texts into the extension block. WriteHeader goes the other way, taking the texts
 * from such a block if BlockTexts accepts it and from the control block's fields if not. Both
 * directions lean on kTextRecords, whose order is the order of the texts in the block. Rows and
 * page end are left to the shared Group 4 functions.
 */
#include "raster/rio/driver_cals.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "raster/rio/ccitt_g4.h"
#include "raster/rio/ccitt_page.h"
#include "raster/rio/row_buffer.h"
#include "raster/rio/scratch_block.h"
#include "raster/rio/status.h"

namespace {

constexpr int kCalsFormat = 6;
constexpr int kRecordBytes = 128;
constexpr int kRecords = 16;
constexpr int kParsedRecords = 11;
constexpr int kBlockTexts = 7;
constexpr char kBlockName[] = "Cals";
// The name and seven records of at most 128 characters, each with its terminating zero.
constexpr std::size_t kBlockRoom = sizeof kBlockName + kBlockTexts * (kRecordBytes + 1);

// The document text records: number, keyword and the control block's field.
struct TextRecord {
  int number;
  const char* keyword;
  char* (*field)(RCB*);
  int (*set)(RCB*, const char*);
};

// The ascending record numbers matter: ReadHeader appends texts as the records arrive, and
// WriteHeader picks entries 0 to 5 for records 1 to 6 and entry 6 for record 11.
const TextRecord kTextRecords[kBlockTexts] = {
    {1, "srcdocid", [](RCB* r) { return r->srcdocid; }, rioSetSrcdocid},
    {2, "dstdocid", [](RCB* r) { return r->dstdocid; }, rioSetDstdocid},
    {3, "txtfilid", [](RCB* r) { return r->txtfilid; }, rioSetTxtfilid},
    {4, "figid", [](RCB* r) { return r->figid; }, rioSetFigid},
    {5, "srcgph", [](RCB* r) { return r->srcgph; }, rioSetSrcgph},
    {6, "doccls", [](RCB* r) { return r->doccls; }, rioSetDoccls},
    {11, "notes", [](RCB* r) { return r->notes; }, rioSetNotes},
};

const TextRecord* TextRecordOf(int number) {
  for (const TextRecord& record : kTextRecords) {
    if (record.number == number) return &record;
  }
  return nullptr;
}

int Init(RCB* rcb) { return rioTakeCodedPageCoders(rcb, kCalsFormat); }

// Reads record bytes, the first record starting with the bytes detection consumed.
int ReadRecord(RCB* rcb, char (&record)[kRecordBytes + 1]) {
  // Look-ahead bytes are there for the first call at most, since they are given back and cleared
  // here. If detection took 16 bytes, those are copied and 112 more are read; later calls read all
  // 128 from the stream.
  int taken = int(std::min<std::uint64_t>(rcb->lookAheadCount, kRecordBytes));
  if (taken > 0) std::memcpy(record, rcb->lookAhead, std::size_t(taken));
  rioGive(rcb->lookAhead);
  rcb->lookAhead = nullptr;
  rcb->lookAheadCount = 0;
  int wanted = kRecordBytes - taken;
  if (rioStreamRead(record + taken, wanted, rcb->inputStream) != wanted) {
    return rioRecordStatus(rcb, kRioStreamError);
  }
  record[kRecordBytes] = '\0';
  return 0;
}

// Appends the text without its trailing blanks, and its zero, to the extension block.
void AppendTrimmed(RCB* rcb, const char* text) {
  // Stops at a zero inside the record, so a text takes at most 129 bytes and the seven fit in
  // kBlockRoom; a record of blanks adds just the zero.
  std::size_t length = std::strlen(text);
  while (length > 0 && text[length - 1] == ' ') --length;
  char* out = rcb->extension + rcb->extensionSize;
  std::memcpy(out, text, length);
  out[length] = '\0';
  rcb->extensionSize += length + 1;
}

bool IsOneOf(long value, std::initializer_list<long> allowed) {
  return std::find(allowed.begin(), allowed.end(), value) != allowed.end();
}

// Returns a status for ReadHeader to record; odd but usable values raise a warning and are kept.
// Record numbers without a case are accepted as they are.
int ParseRecord(RCB* rcb, int number, const char* value) {
  if (const TextRecord* text = TextRecordOf(number)) return text->set(rcb, value);
  switch (number) {
    case 7:
      return value[0] == '1' ? 0 : kRioUnknownFormat;
    case 8: {
      int pelPath = 0;
      int lineProgression = 90;
      // Both numbers must parse; if just the first does, it is dropped too and the pair falls back
      // to 0 and 90.
      if (std::sscanf(value, "%3d,%3d", &pelPath, &lineProgression) < 2) {
        pelPath = 0;
        lineProgression = 90;
      }
      if (!IsOneOf(pelPath, {0, 90, 180, 270}) || !IsOneOf(lineProgression, {90, 270})) {
        rioRecordWarning(rcb, kRioBadHeader);
      }
      rcb->rorientPelPath = pelPath;
      rcb->rorientLineProgression = lineProgression;
      return 0;
    }
    case 9: {
      int columns;
      int rows;
      if (std::sscanf(value, "%6d,%6d", &columns, &rows) < 2) return kRioBadHeader;
      if (columns % 8 != 0) rioRecordWarning(rcb, kRioBadColumns);
      // The control block's columns and rows hold upper limits on entry: the page may be smaller
      // but not larger, and they are then narrowed to its real size.
      if (columns < 0 || columns > kRioMaxPageSide || columns > rcb->columns) {
        return kRioBadColumns;
      }
      if (rows < 0 || rows > kRioMaxPageSide || rows > rcb->rows) return kRioBadRows;
      rcb->columns = columns;
      rcb->rows = rows;
      return 0;
    }
    case 10: {
      long density;
      if (std::sscanf(value, "%ld", &density) < 1) return kRioBadHeader;
      if (!IsOneOf(density, {200, 240, 300, 400, 600, 1200})) rioRecordWarning(rcb, kRioBadHeader);
      rcb->xResolution = double(density);
      rcb->yResolution = double(density);
      return 0;
    }
    default:
      return 0;
  }
}

int ReadHeader(RCB* rcb) {
  char* block = static_cast<char*>(std::malloc(kBlockRoom));
  if (block == nullptr) return kRioNoMemory;
  rcb->extension = block;
  std::memcpy(block, kBlockName, sizeof kBlockName);
  rcb->extensionSize = sizeof kBlockName;
  char record[kRecordBytes + 1];
  for (int number = 1; number <= kRecords; ++number) {
    int result = ReadRecord(rcb, record);
    if (result != 0) return result;
    if (number > kParsedRecords) continue;
    if (TextRecordOf(number) != nullptr) AppendTrimmed(rcb, record);
    // The value starts two characters after the first colon; a record without one says nothing.
    const char* colon = std::strchr(record, ':');
    if (colon == nullptr) return rioRecordStatus(rcb, kRioBadHeader);
    // A colon in the record's last place, 127, would give 129; the cap at 128 lands on the
    // terminating zero, so the value is empty.
    const char* value = record + std::min<std::ptrdiff_t>(colon - record + 2, kRecordBytes);
    result = ParseRecord(rcb, number, value);
    if (result != 0) return rioRecordStatus(rcb, result);
  }
  // Trims the block to the bytes used; if that fails, the larger block stays valid and attached.
  if (char* shrunk = static_cast<char*>(std::realloc(block, rcb->extensionSize))) {
    rcb->extension = shrunk;
  }
  return 0;
}

// Cuts or pads with blanks to exactly 128 bytes, with no terminating zero in the file; an empty
// text makes a record of blanks.
int WriteRecord(RCB* rcb, const char* text) {
  char record[kRecordBytes];
  std::size_t length = std::min<std::size_t>(std::strlen(text), kRecordBytes);
  std::memcpy(record, text, length);
  std::memset(record + length, ' ', kRecordBytes - length);
  if (rioStreamWrite(record, kRecordBytes, rcb->outputStream) != kRecordBytes) {
    return rioRecordStatus(rcb, kRioStreamError);
  }
  return 0;
}

// The seven texts of a "Cals" extension block; false when the block is none, or does not hold
// its seven terminated texts within its size.
bool BlockTexts(const RCB* rcb, const char* (&texts)[kBlockTexts]) {
  if (rcb->extension == nullptr) return false;
  const char* next = rcb->extension;
  const char* end = next + rcb->extensionSize;
  // Takes the next zero-terminated text and moves past it without looking beyond the block's size,
  // so the strcmp below meets a terminated string.
  auto take = [&](const char*& text) {
    const void* zero = std::memchr(next, '\0', std::size_t(end - next));
    if (zero == nullptr) return false;
    text = next;
    next = static_cast<const char*>(zero) + 1;
    return true;
  };
  const char* name;
  if (!take(name) || std::strcmp(name, kBlockName) != 0) return false;
  for (const char*& text : texts) {
    if (!take(text)) return false;
  }
  return true;
}

// A text record from the control block's field, "NONE" (kept in the field) when it is empty.
int WriteFieldRecord(RCB* rcb, const TextRecord& text) {
  char* field = text.field(rcb);
  if (field[0] == '\0') text.set(rcb, "NONE");
  // Keyword, colon, blank and value make up 128 characters: for srcdocid, 8 + 2 + 118. The
  // precision cuts a longer value.
  int width = 126 - int(std::strlen(text.keyword));
  char formatted[2 * kRecordBytes];
  std::snprintf(formatted, sizeof formatted, "%s: %-*.*s", text.keyword, width, width, field);
  return WriteRecord(rcb, formatted);
}

int WriteTextRecord(RCB* rcb, bool fromBlock, const char* const (&texts)[kBlockTexts], int index) {
  if (fromBlock) return WriteRecord(rcb, texts[index]);
  return WriteFieldRecord(rcb, kTextRecords[index]);
}

int WriteHeader(RCB* rcb) {
  const char* texts[kBlockTexts] = {};
  bool fromBlock = BlockTexts(rcb, texts);
  char formatted[2 * kRecordBytes];
  int result = 0;
  for (int index = 0; index < 6 && result == 0; ++index) {
    result = WriteTextRecord(rcb, fromBlock, texts, index);
  }
  if (result == 0) result = WriteRecord(rcb, "rtype: 1");
  if (result != 0) return result;
  if (rcb->rorientLineProgression == 0) {
    rcb->rorientLineProgression = 270;
    rioRecordWarning(rcb, kRioBadHeader);
  }
  // The empty string with its fixed width brings the record to 128: 9 for the label, 7 for the two
  // numbers and their comma, 1 blank, then 111 more.
  std::snprintf(formatted, sizeof formatted, "rorient: %3.3d,%3.3d %-111.111s",
                rcb->rorientPelPath, rcb->rorientLineProgression, "");
  result = WriteRecord(rcb, formatted);
  if (result != 0) return result;
  std::snprintf(formatted, sizeof formatted, "rpelcnt: %6.6ld,%6.6ld %-105.105s",
                long(rcb->columns), long(rcb->rows), "");
  result = WriteRecord(rcb, formatted);
  if (result != 0) return result;
  // Written as a negated comparison so that a NaN also falls back to 400.
  if (!(rcb->xResolution >= 0.1)) {
    rcb->xResolution = 400;
    rioRecordWarning(rcb, kRioBadHeader);
  }
  // The cap keeps the conversion to int in range for huge densities.
  std::snprintf(formatted, sizeof formatted, "rdensty: %4.4d %-114.114s",
                int(std::min(rcb->xResolution, 1e9)), "");
  result = WriteRecord(rcb, formatted);
  if (result == 0) result = WriteTextRecord(rcb, fromBlock, texts, 6);
  for (int number = kParsedRecords + 1; number <= kRecords && result == 0; ++number) {
    result = WriteRecord(rcb, "");
  }
  return result;
}

}  // namespace

const RasterFormatDriver rioCalsDriver = {
    Init,           ReadHeader,     WriteHeader,       rioG4AllocRows,
    rioG4DecodeRow, rioG4EncodeRow, rioNotImplemented, rioNotImplemented,
    rioNothingToDo, rioG4EndPage,   rioG4Free,
};
