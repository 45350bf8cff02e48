// The host imaging library (namespace Ztil) in one include.
#pragma once

#include "platform/imaging/codec_properties.h"
#include "platform/imaging/data_model.h"
#include "platform/imaging/format_codec.h"
#include "platform/imaging/image.h"
#include "platform/imaging/row_provider.h"
#include "platform/imaging/ztil_types.h"
