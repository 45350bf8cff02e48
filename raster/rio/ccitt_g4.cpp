#include "raster/rio/ccitt_g4.h"

#include <algorithm>
#include <utility>

#include "raster/rio/ccitt_bits.h"
#include "raster/rio/ccitt_codes.h"
#include "raster/rio/ccitt_page.h"
#include "raster/rio/ccitt_row_builder.h"
#include "raster/rio/row_buffer.h"
#include "raster/rio/scratch_block.h"
#include "raster/rio/status.h"

namespace {

// The reference row's changing elements, with the search for b1 (the first element right of a0
// that changes to the colour opposite a0's) and b2 (the element after it). Elements at even
// indexes change to black, at odd indexes back to white; missing ones stand at the right edge.
class ReferenceElements {
 public:
  ReferenceElements(const sline* elements, std::int32_t columns)
      : elements_(elements), columns_(columns) {
    while (elements_[count_] != kSlineEnd) count_ += 2;
  }

  // colour: of a0, 0 white or 1 black.
  void Find(std::int32_t a0, int colour, std::int32_t& b1, std::int32_t& b2) {
    // The search resumes at the previous b1, but a step left (vertical left codes move a0 back
    // past it) can make earlier elements candidates again.
    if ((cursor_ & 1) != colour) cursor_ += cursor_ > 0 ? -1 : 1;
    while (cursor_ >= 2 && elements_[cursor_ - 2] > a0) cursor_ -= 2;
    while (cursor_ < count_ && elements_[cursor_] <= a0) cursor_ += 2;
    b1 = cursor_ < count_ ? std::min(elements_[cursor_], columns_) : columns_;
    b2 = cursor_ + 1 < count_ ? std::min(elements_[cursor_ + 1], columns_) : columns_;
    // A reference row out of order must not send a0 backwards: b2 never lies left of b1.
    b2 = std::max(b2, b1);
  }

 private:
  const sline* elements_;
  std::int32_t columns_;
  std::int32_t count_ = 0;
  std::int32_t cursor_ = 0;
};

// One run of horizontal mode: make-up codes, then a terminating code. As specified for this
// codec, an end-of-line code counts as a run of 1 and a twelve-bit pattern that is no code word
// as a run of 0. Answers the run (saturated just past the edge) or a negative status.
std::int32_t ReadRun(CcittBitReader& bits, const CcittRunEntry* table, std::int32_t columns) {
  std::int32_t total = 0;
  while (true) {
    bits.Fill();
    const CcittRunEntry& entry = table[bits.Peek(kCcittRunLookupBits)];
    if (entry.kind == CcittRunKind::ZeroFill) {
      if (!bits.SkipThroughNextOne()) return kRioUnexpectedEof;
      return std::min(total + 1, columns + 1);
    }
    if (entry.length > bits.Valid()) return kRioUnexpectedEof;
    bits.Consume(entry.length);
    switch (entry.kind) {
      case CcittRunKind::MakeUp:
        total = std::min(total + std::int32_t(entry.run), columns + 1);
        break;
      case CcittRunKind::EndOfLine:
        return std::min(total + 1, columns + 1);
      case CcittRunKind::NotACode:
        return total;
      default:
        return std::min(total + std::int32_t(entry.run), columns + 1);
    }
  }
}

// Vertical codes by b1 - a1: 3 .. 1 left, 0, -1 .. -3 right.
constexpr CcittMode kVerticalModes[7] = {
    CcittMode::VerticalRight3, CcittMode::VerticalRight2, CcittMode::VerticalRight1,
    CcittMode::Vertical0,      CcittMode::VerticalLeft1,  CcittMode::VerticalLeft2,
    CcittMode::VerticalLeft3,
};

// a1 - b1 of a vertical mode.
std::int32_t VerticalOffset(CcittMode mode) {
  switch (mode) {
    case CcittMode::VerticalRight1: return 1;
    case CcittMode::VerticalRight2: return 2;
    case CcittMode::VerticalRight3: return 3;
    case CcittMode::VerticalLeft1: return -1;
    case CcittMode::VerticalLeft2: return -2;
    case CcittMode::VerticalLeft3: return -3;
    default: return 0;
  }
}

}  // namespace

