// The editing commands on the selection (erase, move, copy, rotate, scale, mirror, arrays,
// deskew) and on the whole image (crop, flip, turn, invert, resize, centre), and undo.
#pragma once

// The selection leaves the picture, recorded so that undo brings it back.
void EraseSelection();
// The rotation that makes a measured skew line horizontal or vertical.
double DeskewRotation(double angle);

int ReditErase(void* handle);
int ReditMove(void* handle);
int ReditRotate(void* handle);
int ReditScale(void* handle);
int ReditMirror(void* handle);
int ReditCopy(void* handle);
int ReditRectArray(void* handle);
int ReditPolarArray(void* handle);
int ReditDeskew(void* handle);
int ReditCrop(void* handle);
int ReditFlip(void* handle);
int ReditTurn(void* handle);
int ReditInvert(void* handle);
int ReditResize(void* handle);
int ReditCenter(void* handle);
int ReditUndo(void* handle);
