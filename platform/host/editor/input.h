// Interactive input: the host's input functions, answered from the script. zcedInitGet sets the
// rules of the next input call only: flags and a keyword list ("Yes No", "Local _Global"; the
// capitals of a keyword are its shortest abbreviation).
//
// Answers: RTNORM a value, RTNONE Enter, RTCAN Escape ("^C", or the end of the script), RTKWORD a
// keyword or (with RSG_OTHER) arbitrary text, which zcedGetInput then hands over. A typed value
// that breaks the rules is refused with a message and the prompt is asked again with the next
// script line.
#pragma once

#include <cstddef>
#include <string>

#include "platform/host/database/resbuf.h"

enum {
  RSG_NONULL = 0x0001,
  RSG_NOZERO = 0x0002,
  RSG_NONEG = 0x0004,
  RSG_NOLIM = 0x0008,
  RSG_GETZ = 0x0010,
  RSG_DASH = 0x0020,
  RSG_2D = 0x0040,
  RSG_OTHER = 0x0080,
};

int zcedInitGet(int flags, const ZCHAR* keywordList);
// Points "x,y" or "x,y,z", relative "@dx,dy[,dz]" from the last point. With a base point the
// host rubber-bands from it.
int zcedGetPoint(const zds_point base, const ZCHAR* prompt, zds_point result);
int zcedGetCorner(const zds_point base, const ZCHAR* prompt, zds_point result);
// A number, or a point whose distance from the base point is answered.
int zcedGetDist(const zds_point base, const ZCHAR* prompt, double* result);
// An angle typed in degrees (answered in radians, counter-clockwise from the x axis), or a point
// whose direction from the base point is answered.
int zcedGetAngle(const zds_point base, const ZCHAR* prompt, double* result);
int zcedGetReal(const ZCHAR* prompt, double* result);
int zcedGetInt(const ZCHAR* prompt, int* result);
// Text into a buffer of bufferLength characters (with its terminator); with cronly 0 a blank
// ends the input and the rest of the line answers the next input, except inside double quotes
// at its start ("a b.tif" answers a b.tif). Too long: RTINPUTTRUNCATED.
int zcedGetString(int cronly, const ZCHAR* prompt, ZCHAR* result, std::size_t bufferLength);
// A keyword of the list set by zcedInitGet, answered as listed (its global name when it has one).
int zcedGetKword(const ZCHAR* prompt, ZCHAR* result, std::size_t bufferLength);
// The keyword or arbitrary text of the last input that answered RTKWORD.
int zcedGetInput(ZCHAR* result, std::size_t bufferLength);

// Geometry helpers of the host.
double zcutAngle(const zds_point from, const zds_point to);  // in [0, 2 pi)
double zcutDistance(const zds_point from, const zds_point to);
void zcutPolar(const zds_point from, double angle, double distance, zds_point result);
// Converts a point (displacement when disp is non-zero) between coordinate systems given as
// RTSHORT buffers: 0 world, 1 user (UCSORG, UCSXDIR, UCSYDIR), 2 display (= user here).
int zcedTrans(const zds_point point, const resbuf* from, const resbuf* to, int disp,
              zds_point result);

namespace jovhost {
// A pick for the entity picking functions: a point (RTNORM, `handle` empty) or an entity handle
// "#HEX" (RTNORM, `handle` holds it); otherwise as zcedGetPoint (RTNONE, RTCAN, RTKWORD).
int AskPick(const ZCHAR* prompt, std::wstring& handle, zds_point point);
// A point typed as in the script ("x,y[,z]", "@dx,dy[,dz]", "@distance<degrees").
bool ParseScriptPoint(const std::wstring& text, zds_point point);
}  // namespace jovhost
