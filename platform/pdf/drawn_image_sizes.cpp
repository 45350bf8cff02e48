// The qpdf headers in their current form, without the older pointer type (before the header
// below, which includes them).
#define POINTERHOLDER_TRANSITION 4

#include "platform/pdf/drawn_image_sizes.h"

#include <cmath>
#include <exception>
#include <string>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

namespace pdfimages {
namespace {

// Forms nest at most this deep; a form drawing itself stops there.
constexpr int kMaxFormDepth = 12;
// Two draws of one image count as the same size within this share of it.
constexpr double kSameSize = 1e-3;

// The transformation [a b c d e f] of a PDF graphics state.
struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  // This matrix applied first, then `outer`: what the cm operator makes of the current one.
  Matrix then(const Matrix& outer) const {
    return {a * outer.a + b * outer.c,           a * outer.b + b * outer.d,
            c * outer.a + d * outer.c,           c * outer.b + d * outer.d,
            e * outer.a + f * outer.c + outer.e, e * outer.b + f * outer.d + outer.f};
  }
};

bool MatrixOf(std::vector<QPDFObjectHandle> numbers, Matrix& matrix) {
  if (numbers.size() != 6) return false;
  double v[6];
  for (int i = 0; i < 6; ++i) {
    if (!numbers[i].getValueAsNumber(v[i]) || !std::isfinite(v[i])) return false;
  }
  matrix = {v[0], v[1], v[2], v[3], v[4], v[5]};
  return true;
}

void Note(std::map<QPDFObjGen, DrawnSize>& sizes, QPDFObjGen image, double width, double height) {
  auto [at, added] = sizes.try_emplace(image, DrawnSize{width, height, false});
  if (added) return;
  DrawnSize& drawn = at->second;
  if (std::fabs(drawn.width - width) > kSameSize * drawn.width ||
      std::fabs(drawn.height - height) > kSameSize * drawn.height)
    drawn.varies = true;
}

class ContentWalk : public QPDFObjectHandle::ParserCallbacks {
 public:
  ContentWalk(QPDFObjectHandle resources, Matrix start, int depth, std::map<QPDFObjGen, DrawnSize>& sizes)
      : resources_(resources), current_(start), depth_(depth), sizes_(sizes) {}

  void handleObject(QPDFObjectHandle object, size_t, size_t) override {
    if (!object.isOperator()) {
      operands_.push_back(object);
      return;
    }
    const std::string name = object.getOperatorValue();
    if (name == "q") {
      saved_.push_back(current_);
    } else if (name == "Q") {
      if (!saved_.empty()) {
        current_ = saved_.back();
        saved_.pop_back();
      }
    } else if (name == "cm") {
      Matrix m;
      if (MatrixOf(operands_, m)) current_ = m.then(current_);
    } else if (name == "Do" && operands_.size() == 1 && operands_[0].isName()) {
      draw(operands_[0].getName());
    }
    operands_.clear();
  }

  void handleEOF() override {}

 private:
  void draw(const std::string& name) {
    if (!resources_.isDictionary()) return;
    QPDFObjectHandle xobjects = resources_.getKey("/XObject");
    if (!xobjects.isDictionary()) return;
    QPDFObjectHandle drawn = xobjects.getKey(name);
    if (!drawn.isStream()) return;
    QPDFObjectHandle dictionary = drawn.getDict();
    QPDFObjectHandle subtype = dictionary.getKey("/Subtype");
    if (!subtype.isName()) return;
    if (subtype.getName() == "/Image") {
      // The image fills the unit square: its rows run along (a, b), its columns along (c, d).
      Note(sizes_, drawn.getObjGen(), std::hypot(current_.a, current_.b), std::hypot(current_.c, current_.d));
    } else if (subtype.getName() == "/Form" && depth_ < kMaxFormDepth) {
      Matrix form;
      QPDFObjectHandle matrix = dictionary.getKey("/Matrix");
      if (matrix.isArray()) MatrixOf(matrix.getArrayAsVector(), form);
      QPDFObjectHandle resources = dictionary.getKey("/Resources");
      ContentWalk inner(resources.isDictionary() ? resources : resources_, form.then(current_), depth_ + 1, sizes_);
      drawn.parseAsContents(&inner);
    }
  }

  QPDFObjectHandle resources_;
  Matrix current_;
  int depth_;
  std::map<QPDFObjGen, DrawnSize>& sizes_;
  std::vector<Matrix> saved_;
  std::vector<QPDFObjectHandle> operands_;
};

}  // namespace

void CollectDrawnSizes(QPDFPageObjectHelper page, std::map<QPDFObjGen, DrawnSize>& sizes) {
  try {
    ContentWalk walk(page.getAttribute("/Resources", false), Matrix{}, 0, sizes);
    page.parseContents(&walk);
  } catch (const std::exception&) {
    // What was drawn before the damage is kept; the rest keeps the default resolution.
  }
}

}  // namespace pdfimages
