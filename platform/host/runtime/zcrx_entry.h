// The contract between the host and a plug-in module: the module exports the two functions below
// with C linkage; the host asks the interface version first and refuses a module built for
// another one, then drives it with the numbered messages.
#pragma once

// The interface version of this host: release 2025 in the high 16 bits, 0 in the low 16 bits.
constexpr int kZcrxApiVersion = 0x7e90000;

namespace ZcRx {
// Host messages, in the order a module sees them: initialise application at load, load drawing
// for every drawing opened (also the one open at load), invoke function for a LISP call, save
// before each drawing save, unload drawing when a drawing closes, pre-quit before the host ends,
// unload application last.
enum AppMsgCode {
  kNullMsg = 0,
  kInitAppMsg = 1,
  kUnloadAppMsg = 2,
  kLoadDwgMsg = 3,
  kUnloadDwgMsg = 4,
  kInvkSubrMsg = 5,
  kSaveMsg = 9,
  kPreQuitMsg = 13,
};
enum AppRetCode { kRetOK = 0, kRetError = 3 };
}  // namespace ZcRx

// Names of the two exports the host looks up in a module.
#define ZCRX_ENTRY_POINT_NAME "zcrxEntryPoint"
#define ZCRX_API_VERSION_NAME "zcrxGetApiVersion"

// What the module defines (with extern "C" and default visibility):
//   extern "C" int zcrxEntryPoint(int message, void* appId);
//   extern "C" int zcrxGetApiVersion();
typedef int (*ZcrxEntryPointFunction)(int message, void* appId);
typedef int (*ZcrxApiVersionFunction)();
