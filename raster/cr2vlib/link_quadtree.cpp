#include "raster/cr2vlib/link_quadtree.h"

#include <algorithm>
#include <cstring>

#include "raster/cr2vlib/current_database.h"
#include "raster/cr2vlib/error_log.h"
#include "raster/picture/scratch_heap.h"

namespace {

constexpr const char* kSource = "vrquadtr";
constexpr int kMaxTop = 0x8000;
constexpr int kFirstResultCells = 64;

void* ScratchAlloc(std::size_t bytes, int line, const char* text) {
  void* block = RastScratchHeap ? HeapAlloc(RastScratchHeap, 0, bytes) : nullptr;
  if (!block) {
    Err_Log(kSource, line, kErrFatal, kErrCodeNoMemory, text, nullptr, 0);
    return nullptr;
  }
  std::memset(block, 0, bytes);
  return block;
}

void ScratchFree(void* block) {
  if (block && RastScratchHeap) HeapFree(RastScratchHeap, 0, block);
}

std::uint32_t CodeX(std::uint32_t code) { return code >> 20; }
std::uint32_t CodeY(std::uint32_t code) { return (code >> 8) & 0xFFF; }
int CodeLevel(std::uint32_t code) { return static_cast<int>(code & 0xF); }

// The node of one quadrant of a code: the cell's corner walked down from the root, level + 1
// steps. Missing nodes are made when `create` is set; null when one is missing or cannot be made.
VrQuadNode* CellNode(VrQuadTree* tree, std::uint32_t code, std::uint32_t quadrant, bool create) {
  const int level = std::min(CodeLevel(code), tree->last_level);
  std::int64_t x = static_cast<std::int64_t>(CodeX(code)) * tree->code_scale;
  std::int64_t y = static_cast<std::int64_t>(CodeY(code)) * tree->code_scale;
  if (quadrant == 0x20 || quadrant == 0x10) x += tree->sizes[level];
  if (quadrant == 0x40 || quadrant == 0x10) y += tree->sizes[level];
  VrQuadNode* node = &tree->root;
  std::int64_t d = tree->top;
  for (int step = 0; step <= level; ++step, d >>= 1) {
    const int index = ((y & d) ? 1 : 0) + ((x & d) ? 2 : 0);
    if (!node->children[index]) {
      if (!create) return nullptr;
      node->children[index] = static_cast<VrQuadNode*>(
          ScratchAlloc(sizeof(VrQuadNode), __LINE__, "Quadtree_insert() - out of memory"));
      if (!node->children[index]) return nullptr;
    }
    node = node->children[index];
  }
  return node;
}

// Squeezes the null slots out of a full block, keeping the order of the records.
void Pack(VrQuadBlock* block) {
  int kept = 0;
  for (int i = 0; i < block->used; ++i)
    if (block->slots[i]) block->slots[kept++] = block->slots[i];
  for (int i = kept; i < kQuadBlockSlots; ++i) block->slots[i] = nullptr;
  block->used = static_cast<std::int16_t>(kept);
  block->packed = 1;
}

void Append(VrQuadNode* node, VrRecord* record) {
  VrQuadBlock** place = &node->records;
  for (VrQuadBlock* block = node->records; block; block = block->next) {
    if (block->used >= kQuadBlockSlots && !block->packed) Pack(block);
    if (block->used < kQuadBlockSlots) {
      block->slots[block->used++] = record;
      return;
    }
    place = &block->next;
  }
  auto* fresh = static_cast<VrQuadBlock*>(
      ScratchAlloc(sizeof(VrQuadBlock), __LINE__, "Quadtree_insert() - out of memory"));
  if (!fresh) return;
  fresh->slots[0] = record;
  fresh->used = 1;
  fresh->packed = 1;
  *place = fresh;
}

bool BlockEmpty(const VrQuadBlock* block) {
  for (VrRecord* slot : block->slots)
    if (slot) return false;
  return true;
}

// Frees the chain's last block when it is empty, then every empty block before it whose
// successor went, walking back from the end.
void TrimEmptyTail(VrQuadNode* node) {
  for (;;) {
    VrQuadBlock** place = &node->records;
    if (!*place) return;
    while ((*place)->next) place = &(*place)->next;
    if (!BlockEmpty(*place)) return;
    ScratchFree(*place);
    *place = nullptr;
  }
}

void FreeNode(VrQuadNode* node, bool self) {
  for (VrQuadNode* child : node->children)
    if (child) FreeNode(child, true);
  for (VrQuadBlock* block = node->records; block;) {
    VrQuadBlock* next = block->next;
    ScratchFree(block);
    block = next;
  }
  if (self) ScratchFree(node);
}

bool AddCell(VrQuadResult* result, VrQuadBlock* block) {
  if (result->count + 1 >= result->capacity) {
    const int capacity = result->capacity * 2;
    auto* cells = static_cast<VrQuadBlock**>(ScratchAlloc(
        sizeof(VrQuadBlock*) * capacity, __LINE__, "Quadtree_query_box() - out of memory"));
    if (!cells) return false;
    std::memcpy(cells, result->cells, sizeof(VrQuadBlock*) * result->count);
    ScratchFree(result->cells);
    result->cells = cells;
    result->capacity = capacity;
  }
  result->cells[result->count++] = block;
  return true;
}

bool AddOwnBlocks(VrQuadResult* result, const VrQuadNode* node) {
  for (VrQuadBlock* block = node->records; block; block = block->next)
    if (!AddCell(result, block)) return false;
  return true;
}

bool CollectSubtree(VrQuadResult* result, const VrQuadNode* node) {
  for (const VrQuadNode* child : node->children)
    if (child && !CollectSubtree(result, child)) return false;
  return AddOwnBlocks(result, node);
}

struct Box {
  std::int64_t xlo, ylo, xhi, yhi;
};

// Visits the children of a node whose children span `side`, then the node's own blocks.
bool Walk(VrQuadResult* result, const VrQuadTree* tree, const VrQuadNode* node, std::int64_t nx,
          std::int64_t ny, std::int64_t side, const Box& box) {
  if (side >= tree->unit) {
    for (int index = 0; index < 4; ++index) {
      const VrQuadNode* child = node->children[index];
      if (!child) continue;
      const std::int64_t cx = nx + ((index & 2) ? side : 0);
      const std::int64_t cy = ny + ((index & 1) ? side : 0);
      if (cx > box.xhi || cx + side < box.xlo || cy > box.yhi || cy + side < box.ylo) continue;
      const bool inside =
          cx > box.xlo && cx + side < box.xhi && cy > box.ylo && cy + side < box.yhi;
      const bool ok = inside ? CollectSubtree(result, child)
                             : Walk(result, tree, child, cx, cy, side / 2, box);
      if (!ok) return false;
    }
  }
  return AddOwnBlocks(result, node);
}

VrQuadTree* BuildOver(int x0, int y0, int x1, int y1, std::uint16_t mask) {
  VrQuadTree* tree = Quadtree_create(x0, y0, x1, y1, 32);
  if (!tree) return nullptr;
  V_Start_scan(mask, 1);
  while (VrRecord* record = V_Next_scan_record()) Quadtree_insert_link(record, tree);
  V_End_scan();
  return tree;
}

}  // namespace

