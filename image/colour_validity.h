// The validity tests of a host image and a host row provider, with a message naming the caller,
// and a time stamp for diagnostics.
#pragma once

namespace Ztil {
class Image;
class RowProviderInterface;
}  // namespace Ztil

// 1 for a present, valid row provider; otherwise a message and 0.
int IsmCheckRowProvider(const Ztil::RowProviderInterface* provider, const wchar_t* caller);
// 1 for a present, valid image; otherwise a message and 0.
int IsmCheckImagePipe(const Ztil::Image* image, const wchar_t* caller);
// Prints the local time of day on the command line.
void PrintTimeOfDay();
