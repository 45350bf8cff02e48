// Each caller that formats a prompt text lists it here with the conversions it passes; the table
// check at load compares every listed text with them.
#include "frame/prompt_tables.h"

const std::vector<PromptFormatUse>& PromptFormatUses() {
  static const std::vector<PromptFormatUse> uses = {
      {PromptFile::kMain, 300, "f"},  // conversion and pen-width prompts
      {PromptFile::kMain, 301, "f"},  // conversion and pen-width prompts
      {PromptFile::kMain, 302, "f"},  // conversion and pen-width prompts
      {PromptFile::kMain, 303, "f"},  // conversion and pen-width prompts
      {PromptFile::kMain, 304, "f"},  // conversion and pen-width prompts
      {PromptFile::kMain, 305, "f"},  // conversion and pen-width prompts
      {PromptFile::kMain, 306, "f"},  // conversion and pen-width prompts
      {PromptFile::kMain, 538, "f"},  // conversion and pen-width prompts
      {PromptFile::kMain, 539, "f"},  // conversion and pen-width prompts
      {PromptFile::kMain, 540, "f"},  // conversion and pen-width prompts
      {PromptFile::kMain, 548, "f"},  // conversion and pen-width prompts
      {PromptFile::kMain, 652, "d"},  // conversion and pen-width prompts
      {PromptFile::kMain, 737, "f"},  // conversion and pen-width prompts
      {PromptFile::kMain, 929, "f"},  // conversion and pen-width prompts
      {PromptFile::kMain, 999, "d"},  // conversion and pen-width prompts
      {PromptFile::kMain, 735, "f"},   // the pen width offered
      {PromptFile::kMain, 310, "f"},   // the rasterizing pen width offered
      {PromptFile::kMain, 311, "f"},   // the same with the pen table in use
      {PromptFile::kMain, 454, "s"},   // no memory for a named thing
      {PromptFile::kMain, 904, "dd"},  // a spline's node limit and how far it came
      {PromptFile::kMain, 449, "s"},   // font files and shapes
      {PromptFile::kMain, 450, "s"},   // font files and shapes
      {PromptFile::kMain, 451, "s"},   // font files and shapes
      {PromptFile::kMain, 452, "s"},   // font files and shapes
      {PromptFile::kMain, 453, "s"},   // font files and shapes
      {PromptFile::kMain, 455, "ss"},   // font files and shapes
      {PromptFile::kMain, 456, "ss"},   // font files and shapes
      {PromptFile::kMain, 457, "ss"},   // font files and shapes
      {PromptFile::kMain, 739, "f"},   // the configured line width used, in millimetres
      {PromptFile::kMain, 76, "ffff"},  // the drawing extents: two corners
      {PromptFile::kMain, 740, "ss"},  // a bad configuration line: key, value
      {PromptFile::kDialog, 23, "df"},  // pen-size row of pen 1: row, width
      {PromptFile::kDialog, 24, "df"},  // pen-size row of pen 2: row, width
      {PromptFile::kDialog, 25, "df"},  // pen-size row of pen 3: row, width
      {PromptFile::kDialog, 26, "df"},  // pen-size row of pen 4: row, width
      {PromptFile::kDialog, 27, "df"},  // pen-size row of pen 5: row, width
      {PromptFile::kDialog, 28, "df"},  // pen-size row of pen 6: row, width
      {PromptFile::kDialog, 29, "df"},  // pen-size row of pen 7: row, width
      {PromptFile::kDialog, 54, "ddf"},  // pen-size row of other pens: row, pen, width
      {PromptFile::kMain, 32, "s"},    // an error of an operation: its name
      {PromptFile::kMain, 93, "ff"},   // a window's first corner: x, y
      {PromptFile::kMain, 98, "d"},    // a new image's resolution
      {PromptFile::kMain, 114, "f"},   // a skew angle in degrees
      {PromptFile::kMain, 949, "f"},   // a contour's elevation
      {PromptFile::kMain, 960, "f"},   // the squaring tolerance in degrees
      {PromptFile::kMain, 964, "f"},   // a new radius offered
      {PromptFile::kMain, 965, "f"},   // a new diameter offered
      {PromptFile::kMain, 115, "f"},   // the largest speckle size
      {PromptFile::kMain, 116, "f"},   // a measured distance
      {PromptFile::kMain, 117, "f"},   // a true distance
      {PromptFile::kMain, 1198, "ff"},  // a base point: x, y
      {PromptFile::kMain, 1006, "d"},   // a control point's source: the pair number
      {PromptFile::kMain, 1007, "ff"},  // a control point's destination: the source's x, y
      {PromptFile::kMain, 1009, "ff"},  // a control point's new source: the old one's x, y
      {PromptFile::kMain, 78, "s"},    // an image saved: the file name
      {PromptFile::kMain, 85, "f"},    // the rotation in degrees
      {PromptFile::kMain, 86, "f"},    // the reference angle in degrees
      {PromptFile::kMain, 88, "ff"},   // the x and y scale factors
      {PromptFile::kMain, 112, "s"},   // selecting: the mode's keyword
      {PromptFile::kMain, 113, "s"},   // removing from the selection: the mode's keyword
      {PromptFile::kMain, 1125, "s"},  // a file name the engine cannot take
      {PromptFile::kMain, 1130, "s"},  // a text that cannot be converted
      {PromptFile::kMain, 1131, "s"},  // a name that cannot be converted
      {PromptFile::kMain, 1171, "f"},  // the text height
      {PromptFile::kMain, 1249, "ff"},  // the character heights recognition looked for
      {PromptFile::kMain, 1172, "f"},  // the text rotation in degrees
      {PromptFile::kMain, 1188, "f"},  // the text height in a picked box
      {PromptFile::kMain, 73, "d"},     // image listing: resolution in dpi
      {PromptFile::kMain, 74, "ffff"},  // image listing: the entity's extents
      {PromptFile::kMain, 874, "s"},    // image listing: source file
      {PromptFile::kMain, 875, "s"},    // image listing: active file
      {PromptFile::kMain, 876, "s"},    // image listing: file type
      {PromptFile::kMain, 877, "sf"},   // image listing: unit name and scale
      {PromptFile::kMain, 878, "s"},    // image listing: dictionary name
      {PromptFile::kMain, 879, "f"},    // image listing: rotation in degrees
      {PromptFile::kMain, 881, "s"},    // image listing: modified yes or no
      {PromptFile::kMain, 882, "dd"},   // image listing: width and height in pixels
      {PromptFile::kMain, 1080, "d"},   // image listing: colour depth
      {PromptFile::kMain, 1081, "s"},   // image listing: organization
      {PromptFile::kMain, 75, "ffff"},  // image extents: lower-left and upper-right corners
      {PromptFile::kMain, 55, "s"},     // file dialogs: a path whose folder does not exist
      {PromptFile::kMain, 57, "s"},     // file dialogs: an input file not found
      {PromptFile::kMain, 79, "s"},     // file dialogs: the image file asked, current name
      {PromptFile::kMain, 664, "s"},    // file dialogs: overwrite an existing file
      {PromptFile::kMain, 1166, "s"},   // file dialogs: a file that cannot be written
      {PromptFile::kMain, 887, "s"},    // an image that could not be saved: the file name
      {PromptFile::kMain, 889, "s"},    // an image saved: the file name
      {PromptFile::kMain, 1214, "d"},   // TIFF copies for the PDF builder that failed
      {PromptFile::kMain, 890, "s"},    // an image not modified: the file name
      {PromptFile::kMain, 891, "d"},    // a colour image not saved: its entity count
      {PromptFile::kMain, 913, "s"},    // save an image as its document closes: the file name
      {PromptFile::kMain, 1003, "s"},   // the same question in a message box
      {PromptFile::kMain, 788, "s"},    // a file that cannot be attached
      {PromptFile::kMain, 789, "ss"},   // an image attached: a prefix and its dictionary name
      {PromptFile::kMain, 1089, "d"},    // too few colours to reduce: the count
      {PromptFile::kMain, 1090, "dd"},   // the reduction's count: smallest and largest
      {PromptFile::kMain, 1091, "dd"},   // a reduction count out of range: smallest and largest
      {PromptFile::kMain, 1092, "d"},    // the reduction's default count
      {PromptFile::kDialog, 244, "s"},   // a separated file that exists: its path
      {PromptFile::kDialog, 33, "s"},    // a recognition font that cannot be opened: its path
      {PromptFile::kDialog, 34, "s"},    // a damaged recognition font: its path
      {PromptFile::kDialog, 35, "s"},    // save the training font or dictionary: its path
      {PromptFile::kMain, 81, "s"},    // a piece pasted: the file name
      {PromptFile::kMain, 131, "ff"},  // the insertion point: x and y
      {PromptFile::kMain, 517, "s"},   // the array kind offered
      {PromptFile::kMain, 522, "ff"},  // the array centre: x and y
      {PromptFile::kMain, 528, "ff"},  // the array items' reference point: x and y
      {PromptFile::kMain, 673, "f"},   // the offset distance offered
      {PromptFile::kMain, 462, "f"},   // the radius of a circle found on the raster
  };
  return uses;
}
