// Run-time classes of the host: every host object knows its class, classes know their parent, so
// callers can test and cast objects they receive as base pointers.
#pragma once

#include "platform/host/database/resbuf.h"

class ZcRxClass;
class ZcRxObject;

typedef ZcRxObject* (*ZcRxPseudoConstructor)();

class ZcRxObject {
 public:
  virtual ~ZcRxObject();
  static ZcRxClass* desc();
  virtual ZcRxClass* isA() const;
  bool isKindOf(const ZcRxClass* cls) const;
  static ZcRxObject* cast(const ZcRxObject* object) { return const_cast<ZcRxObject*>(object); }
};

// Declares desc(), isA() and cast() of a class derived from ZcRxObject; ZCRX_DEFINE_MEMBERS
// defines them, creating the run-time class at its first use.
#define ZCRX_DECLARE_MEMBERS(CLASS)                                   \
  static ZcRxClass* desc();                                           \
  ZcRxClass* isA() const override;                                    \
  static CLASS* cast(const ZcRxObject* object) {                      \
    return object != nullptr && object->isKindOf(CLASS::desc())       \
               ? static_cast<CLASS*>(const_cast<ZcRxObject*>(object)) \
               : nullptr;                                             \
  }

#define ZCRX_DEFINE_MEMBERS(CLASS, PARENT)                             \
  ZcRxClass* CLASS::desc() {                                           \
    static ZcRxClass* cls = zcrxHostClass(L## #CLASS, PARENT::desc()); \
    return cls;                                                        \
  }                                                                    \
  ZcRxClass* CLASS::isA() const { return CLASS::desc(); }

class ZcRxClass : public ZcRxObject {
 public:
  ZCRX_DECLARE_MEMBERS(ZcRxClass)
  ZcRxClass(const ZCHAR* name, const ZCHAR* parentName, int dwgVersion, int maintenanceVersion,
            int proxyFlags, ZcRxPseudoConstructor constructor, const ZCHAR* dxfName,
            const ZCHAR* appName, void* userData);
  ~ZcRxClass() override;

  const ZCHAR* name() const;
  const ZCHAR* dxfName() const;
  const ZCHAR* appName() const;
  // The parent class, looked up by name; null for the root or a parent not (yet) registered.
  ZcRxClass* myParent() const;
  bool isDerivedFrom(const ZcRxClass* other) const;
  // A new object made by the pseudo-constructor; null when the class has none.
  ZcRxObject* create() const;
  int dwgVersion() const { return dwgVersion_; }
  int maintenanceVersion() const { return maintenanceVersion_; }
  int proxyFlags() const { return proxyFlags_; }
  void* userData() const { return userData_; }

 private:
  ZCHAR* name_;
  ZCHAR* parentName_;
  ZCHAR* dxfName_;
  ZCHAR* appName_;
  int dwgVersion_;
  int maintenanceVersion_;
  int proxyFlags_;
  ZcRxPseudoConstructor constructor_;
  void* userData_;
};

// Creates a class and enters it in the class dictionary. A class of that name that is already
// registered is answered as it is (callers compare it with the one they made before).
ZcRxClass* newZcRxClass(const ZCHAR* className, const ZCHAR* parentClassName, int dwgVersion = 0,
                        int maintenanceVersion = 0, int proxyFlags = 0,
                        ZcRxPseudoConstructor constructor = nullptr, const ZCHAR* dxfName = nullptr,
                        const ZCHAR* appName = nullptr, void* userData = nullptr);
// Removes the class from the class dictionary and deletes it.
void deleteZcRxClass(ZcRxClass* cls);
ZcRxClass* zcrxFindZcRxClass(const ZCHAR* className);
// Checks that every registered class reaches the root through registered parents; a class whose
// parent is missing is reported on the command line. Answers false then.
bool zcrxBuildClassHierarchy();
// The class of one of the host's own object types, registered at its first use.
ZcRxClass* zcrxHostClass(const ZCHAR* className, ZcRxClass* parent);

// The host's fatal-error routine: reports the formatted text and ends the host process.
[[noreturn]] void zcrx_abort(const ZCHAR* format, ...);
