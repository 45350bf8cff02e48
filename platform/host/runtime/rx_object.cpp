/*
 * Gives host objects run-time type tests that rest on class names. The first desc() of a type
 * calls its parent's desc() and then registers the class under its name in the class dictionary. A
 * class stores its parent as a name, so isKindOf() climbs the chain with one dictionary lookup per
 * step. zcrx_abort() stands apart and ends the process.
 */
#include "platform/host/runtime/rx_object.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "platform/host/editor/command_line.h"
#include "platform/host/runtime/rx_dictionary.h"

namespace {
// Null stays null, so an absent name can be told from an empty one. The count includes the
// terminator, and the copy must be released with free(), as ~ZcRxClass does.
ZCHAR* CopyText(const ZCHAR* text) {
  if (text == nullptr) return nullptr;
  std::size_t n = std::wcslen(text) + 1;
  auto* copy = static_cast<ZCHAR*>(std::malloc(n * sizeof(ZCHAR)));
  if (copy != nullptr) std::wmemcpy(copy, text, n);
  return copy;
}
}  // namespace

ZcRxObject::~ZcRxObject() = default;

ZcRxClass* ZcRxObject::desc() {
  // The null parent ends the chain of desc() calls that starts in a derived class.
  static ZcRxClass* cls = zcrxHostClass(L"ZcRxObject", nullptr);
  return cls;
}

ZcRxClass* ZcRxObject::isA() const { return ZcRxObject::desc(); }

bool ZcRxObject::isKindOf(const ZcRxClass* cls) const {
  ZcRxClass* mine = isA();
  return mine != nullptr && mine->isDerivedFrom(cls);
}

ZCRX_DEFINE_MEMBERS(ZcRxClass, ZcRxObject)

ZcRxClass::ZcRxClass(const ZCHAR* name, const ZCHAR* parentName, int dwgVersion,
                     int maintenanceVersion, int proxyFlags, ZcRxPseudoConstructor constructor,
                     const ZCHAR* dxfName, const ZCHAR* appName, void* userData)
    : name_(CopyText(name)),
      parentName_(CopyText(parentName)),
      dxfName_(CopyText(dxfName)),
      appName_(CopyText(appName)),
      dwgVersion_(dwgVersion),
      maintenanceVersion_(maintenanceVersion),
      proxyFlags_(proxyFlags),
      constructor_(constructor),
      userData_(userData) {}

ZcRxClass::~ZcRxClass() {
  std::free(name_);
  std::free(parentName_);
  std::free(dxfName_);
  std::free(appName_);
}

// Never null, unlike dxfName() and appName(), so it can serve directly as a dictionary key.
const ZCHAR* ZcRxClass::name() const { return name_ != nullptr ? name_ : L""; }
const ZCHAR* ZcRxClass::dxfName() const { return dxfName_; }
const ZCHAR* ZcRxClass::appName() const { return appName_; }

ZcRxClass* ZcRxClass::myParent() const {
  if (parentName_ == nullptr || *parentName_ == 0) return nullptr;
  // Looked up anew on each call: a parent registered later is found from then on, and one taken
  // out of the dictionary is no longer found.
  return zcrxFindZcRxClass(parentName_);
}

bool ZcRxClass::isDerivedFrom(const ZcRxClass* other) const {
  if (other == nullptr) return false;
  // A chain of parents is short; the bound only guards against a loop of renamed classes.
  const ZcRxClass* cls = this;
  for (int depth = 0; cls != nullptr && depth < 256; ++depth) {
    // The test comes before the step up, so a class counts as derived from itself.
    if (cls == other) return true;
    cls = cls->myParent();
  }
  return false;
}

ZcRxObject* ZcRxClass::create() const { return constructor_ != nullptr ? constructor_() : nullptr; }

ZcRxClass* newZcRxClass(const ZCHAR* className, const ZCHAR* parentClassName, int dwgVersion,
                        int maintenanceVersion, int proxyFlags, ZcRxPseudoConstructor constructor,
                        const ZCHAR* dxfName, const ZCHAR* appName, void* userData) {
  if (className == nullptr || *className == 0) return nullptr;
  // For a name already registered, the remaining arguments are ignored.
  if (ZcRxClass* existing = zcrxFindZcRxClass(className)) return existing;
  auto* cls = new ZcRxClass(className, parentClassName, dwgVersion, maintenanceVersion, proxyFlags,
                            constructor, dxfName, appName, userData);
  zcrxClassDictionary()->atPut(className, cls);
  return cls;
}

void deleteZcRxClass(ZcRxClass* cls) {
  if (cls == nullptr) return;
  ZcRxDictionary* classes = zcrxClassDictionary();
  // Only the entry that points to this very object is removed, not another class under the same
  // name. This must come before the delete, which frees the name used as the key.
  if (classes->at(cls->name()) == cls) classes->remove(cls->name());
  delete cls;
}

ZcRxClass* zcrxFindZcRxClass(const ZCHAR* className) {
  if (className == nullptr) return nullptr;
  return static_cast<ZcRxClass*>(zcrxClassDictionary()->at(className));
}

bool zcrxBuildClassHierarchy() {
  bool complete = true;
  for (const auto& [name, object] : zcrxClassDictionary()->entries()) {
    auto* cls = static_cast<ZcRxClass*>(object);
    // One step up per class is enough to find a missing ancestor, because each registered parent
    // is itself an entry of this loop.
    if (name != L"ZcRxObject" && cls->myParent() == nullptr) {
      jovhost::TranscriptNote(L"\nClass " + name + L" has no registered parent.");
      complete = false;
    }
  }
  return complete;
}

ZcRxClass* zcrxHostClass(const ZCHAR* className, ZcRxClass* parent) {
  return newZcRxClass(className, parent != nullptr ? parent->name() : nullptr);
}

void zcrx_abort(const ZCHAR* format, ...) {
  va_list args;
  va_start(args, format);
  std::wstring text = jovhost::FormatWide(format, args);
  va_end(args);
  jovhost::TranscriptWrite(L"\nFATAL ERROR: " + text + L"\n");
  jovhost::TranscriptFinish();
  std::fprintf(stderr, "jovhost: fatal error: %s\n", jovhost::WideToUtf8(text).c_str());
  // _Exit runs no destructors or exit handlers and need not flush streams, so the transcript is
  // finished and the open output streams are flushed before it.
  std::fflush(nullptr);
  std::_Exit(3);
}