int ccittG4DecodeRow(CoderState* coder, Stream* stream, const sline* reference, sline* row,
                     std::int32_t columns) {
  CcittBitReader bits(coder, stream);
  ReferenceElements references(reference, columns);
  CcittCodedRowBuilder out(row, columns);
  const CcittModeEntry* modes = ccittModeTable();
  const CcittRunEntry* runTables[2] = {ccittRunTable(0), ccittRunTable(1)};
  std::int32_t a0 = -1;  // before the first column
  int colour = 0;
  std::int32_t b1;
  std::int32_t b2;
  while (a0 < columns) {
    bits.Fill();
    const CcittModeEntry& entry = modes[bits.Peek(kCcittModeLookupBits)];
    if (entry.length > bits.Valid()) return kRioUnexpectedEof;
    bits.Consume(entry.length);
    switch (entry.mode) {
      case CcittMode::Pass:
        references.Find(a0, colour, b1, b2);
        a0 = b2;
        break;
      case CcittMode::Horizontal: {
        std::int32_t first = ReadRun(bits, runTables[colour], columns);
        if (first < 0) return first;
        std::int32_t second = ReadRun(bits, runTables[colour ^ 1], columns);
        if (second < 0) return second;
        std::int32_t a1 = std::min(std::max(a0, 0) + first, columns);
        std::int32_t a2 = std::min(a1 + second, columns);
        if (!out.Change(a1) || !out.Change(a2)) return kRioBadData;
        a0 = a2;
        break;
      }
      case CcittMode::Uncompressed:
        return kRioExtensionUnsupported;
      case CcittMode::OtherExtension:
        return kRioBadData;
      case CcittMode::EndOfLine:
        return kRioEndOfPage;
      default: {
        references.Find(a0, colour, b1, b2);
        std::int32_t a1 = std::min(b1 + VerticalOffset(entry.mode), columns);
        // A change left of the current position cannot be coded by a sound encoder.
        if (a1 < std::max(a0, 0)) return kRioBadData;
        if (!out.Change(a1)) return kRioBadData;
        a0 = a1;
        colour ^= 1;
        break;
      }
    }
  }
  out.Finish();
  bits.Save(coder);
  return 0;
}

void ccittG4EncodeRow(CoderState* coder, Stream* stream, const sline* reference, const sline* row,
                      std::int32_t columns) {
  CcittBitWriter out(coder, stream);
  ReferenceElements references(reference, columns);
  // The next changing element of the row, kept right of a0 and inside the row.
  const sline* next = row;
  auto element = [&](std::int32_t after) {
    if (*next == kSlineEnd) return columns;
    return std::min(std::max(*next, after + 1), columns);
  };
  std::int32_t a0 = -1;
  int colour = 0;
  std::int32_t b1;
  std::int32_t b2;
  while (a0 < columns) {
    std::int32_t a1 = element(a0);
    references.Find(a0, colour, b1, b2);
    if (b2 < a1) {
      ccittPutCode(out, ccittModeCode(CcittMode::Pass));
      a0 = b2;
      continue;
    }
    std::int32_t offset = b1 - a1;
    if (offset >= -3 && offset <= 3) {
      ccittPutCode(out, ccittModeCode(kVerticalModes[offset + 3]));
      a0 = a1;
      colour ^= 1;
      if (*next != kSlineEnd) ++next;
      continue;
    }
    if (*next != kSlineEnd) ++next;
    std::int32_t a2 = element(a1);
    if (*next != kSlineEnd) ++next;
    ccittPutCode(out, ccittModeCode(CcittMode::Horizontal));
    ccittPutRun(out, colour, a1 - std::max(a0, 0));
    ccittPutRun(out, colour ^ 1, a2 - a1);
    a0 = a2;
  }
  out.Save(coder);
}

void ccittG4EndPage(CoderState* coder, Stream* stream) {
  CcittBitWriter out(coder, stream);
  ccittPutCode(out, kCcittEndOfLine);
  ccittPutCode(out, kCcittEndOfLine);
  out.FlushWord();
  out.Save(coder);
}

int rioG4AllocRows(RCB* rcb) { return rioAllocRowBufferPair(rcb); }

int rioG4DecodeRow(RCB* rcb) {
  CoderState* coder = rcb->inputCoder;
  if (rcb->rowsRead == 0) {
    if (coder->codedRow == nullptr) {
      std::size_t bytes = std::size_t(ccittCodedRowValues(rcb->columns)) * sizeof(sline);
      coder->codedRow = static_cast<sline*>(rioTake(bytes));
      coder->codedReference = static_cast<sline*>(rioTake(bytes));
      if (coder->codedRow == nullptr || coder->codedReference == nullptr) {
        return rioRecordStatus(rcb, kRioNoMemory);
      }
    }
    coder->codedReference[0] = coder->codedReference[1] = kSlineEnd;
    ccittRestartReader(coder);
  }
  int result = ccittG4DecodeRow(coder, rcb->inputStream, coder->codedReference, coder->codedRow,
                                rcb->columns);
  if (result != 0) return rioRecordStatus(rcb, result);
  // The caller's row, which the caller may change or clip, is a copy without the empty runs; the
  // decoder keeps the row as coded for the next one.
  rioCopyClippedSline(rcb->row, coder->codedRow, rcb->columns);
  std::swap(coder->codedRow, coder->codedReference);
  return 0;
}

int rioG4EncodeRow(RCB* rcb) {
  // The row is coded as it will stand as the next row's reference: ascending and separate.
  rioClipRasterSline(rcb->row, rcb->columns);
  ccittG4EncodeRow(rcb->outputCoder, rcb->outputStream, rcb->referenceRow, rcb->row,
                   rcb->columns);
  return rioCheckOutputStream(rcb);
}

int rioG4EndPage(RCB* rcb) {
  int result = rioEnsureHeaderWritten(rcb);
  if (result != 0) return result;
  ccittG4EndPage(rcb->outputCoder, rcb->outputStream);
  return rioCheckOutputStream(rcb);
}

int rioG4Free(RCB* rcb) { return rioCheckCodedRowCount(rcb); }
