// Inputs made of several prompts: a point with an angle or a rotation, a base point with scale
// factors, a length typed or measured, a size by corners, a skew angle and a text placement.
#pragma once

#include "frame/keyword_table.h"

// A point (main prompt 465) and an angle from it (main prompt 466); Enter at the angle keeps it.
int InputPointAndAngle(double* angle, double point[2]);
// A point (main prompt 83) and a rotation from it (main prompt 85 showing the current one in
// degrees; Enter keeps it). With the reference option a keyword of main prompt 159 asks a
// reference angle (main prompt 86, Enter: the current rotation) and a new angle (main prompt 87);
// the rotation is new minus reference, never negative.
int InputPointAndRotation(double* rotation, double point[2], bool withReference);
// A base point (main prompt 83), then the two factors typed as a pair (main prompt 88), both
// above 0, or by reference: a reference corner (main prompt 90) and a new corner (main prompt 91)
// from the base. Refused values show main prompt 44 and ask again; Enter keeps the factors.
int InputBasePointAndScale(double base[2], double* xFactor, double* yFactor);
// Draws an axis-parallel rectangle's four sides; answers the host's answer of the first side it
// did not draw, or RTNORM.
int DrawRubberRectangle(const double a[2], const double b[2], int colour, int highlight);
// A length typed (status 3), or measured as the larger or smaller side of a box between two
// points (main prompts 95 and 96; status 0) when a keyword of value 0 is typed. A keyword of
// another value ends with that status. Enter, Escape: status 101, 100. A length above the
// maximum shows main prompt 9 and asks again.
int InputLengthOrMeasure(const KeywordEntry* table, const wchar_t* keywords, const wchar_t* prompt,
                         bool largerSide, double maximum, double* length);
// A width and height as two corners, or a width typed as text with the height asked after it
// (the width is written before the height is asked). A typed width of 0 answers 0.
int InputSizeByCorners(const wchar_t* firstPrompt, const wchar_t* cornerPrompt,
                       const wchar_t* heightPrompt, double* width, double* height);
// Two points along a line meant to be horizontal or vertical (main prompts 99, 100): its skew,
// the line's direction folded into -pi/4..pi/4; turning by minus the skew makes the line so.
int InputSkewAngle(double* angle);
// A text's start point (main prompt 1170), its height (main prompt 1171 showing the current one)
// and its rotation (main prompt 1172 in degrees); Enter keeps a value. The height is written
// before the rotation is asked.
int InputTextPlacement(double* rotation, double* height, double point[2]);
