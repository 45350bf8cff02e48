// The codecs behind the library's list, each backed by its format's own library.
#pragma once

#include "platform/imaging/format_codec.h"

namespace Ztil {

const FormatCodec& JpegCodec();
const FormatCodec& PngCodec();
const FormatCodec& TiffCodec();
const FormatCodec& BmpCodec();

}  // namespace Ztil
