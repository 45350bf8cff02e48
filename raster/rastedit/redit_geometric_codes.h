// The geometric command codes: while selection mode is on they select, otherwise the figure
// codes draw into the drawing target and the others only suspend the selection's undo recording.
#pragma once

int ReditWindowCode(void* handle);
int ReditPolygonCode(void* handle);
int ReditLineCode(void* handle);
int ReditArcCode(void* handle);
int ReditCircleCode(void* handle);
int ReditObjectCode(void* handle);
int ReditPlineCode(void* handle);
int ReditViewCode(void* handle);
int ReditPointCode(void* handle);
int ReditCrossingCode(void* handle);
int ReditPCrossingCode(void* handle);
int ReditInsideCode(void* handle);
int ReditPInsideCode(void* handle);
int ReditTextLineCode(void* handle);
int ReditTextWindowCode(void* handle);
int ReditContourIopCode(void* handle);
int ReditFontCode(void* handle);
int ReditOutsideWindowCode(void* handle);
int ReditTextIopCode(void* handle);
