// Values and directory entries of a TIFF file being written, in the byte order of the writing
// state. An entry whose value is known only later is written as tag and type with room for its
// count and value, and completed by seeking back.
#pragma once

#include <cstdint>

#include "raster/rio/rcb.h"
#include "raster/rio/tiff_state.h"

// Each answers 0, -8 when the output takes fewer bytes, or the Stream's seek code; a failure is
// recorded in the control block's status.
int TiffWriteBytes(RCB* rcb, const void* bytes, std::int32_t count);
int TiffWriteShort(RCB* rcb, const TiffState* state, std::uint32_t value);
int TiffWriteLong(RCB* rcb, const TiffState* state, std::uint32_t value);
int TiffSeekOutput(RCB* rcb, std::uint32_t position);

// An entry with its single SHORT or LONG value (SHORT with count 2: value and second).
int TiffWriteEntry(RCB* rcb, const TiffState* state, std::uint32_t tag, std::uint32_t type,
                   std::uint32_t count, std::uint32_t value, std::uint32_t second = 0);
// Tag and type now, count and value later; position out is that of the count field.
int TiffWriteDeferredEntry(RCB* rcb, const TiffState* state, std::uint32_t tag, std::uint32_t type,
                           std::uint32_t* position);
// Completes a deferred entry: values that fit 4 bytes go into the entry, others to the end of
// the output, where the writing goes on. `values` holds bytes (ASCII), 32-bit numbers (SHORT,
// LONG) or doubles (RATIONAL).
int TiffFillDeferredEntry(RCB* rcb, const TiffState* state, std::uint32_t position,
                          std::uint32_t type, std::uint32_t count, const void* values);
// A double as numerator and denominator; -18 above 2147483647.
int TiffWriteRational(RCB* rcb, const TiffState* state, double value);
