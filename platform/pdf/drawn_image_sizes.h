// The sizes at which a page draws its images: the page's content is walked with its graphics
// state's transformation, into the forms it draws, and every image drawn gets its size on the
// page. A scan's pixels over that size are the resolution it was made at.
#pragma once

#include <map>

#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

namespace pdfimages {

struct DrawnSize {
  double width = 0, height = 0;  // points along the image's own rows and columns
  bool varies = false;           // drawn more than once at different sizes
};

// Adds the images the page draws, each with the size it is drawn at. Content that cannot be
// parsed adds what was drawn before it; the walk never throws.
void CollectDrawnSizes(QPDFPageObjectHelper page, std::map<QPDFObjGen, DrawnSize>& sizes);

}  // namespace pdfimages
