// The open-image slots: one ImageRecord per open image, with the index of the engine's raster
// layer that holds its picture. The current slot is the engine's current layer.
#pragma once

#include <cstdint>
#include <string>

#include "frame/image_record.h"
#include "raster/picture/geometry/geo_records.h"

// The slot array (grown 8 pointers at a time), the number of open slots and the current one.
extern ImageRecord** ImageSlots;
extern int SlotCount;
extern int CurrentSlot;
// The default record's drawing units per inch as the drawing's start found them; restored when
// every slot closes (0 until stored).
extern double DefaultUnitsPerInch;

// Pointers the slot array holds room for.
int SlotCapacity();

// Opens a slot as a copy of the default record (keeping the previous slot's scale), named
// "L<n>" with the first n from the new count up that no earlier slot uses, file "UNNAMED", and
// makes it current. 0 after reporting when memory ran short.
int AllocImageRecord();
// Closes every slot and its engine layer; the current record's settings become the defaults.
// 0 when no slot was open.
int CloseAllImages();
// No slot, the default record current and the engine's colours and resolution reset; answers the
// engine's status.
int ResetRasterDefaults();

// 1 when some slot's record is usable and not an inactive external image.
int AnyImageOpen();
// 1 when a slot is open, the record exists and is loaded, and no record is error-locked.
int IsImageUsable(const ImageRecord* record);
int AnyImageErrorLocked();
// Asks whether to save and close every image before the drawing is replaced: 0 while an image
// is error-locked or when the answer is no; 1 when no slot is open or after closing them.
int AskSaveAndCloseAll();
// Asks whether to close every image and closes them on yes; 0 on no or a failed input.
int AskCloseAllImages();

int CurrentSlotIndex();
std::int32_t SlotImageColor(int slot);
std::int32_t SlotHasImageDef(int slot);

// Engine calls for one slot's layer; each answers the engine status.
int SelectImageSlot(int slot);
int SetImageSlotColor(int slot, std::int32_t colour, std::int32_t highlight);
int SetImageSlotVisible(int slot, std::int32_t visible);
int SetImageSlotInsert(int slot, double inchesPerUnit, const double origin[2]);

// The first call of the image commands: 1 when the record's image is ready; otherwise main
// prompt 786 and the answer of the image-activation command.
int EnsureActiveImage(const ImageRecord* record);
// The same tests without the activation.
int IsActiveImageReady(const ImageRecord* record);

// Over the loaded slots with an image definition that are not inactive external images: the
// union of their boxes (llx, lly, urx, ury), the smallest drawing units per pixel and the
// resolution of that image. Answers how many slots counted.
int AllImagesExtents(double box[4], int* resolution, double* unitsPerPixel);
// The current record's units per inch from its base value, scaled by the factor when the record
// scales by factor; answers it.
double UpdatePixelScale(double factor);

// Fills the handle through the callback with the image's top-left corner in drawing units, runs
// the engine code and reports a failure; 1 on success.
using TransformFill = void (*)(void* userData, const double origin[2], std::int32_t code,
                               void* handle);
int RunRasterEditWithTransform(TransformFill fill, void* userData, std::int32_t code,
                               void* handle);
// Saves the slot's picture to the file (the record's rotation and output format); on success
// prints main prompt 78, remembers the name and its extension. 1 on success.
int SaveImageSlot(const wchar_t* fileName, int slot);
// SaveImageSlot of the current slot, which is then marked saved.
int SaveCurrentImage(const wchar_t* fileName);

// The rectangle's closed outline: five vertices into `vertices`, the count into the polygon.
void RectangleToPolygon(double x1, double y1, double x2, double y2, geoPolyline& polygon,
                        geoPoint vertices[5]);
// The angle from the centre to the point in raster terms (rows grow downwards), in [0, 2 pi).
double RasterPolarAngle(const geoPoint& centre, const geoPoint& point);

// Types the text into the host's command line and ends it with Enter (a host command and its
// arguments, or an answer to the prompt); the host's answer to the Enter, 0 when it took nothing.
long SendTextToCommandLine(const wchar_t* text);

// The dictionary key of the image definition the last successful attach stored, for undoing an
// image creation that failed after its attach.
extern std::wstring LastAttachedImageDefKey;
// Removes that definition from the image dictionary and erases it; 1 when done, 0 when nothing
// was attached or the removal failed (reported).
int RemoveLastAttachedImageDef();