VrQuadTree* Quadtree_create(int x0, int y0, int x1, int y1, int minimum_cell) {
  auto* tree = static_cast<VrQuadTree*>(
      ScratchAlloc(sizeof(VrQuadTree), __LINE__, "Quadtree_create() - out of memory"));
  if (!tree) return nullptr;
  const int width = x1 - x0;
  const int height = y1 - y0;
  int top = kMaxTop;
  while (top > minimum_cell && width < top && height < top) top >>= 1;
  int levels = 0;
  for (int size = top; size >= minimum_cell && size > 0 && levels < kQuadMaxLevels; size >>= 1)
    tree->sizes[levels++] = size;
  if (levels == 0) tree->sizes[levels++] = top;
  tree->top = top;
  tree->last_level = levels - 1;
  tree->unit = std::max(top >> 11, minimum_cell);
  tree->code_scale = top / 4095 * 2;
  if (tree->code_scale == 0) tree->code_scale = 1;
  tree->x0 = x0;
  tree->x1 = x1;
  tree->y0 = y0;
  tree->y1 = y1;
  tree->width = width;
  tree->height = height;
  return tree;
}

void Quadtree_free(VrQuadTree* tree) {
  if (!tree) return;
  FreeNode(&tree->root, false);
  ScratchFree(tree);
}

std::uint32_t Quadtree_point_code(const VrQuadTree* tree, int x, int y) {
  const std::int64_t dx = static_cast<std::int64_t>(x) - tree->x0;
  const std::int64_t dy = static_cast<std::int64_t>(y) - tree->y0;
  if (dx < 0 || dx > tree->width || dy < 0 || dy > tree->height || tree->unit <= 0)
    return kQuadOutside;
  const std::int64_t ix = dx / tree->unit;
  const std::int64_t iy = dy / tree->unit;
  const std::int64_t originX = tree->unit * (ix & ~std::int64_t{1});
  const std::int64_t originY = tree->unit * (iy & ~std::int64_t{1});
  std::uint32_t quadrant;
  if ((ix & 1) == 0)
    quadrant = (iy & 1) == 0 ? 0x80 : 0x40;
  else
    quadrant = (iy & 1) == 0 ? 0x20 : 0x10;
  return static_cast<std::uint32_t>(tree->last_level) | quadrant |
         (static_cast<std::uint32_t>(originY / tree->code_scale) & 0xFFF) << 8 |
         static_cast<std::uint32_t>(originX / tree->code_scale) << 20;
}

