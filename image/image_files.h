// Image files written through the host imaging library: one image to one file with the codec a
// writer code chooses, a definition's image written back to its file (an existing file is
// replaced only once the new one is complete), the writer code of the file an image was read
// from, and new empty bitonal images.
#pragma once

#include "platform/host/database/object_id.h"

#include <string>

class ZcDbDatabase;
class ZcDbObject;
class ZcDbRasterImageDef;
namespace Ztil {
class Image;
class FileWriteDescriptor;
}  // namespace Ztil

// Writes the image to the file with the codec of the writer code; the definition (open for
// write) gives the resolution. 1 written, 0 after a message on the command line.
int IsmWriteImageFile(ZcDbRasterImageDef* definition, const Ztil::Image* image,
                      const wchar_t* fileName, int writerCode);
// Writes a copy of the definition's image to the target and, unless the definition is embedded,
// makes the target the definition's file. 1 written; 0 with any existing target as it was.
int IsmWriteImageDefFile(ZcDbObjectId definition, const wchar_t* target, int writerCode);
// A definition's image written to a new file beside its target, which it replaces only when
// committed: what a drawing save writes before it knows whether the drawing is written.
struct StagedImageFile {
  ZcDbObjectId definition;
  std::wstring target;
  std::wstring staged;
};
// Writes a copy of the definition's image to a new file beside the target; the target stays as
// it was, the definition counts as saved (not modified) until committed or dropped. 1 written;
// 0 with nothing left behind.
int IsmStageImageDefFile(ZcDbObjectId definition, const wchar_t* target, int writerCode,
                         StagedImageFile& staged);
// The staged file takes the target's place and the definition takes it as its file, as
// IsmWriteImageDefFile does after its write. 1, or 0 with the staged file removed and the
// definition modified again.
int IsmCommitImageDefFile(const StagedImageFile& staged);
// Removes the staged file; the target stays as it was and the definition is modified again.
void IsmDropImageDefFile(const StagedImageFile& staged);
// The writer code of the file the image was read from, 0 when it cannot be told; the codec's
// capability flags go to the out value.
int IsmIdentifyWriterCode(const Ztil::Image* image, int& capabilityFlags);
// The resolution a file is written with, in dots per inch across and down.
struct FileDensity {
  double x = 0;
  double y = 0;
};
// The two steps of property setting before a frame is written. The first answers whether the
// data organisation was set.
bool IsmSetCompressionProperties(Ztil::FileWriteDescriptor& writer, int codecIndex, int writerCode);
void IsmSetWriterProperties(Ztil::FileWriteDescriptor& writer, const FileDensity& dotsPerInch, int densityUnit,
                            bool organizationSet);
// A new cleared bitonal image of the size; 1, or 0 with a null image after reporting a lack of
// memory.
int IsmCreateBitonalImage(Ztil::Image*& image, int width, int height);
// The image takes the pixels (size and model too) of the other, and stays the image read from
// its file: a save then still keeps the file's later pages and still refuses a file changed
// since it was read.
void IsmReplaceImagePixels(Ztil::Image& image, const Ztil::Image& pixels);

// A write of the definition's pixels by another writer than the imaging library (JEXPORT through
// the engine) over the target, asked before it writes: false, saying why, when the image was
// read from the target and the file changed since. When the target is the TIFF of several pages
// it was read from, the write must take only the first page's place: then the file is ready to
// be replaced (its backup kept) and `beside` names a new empty file beside it for the write,
// which IsmPlaceBesidePagedFile finishes; otherwise `beside` stays empty and the writer writes
// the target itself.
bool IsmReadyToWriteOverImageRead(ZcDbObjectId definition, const std::wstring& target, std::wstring& beside);
// The file written beside gets the target's later pages as they are stored, then takes the
// target's place and is recorded as this drawing's write. False after a message, with the file
// beside removed and the target as it was.
bool IsmPlaceBesidePagedFile(const std::wstring& target, const std::wstring& beside);

// After a write of the definition's pixels by another writer over the file the image was read
// from: the file now holds the image as it is, as after a save, so a later save compares the file
// with this write and the image has no unsaved changes. Nothing for another file.
void IsmNoteExportOverImageRead(ZcDbObjectId definition, const std::wstring& target);

// The file a name leads to, by the path the file system resolves it to, so that two names of one
// file are seen as one.
std::string IsmResolvedFile(const std::wstring& fileName);
// Records that the current drawing wrote the file (named by its bytes) as it is now, so that a
// save refused later over it names this drawing as the writer. Every write of a user's file
// records itself: the image saves, the engine's saves (JEXPORT, the colour separation, the
// conversion to TIFF, JSAVE through the engine) and JCUT into a file. A command named writes other than an image's save,
// and a refusal in the same drawing names that command rather than another image.
void IsmNoteDrawingWroteFile(const std::string& path, const wchar_t* command = nullptr);
// Forgets which files a closing drawing wrote as that drawing; a later refusal names it by the
// title it had last.
void IsmForgetDrawingFileWrites(const ZcDbDatabase* drawing);

// Small file helpers.
// Writes the text to the file (bytes as they stand); 1, or 0 for an empty or missing text or a
// file that cannot be written.
int WriteTextFile(const wchar_t* path, const char* text);
// The number of persistent reactors of the object.
int ReactorCount(const ZcDbObject* object);
// The path with its name and/or extension (with its dot) replaced; a null one keeps the path's.
void ReplaceNameAndExtension(const wchar_t* path, const wchar_t* name, const wchar_t* extension,
                             std::wstring& result);
