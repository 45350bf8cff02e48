/*
 * Writes numbers and directory entries at the output Stream's position, in the byte order of the
 * state passed in. All bytes go through TiffWriteBytes, which records a short write in the control
 * block, so the functions above it just pass the code on. An entry whose values are not known yet
 * is reserved by TiffWriteDeferredEntry and completed by TiffFillDeferredEntry, which seeks back
 * to it. The completion needs a seekable output standing at its end, because values too large for
 * the entry are appended there.
 */
#include "raster/rio/tiff_entry_writer.h"

#include <cmath>
#include <cstring>

#include "raster/rio/status.h"
#include "raster/rio/tiff_directory.h"

namespace {

// Writes the values one by one and stops at the first failure, whose code it returns. A count of 0
// writes nothing and answers 0 whatever the type.
int WriteValues(RCB* rcb, const TiffState* state, std::uint32_t type, std::uint32_t count,
                const void* values) {
  int result = 0;
  for (std::uint32_t i = 0; i < count && result == 0; ++i) {
    switch (type) {
      case kTiffByte:
      case kTiffAscii:
        result = TiffWriteBytes(rcb, static_cast<const char*>(values) + i, 1);
        break;
      case kTiffShort:
        result = TiffWriteShort(rcb, state, static_cast<const std::uint32_t*>(values)[i]);
        break;
      case kTiffLong:
        result = TiffWriteLong(rcb, state, static_cast<const std::uint32_t*>(values)[i]);
        break;
      case kTiffRational:
        result = TiffWriteRational(rcb, state, static_cast<const double*>(values)[i]);
        break;
      default:
        return rioRecordStatus(rcb, kRioInternalError);
    }
  }
  return result;
}

}  // namespace

int TiffWriteBytes(RCB* rcb, const void* bytes, std::int32_t count) {
  if (rioStreamWrite(bytes, count, rcb->outputStream) != count) {
    return rioRecordStatus(rcb, kRioStreamError);
  }
  return 0;
}

// Only the low 16 bits reach the file, so 65537 would be written as 1; callers keep the value in
// range.
int TiffWriteShort(RCB* rcb, const TiffState* state, std::uint32_t value) {
  std::uint8_t bytes[2];
  TiffStore16(state, bytes, value);
  return TiffWriteBytes(rcb, bytes, 2);
}

int TiffWriteLong(RCB* rcb, const TiffState* state, std::uint32_t value) {
  std::uint8_t bytes[4];
  TiffStore32(state, bytes, value);
  return TiffWriteBytes(rcb, bytes, 4);
}

int TiffSeekOutput(RCB* rcb, std::uint32_t position) {
  if (position > INT32_MAX) return rioRecordStatus(rcb, kStreamSeekFailed);
  int result = rioStreamSeek(rcb->outputStream, std::int32_t(position));
  return result != 0 ? rioRecordStatus(rcb, result) : 0;
}

int TiffWriteEntry(RCB* rcb, const TiffState* state, std::uint32_t tag, std::uint32_t type,
                   std::uint32_t count, std::uint32_t value, std::uint32_t second) {
  if (type != kTiffShort && type != kTiffLong) return rioRecordStatus(rcb, kRioInternalError);
  // Values that need an offset belong to the deferred form. Two SHORTs make 4 bytes and pass, two
  // LONGs make 8 and are refused.
  if (TiffTypeSize(type) * count > 4) return rioRecordStatus(rcb, kRioInternalError);
  int result = TiffWriteShort(rcb, state, tag);
  if (result == 0) result = TiffWriteShort(rcb, state, type);
  if (result == 0) result = TiffWriteLong(rcb, state, count);
  if (result != 0) return result;
  if (type == kTiffLong) return TiffWriteLong(rcb, state, value);
  result = TiffWriteShort(rcb, state, value);
  // The second half of the field is always written, as zero when there is no second value, so that
  // the entry keeps its 12 bytes.
  return result != 0 ? result : TiffWriteShort(rcb, state, count == 2 ? second : 0);
}

int TiffWriteDeferredEntry(RCB* rcb, const TiffState* state, std::uint32_t tag, std::uint32_t type,
                           std::uint32_t* position) {
  int result = TiffWriteShort(rcb, state, tag);
  if (result == 0) result = TiffWriteShort(rcb, state, type);
  if (result != 0) return result;
  *position = std::uint32_t(rioStreamTell(rcb->outputStream));
  // Count and value come later; zero bytes hold their place.
  static const std::uint8_t kPlace[8] = {};
  return TiffWriteBytes(rcb, kPlace, sizeof kPlace);
}

int TiffFillDeferredEntry(RCB* rcb, const TiffState* state, std::uint32_t position,
                          std::uint32_t type, std::uint32_t count, const void* values) {
  if (TiffTypeSize(type) == 0) return rioRecordStatus(rcb, kRioInternalError);
  // Taken before seeking back: end is both the offset for values that do not fit the entry and the
  // place where writing resumes.
  std::uint32_t end = std::uint32_t(rioStreamTell(rcb->outputStream));
  int result = TiffSeekOutput(rcb, position);
  if (result == 0) result = TiffWriteLong(rcb, state, count);
  if (result != 0) return result;
  std::int64_t size = TiffTypeSize(type) * count;
  // Three LONGs make 12 bytes, so the entry gets the count 3 and the offset end, and the values
  // are appended there. The Stream is then already behind them and needs no further seek.
  if (size > 4) {
    result = TiffWriteLong(rcb, state, end);
    if (result == 0) result = TiffSeekOutput(rcb, end);
    return result != 0 ? result : WriteValues(rcb, state, type, count, values);
  }
  result = WriteValues(rcb, state, type, count, values);
  static const std::uint8_t kZeros[4] = {};
  // Short values stand at the front of the field with zeros behind them: one SHORT writes 2 bytes
  // and 2 zeros.
  if (result == 0 && size < 4) result = TiffWriteBytes(rcb, kZeros, std::int32_t(4 - size));
  return result != 0 ? result : TiffSeekOutput(rcb, end);
}

int TiffWriteRational(RCB* rcb, const TiffState* state, double value) {
  // A RATIONAL consists of two unsigned numbers, so the sign is dropped and only the magnitude is
  // written.
  double magnitude = std::fabs(value);
  if (!std::isfinite(value) || magnitude > 2147483647.0) {
    return rioRecordStatus(rcb, kRioInternalError);
  }
  std::uint32_t numerator = 0;
  std::uint32_t denominator = 1;
  if (magnitude >= 1.0) {
    // The largest scale that keeps the numerator within 2147483647. For 200 it is 10737418, giving
    // 2147483600 / 10737418. The magnitude limit above keeps it at 1 or more, so the denominator
    // is never 0.
    auto scale = std::int32_t(2147483647.0 / magnitude);
    numerator = std::uint32_t(double(scale) * magnitude);
    denominator = std::uint32_t(scale);
  } else if (magnitude >= 2.2250738585072014e-308) {
    // Below 1 the largest denominator carries the value.
    denominator = 2147483647u;
    numerator = std::uint32_t(magnitude * 2147483647.0);
  }
  // Whole numbers are reduced to a denominator of 1, so the 200 above is written as 200/1. A
  // numerator that was truncated to 0 becomes 0/1 in the same way.
  if (numerator % denominator == 0) {
    numerator /= denominator;
    denominator = 1;
  }
  int result = TiffWriteLong(rcb, state, numerator);
  return result != 0 ? result : TiffWriteLong(rcb, state, denominator);
}
