// LISP functions: a module defines a function name with a code; when the function is called the
// host calls the function registered for that code directly, or sends the module the
// invoke-function message, during which zcedGetFunCode tells the code. The function hands its
// value back with one of the zcedRet* calls. The script calls them with "@lisp (NAME ARG...)".
#pragma once

#include "platform/host/database/resbuf.h"

typedef int (*ZcLispFunction)();

int zcedDefun(const ZCHAR* name, int functionCode);
int zcedUndef(const ZCHAR* name, int functionCode);
int zcedRegFunc(ZcLispFunction function, int functionCode);
// The code of the function being called; RTERROR outside a call.
int zcedGetFunCode();
// The arguments of the call (the list belongs to the host), null without arguments.
resbuf* zcedGetArgs();
int zcedRetInt(int value);
int zcedRetStr(const ZCHAR* value);
int zcedRetNil();
int zcedRetVoid();
