// The library's own page header, shared by its run-length (id 3), Group 3 (id 4) and Group 4
// (id 5) formats: page size, resolutions and coder settings, all big-endian.
#pragma once

#include "raster/rio/rcb.h"

// The header's fields; a written header is padded with zeros to its full length.
constexpr int kNativeHeaderFields = 90;
constexpr int kNativeHeaderLength = 128;
// Largest extension area a header may announce.
constexpr int kNativeMaxExtension = 16 << 20;

// Allocates the coder record of each open direction; refuses run-length pages wider than its
// 15-bit column fields hold.
int rioInitNativeHeader(RCB* rcb);
int rioReadNativeHeader(RCB* rcb);
int rioWriteNativeHeader(RCB* rcb);
