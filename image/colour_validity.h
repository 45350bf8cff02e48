// The validity test of a host row provider, with a message naming the caller.
#pragma once

namespace Ztil {
class RowProviderInterface;
}

// 1 for a present, valid row provider; otherwise a message and 0.
int IsmCheckRowProvider(const Ztil::RowProviderInterface* provider, const wchar_t* caller);
