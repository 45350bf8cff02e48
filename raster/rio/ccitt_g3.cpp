#include "raster/rio/ccitt_g3.h"

#include <algorithm>

#include "raster/rio/ccitt_bits.h"
#include "raster/rio/ccitt_codes.h"
#include "raster/rio/ccitt_page.h"
#include "raster/rio/ccitt_row_builder.h"
#include "raster/rio/row_buffer.h"
#include "raster/rio/status.h"

namespace {

// Ends a row at an end-of-line code: a black run whose length never came is dropped, so the rest
// of the row is white.
int EndRowAtEndOfLine(CoderState* coder, CcittBitReader& bits, CcittRowBuilder& out) {
  coder->counter = 1;
  out.DropOpenRun();
  out.Finish();
  bits.Save(coder);
  return 0;
}

void PutEndOfLine(CcittBitWriter& out) { ccittPutCode(out, kCcittEndOfLine); }

}  // namespace

int ccittG3DecodeRow(CoderState* coder, Stream* stream, sline* row, std::int32_t columns,
                     bool pageStart) {
  if (pageStart) ccittRestartReader(coder);
  CcittBitReader bits(coder, stream);
  if (pageStart) {
    if (coder->noEol == 0 && !bits.SkipThroughNextOne()) return kRioUnexpectedEof;
  } else if (coder->byteAligned != 0) {
    bits.AlignToByte();
  }
  const CcittRunEntry* tables[2] = {ccittRunTable(0), ccittRunTable(1)};
  CcittRowBuilder out(row, columns);
  std::int32_t position = 0;
  std::int32_t makeUp = 0;
  int colour = 0;
  // A row whose runs are complete is kept when the data ends before its end-of-line code.
  bool complete = false;
  while (true) {
    if (position == columns && coder->noEol != 0) {
      ++coder->counter;
      out.Finish();
      bits.Save(coder);
      return 0;
    }
    bits.Fill();
    const CcittRunEntry& entry = tables[colour][bits.Peek(kCcittRunLookupBits)];
    if (entry.kind == CcittRunKind::ZeroFill) {
      if (coder->counter > 0) return kRioEndOfPage;
      if (bits.SkipThroughNextOne()) return EndRowAtEndOfLine(coder, bits, out);
    }
    if (entry.kind == CcittRunKind::ZeroFill || entry.length > bits.Valid()) {
      // The data ends here: only a complete row survives.
      if (!complete) return kRioUnexpectedEof;
      out.Finish();
      bits.Save(coder);
      return 0;
    }
    switch (entry.kind) {
      case CcittRunKind::EndOfLine:
      case CcittRunKind::NotACode:
        if (coder->counter > 0) return kRioEndOfPage;
        bits.Consume(entry.length);
        return EndRowAtEndOfLine(coder, bits, out);
      case CcittRunKind::MakeUp:
        // Saturates past the edge: the terminating code then reports the overflow.
        makeUp = std::min(makeUp + std::int32_t(entry.run), columns + 1);
        complete = false;
        break;
      default:
        position += std::int32_t(entry.run) + makeUp;
        makeUp = 0;
        if (position > columns) return kRioBadColumns;
        out.Change(position);
        colour ^= 1;
        complete = position == columns;
        break;
    }
    coder->counter = 0;
    bits.Consume(entry.length);
  }
}

void ccittG3EncodeRow(CoderState* coder, Stream* stream, const sline* row, std::int32_t columns,
                      bool pageStart) {
  CcittBitWriter out(coder, stream);
  if (pageStart) PutEndOfLine(out);
  std::int32_t position = 0;
  int colour = 0;
  for (const sline* value = row; position < columns; ++value) {
    // Each value closes the run of the current colour; the end pair stands for the right edge.
    std::int32_t end = *value == kSlineEnd ? columns : std::clamp(*value, position, columns);
    ccittPutRun(out, colour, end - position);
    position = end;
    colour ^= 1;
    if (*value == kSlineEnd) break;
  }
  // Fill zeros so that the end-of-line code ends on a byte boundary.
  int fill = (out.Free() + 4) % 8;
  if (fill != 0) out.Put(0, fill);
  PutEndOfLine(out);
  out.Save(coder);
}

void ccittG3EndPage(CoderState* coder, Stream* stream) {
  CcittBitWriter out(coder, stream);
  for (int i = 0; i < 5; ++i) PutEndOfLine(out);
  out.FlushWord();
  out.Save(coder);
}

int rioG3AllocRows(RCB* rcb) { return rioAllocRowBufferPair(rcb); }

int rioG3DecodeRow(RCB* rcb) {
  int result = ccittG3DecodeRow(rcb->inputCoder, rcb->inputStream, rcb->row, rcb->columns,
                                rcb->rowsRead == 0);
  if (result != 0) rioRecordStatus(rcb, result);
  return result;
}

int rioG3EncodeRow(RCB* rcb) {
  rioClipRasterSline(rcb->row, rcb->columns);
  ccittG3EncodeRow(rcb->outputCoder, rcb->outputStream, rcb->row, rcb->columns,
                   rcb->rowsWritten == 0);
  return rioCheckOutputStream(rcb);
}

int rioG3EndPage(RCB* rcb) {
  int result = rioEnsureHeaderWritten(rcb);
  if (result != 0) return result;
  ccittG3EndPage(rcb->outputCoder, rcb->outputStream);
  return rioCheckOutputStream(rcb);
}

int rioG3Free(RCB* rcb) { return rioCheckCodedRowCount(rcb); }
