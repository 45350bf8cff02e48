// Small operations on one image definition or one image entity. Those given an id open the
// object, do their work and close it before they answer; 1 is success.
#pragma once

#include <optional>
#include <string>

#include "image/object_class.h"
#include "platform/host/database/geometry_types.h"
#include "platform/host/database/object_id.h"

class ZcDbDictionary;
class ZcDbRasterImageDef;
namespace Ztil {
class Image;
}

// Names and kinds.
int IsmDefOfImageEntity(ZcDbObjectId entity, ZcDbObjectId& definition);
std::optional<std::wstring> IsmDefDictionaryName(ZcDbObjectId definition);
std::optional<std::wstring> IsmDictionaryNameOfEntity(ZcDbObjectId entity);
// The dictionary key of an embedded definition, else its active file name.
std::optional<std::wstring> IsmImageDefFileName(ZcDbObjectId definition);
// The name a save of the definition's image is offered: the drawing's own reference where a
// file of the same name is shown in place of a missing one (accepting the offer never writes
// over that other file), else IsmImageDefFileName.
std::optional<std::wstring> IsmImageDefSaveName(ZcDbObjectId definition);
std::optional<std::wstring> IsmImageFileNameOfEntity(ZcDbObjectId entity);
int IsmEntityFileName(ZcDbObjectId entity, std::wstring& fileName);
bool IsmDefIsEmbedded(const ZcDbRasterImageDef* definition);
int IsmDefIdIsEmbedded(ZcDbObjectId definition, bool& embedded);
int IsmEntityIsEmbedded(ZcDbObjectId entity, bool& embedded);

// The image-modified flag.
int IsmDefIsModified(ZcDbObjectId definition, int& modified);
int IsmSetDefModified(ZcDbObjectId definition, int modified);
// The same, then every entity of the definition is told that its image changed.
int IsmSetDefModifiedAndUpdate(ZcDbObjectId definition, int modified);

// Resolution and size.
struct DefinitionResolution {
  double millimetersPerPixelX = 0;
  double millimetersPerPixelY = 0;
  int units = 0;
  double width = 0;
  double height = 0;
};
// A definition open for write without a resolution unit gets inches.
void IsmEnsureResolutionUnits(ZcDbRasterImageDef* definition);
// Dots per inch along x and y, width and height in pixels; 0, or 8 when the definition cannot
// be opened.
int IsmReadDefGeometry(ZcDbObjectId definition, int unused, double& dpiX, double& dpiY,
                       double& width, double& height);
int IsmDefPixelSize(double& height, double& width, ZcDbObjectId definition);
int IsmEntityDefResolution(ZcDbObjectId entity, DefinitionResolution& resolution);

// The entity's placement and display.
int IsmEntityOrigin(ZcDbObjectId entity, ZcGePoint3d& origin);
// Moves the entity to the origin, scales its u and v vectors by the pair and turns them by the
// angle (radians).
int IsmSetEntityOrientation(ZcDbObjectId entity, double x, double y, double scaleX, double scaleY,
                            double angle);
// Lays the target entity over the main one: the same orientation, transparent, no clipping
// frame, and the colour unless it is negative. 0 after the message when either cannot be opened.
int IsmLayImageOver(ZcDbObjectId target, ZcDbObjectId main, int colorIndex,
                    const wchar_t* cantOpenTarget);
int IsmCloneImageAttributes(ZcDbObjectId clone, ZcDbObjectId main);
int IsmSetEntityTransparent(ZcDbObjectId entity);
int IsmSetEntityDisplay(ZcDbObjectId entity, int keepColor, int colorIndex, const wchar_t* layer);
int IsmSetEntityColorIndex(ZcDbObjectId entity, int colorIndex);

// Diagnostics printed on the command line.
void IsmPrintDefEntityCount(ZcDbObjectId definition);
// Moves the entity by its origin less the base point, then scales it about the drawing origin
// (z kept), printing the scale and origin before and the scale after.
int IsmScaleImageEntity(ZcDbObjectId entity, double factor, const ZcGePoint3d& basePoint);
// Opens every image definition of the drawing and reads its file names, printing nothing;
// the number of definitions read.
int IsmReadAllDefFileNames();

// The definition's picture.
// Marks a definition whose image was turned by whole quarter turns as modified.
int IsmTouchTurnedImageDef(ZcDbObjectId definition, double angle);
// Gives the definition a blank bitonal image of the new size (the present one cleared when the
// size is the same) and marks it modified.
int IsmResizeImageDef(double height, double width, ZcDbObjectId definition);
int IsmReplaceWithBlankImage(double height, double width, Ztil::Image& image);

// The image dictionary.
// Adds the suffix to the definition's key (fileName gets the old key) or takes it off
// (fileName gets the new key).
int IsmRenameDefKey(ZcDbObjectId definition, const wchar_t* suffix, std::wstring& fileName,
                    int add);
// The key of the object; the host's status.
int IsmDictionaryKeyOf(const ZcDbDictionary* dictionary, ZcDbObjectId object, std::wstring& key);
// Erases definitions that no entity shows; 1/0.
int IsmPurgeUnusedImageDefs();

// Objects and their reactors.
int IsObjectOfClassAlive(ZcDbObjectId object, ObjectClassTest isOfClass);
int IsmFindReactorOfClass(ZcDbObjectId object, ObjectClassTest isOfClass, ZcDbObjectId& reactor);

// The drawing's raster variables.
// Draft quality for flag 1, high quality otherwise.
int IsmSetImageQuality(int flag);
int IsmReadRasterVariables(int& imageFrame, int& imageQuality, int& userScale);