void Quadtree_insert(VrRecord* record, std::uint32_t code, VrQuadTree* tree) {
  if (code == kQuadOutside || !tree) return;
  for (std::uint32_t quadrant = 0x80; quadrant >= 0x10; quadrant >>= 1) {
    if (!(code & quadrant)) continue;
    VrQuadNode* node = CellNode(tree, code, quadrant, true);
    if (!node) return;
    Append(node, record);
  }
}

void Quadtree_remove(VrRecord* record, std::uint32_t code, VrQuadTree* tree) {
  if (code == kQuadOutside || !tree) return;
  for (std::uint32_t quadrant = 0x80; quadrant >= 0x10; quadrant >>= 1) {
    if (!(code & quadrant)) continue;
    VrQuadNode* node = CellNode(tree, code, quadrant, false);
    if (!node) continue;
    for (VrQuadBlock* block = node->records; block; block = block->next) {
      int slot = 0;
      while (slot < kQuadBlockSlots && block->slots[slot] != record) ++slot;
      if (slot == kQuadBlockSlots) continue;
      block->slots[slot] = nullptr;
      block->packed = 0;
      if (slot == kQuadBlockSlots - 1 && !block->next && BlockEmpty(block)) TrimEmptyTail(node);
      break;
    }
  }
}

VrQuadResult* Quadtree_query_box(VrQuadTree* tree, int xa, int ya, int xb, int yb) {
  if (!tree) return nullptr;
  const std::int64_t ax = static_cast<std::int64_t>(xa) - tree->x0;
  const std::int64_t bx = static_cast<std::int64_t>(xb) - tree->x0;
  const std::int64_t ay = static_cast<std::int64_t>(ya) - tree->y0;
  const std::int64_t by = static_cast<std::int64_t>(yb) - tree->y0;
  const Box box{std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)};
  if (box.xhi < 0 || box.yhi < 0 || box.xlo > tree->width || box.ylo > tree->height)
    return nullptr;
  auto* result = static_cast<VrQuadResult*>(
      ScratchAlloc(sizeof(VrQuadResult), __LINE__, "Quadtree_query_box() - out of memory"));
  if (!result) return nullptr;
  result->cells = static_cast<VrQuadBlock**>(ScratchAlloc(
      sizeof(VrQuadBlock*) * kFirstResultCells, __LINE__, "Quadtree_query_box() - out of memory"));
  if (!result->cells) {
    ScratchFree(result);
    return nullptr;
  }
  result->capacity = kFirstResultCells;
  if (!Walk(result, tree, &tree->root, 0, 0, tree->top, box)) {
    Quadtree_free_result(result);
    return nullptr;
  }
  result->cells[result->count] = nullptr;
  return result;
}

VrRecord* Quadtree_next(VrQuadResult* result) {
  if (!result) return nullptr;
  while (result->cell < result->count) {
    const VrQuadBlock* block = result->cells[result->cell];
    while (result->slot < kQuadBlockSlots) {
      VrRecord* record = block->slots[result->slot++];
      if (record) return record;
    }
    ++result->cell;
    result->slot = 0;
  }
  return nullptr;
}

void Quadtree_free_result(VrQuadResult* result) {
  if (!result) return;
  ScratchFree(result->cells);
  ScratchFree(result);
}

void Quadtree_insert_link(VrRecord* record, VrQuadTree* tree) {
  const std::uint32_t start =
      Quadtree_point_code(tree, record->link.start_x, record->link.start_y);
  const std::uint32_t end = Quadtree_point_code(tree, record->link.end_x, record->link.end_y);
  Quadtree_insert(record, start, tree);
  if (end != start) Quadtree_insert(record, end, tree);
}

VrQuadTree* Build_link_quadtree(int x0, int y0, int x1, int y1) {
  return BuildOver(x0, y0, x1, y1, 1u << kVrLine | 1u << kVrStroke | 1u << kVrArc);
}

VrQuadTree* Build_map_quadtree(int x0, int y0, int x1, int y1) {
  return BuildOver(x0, y0, x1, y1,
                   1u << kVrLine | 1u << kVrStroke | 1u << kVrArc | 1u << kVrCurve |
                       1u << kVrJoinedLine | 1u << kVrJoinedStroke | 1u << kVrJoinedArc |
                       1u << kVrPolyline);
}
