// SHAPE entities: the named shape of the drawing's first shape file that opens, drawn at the
// entity's insertion point with its size, width factor, rotation and obliquing angle.
#include <memory>
#include <string>

#include "frame/ansi_text.h"
#include "frame/main_prompts.h"
#include "frame/prompt_tables.h"
#include "platform/host/database/entity_lists.h"
#include "platform/host/database/table_lists.h"
#include "rasterize/entity_geometry.h"
#include "rasterize/entity_geometry_groups.h"
#include "rasterize/shape_interpreter.h"
#include "rasterize/shx_font.h"

namespace {

struct ListRelease {
  void operator()(resbuf* list) const { zcutRelRb(list); }
};

// The first text style that is a shape file and whose file opens (read as a stream, without its
// font information); none when no such style opens.
ShxFont* OpenFirstShapeFile() {
  for (int rewind = 1;; rewind = 0) {
    const std::unique_ptr<resbuf, ListRelease> record(
        zcdbTblNext(PromptText(prompt::kStyleTable), rewind));
    if (!record) return nullptr;
    if ((GroupInt(record.get(), 70, 0) & 1) == 0) continue;
    std::string name = WideToAnsi(GroupText(record.get(), 3));
    ShxFontMetrics metrics;
    if (ShxFont* font = OpenShxFont(1, name, metrics)) return font;
  }
}

}  // namespace

int DrawShapeEntity(const EntityDrawInput& input) {
  const std::string name = WideToAnsi(GroupText(input.definition, 2));
  ShxFont* font = OpenFirstShapeFile();
  if (font == nullptr) return 0;
  const ShxShape shape = GetShxShape(font, 0, name.c_str());
  if (shape.bytes == nullptr) return 0;
  const geoPoint insertion = GroupPoint(input.definition, 10, geoPoint{0, 0});
  TextPlacement placement;
  placement.insertionX = insertion.x;
  placement.insertionY = insertion.y;
  placement.height = GroupReal(input.definition, 40, 1);
  placement.widthFactor = GroupReal(input.definition, 41, 1);
  placement.rotation = GroupReal(input.definition, 50, 0);
  placement.obliqueAngle = GroupReal(input.definition, 51, 0);
  double m[4];
  TextMatrix(m, placement);
  const double base[2] = {insertion.x, insertion.y};
  ShxPen pen;
  double scale = placement.height;
  return DrawShxShape(font, shape, base, m, pen, scale, placement.rotation, 0, input.chain, input.penWidth);
}
