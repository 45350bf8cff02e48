/*
 * Builds a colour tree pixel by pixel and reads a palette from its leaves. AddColor descends from
 * the root, creating missing nodes, adds the pixel to a leaf and calls ReduceTree until the leaf
 * count is within the limit. GetColorTable then flattens the leaves without changing the tree.
 * Inner nodes are also linked into one list per level, so a merge finds its node without a search.
 */
#include "image/octree_quantizer.h"

#include <new>
#include <vector>

namespace {

void FreeTree(QuantizerNode* node) {
  if (node == nullptr) return;
  for (QuantizerNode* child : node->children) FreeTree(child);
  delete node;
}

struct LeafColour {
  QuantizerColor colour;
  std::uint64_t pixelCount;
};

QuantizerColor AverageOf(const QuantizerNode& leaf) {
  const std::uint64_t n = leaf.pixelCount != 0 ? leaf.pixelCount : 1;
  return {std::uint8_t(leaf.blue / n), std::uint8_t(leaf.green / n), std::uint8_t(leaf.red / n),
          std::uint8_t(leaf.alpha / n)};
}

// Leaves in depth-first order, children by index.
void CollectLeaves(const QuantizerNode* node, std::vector<LeafColour>& leaves) {
  if (node == nullptr) return;
  if (node->leaf) {
    leaves.push_back({AverageOf(*node), node->pixelCount});
    return;
  }
  for (const QuantizerNode* child : node->children) CollectLeaves(child, leaves);
}

}  // namespace

CQuantizer::CQuantizer(std::int32_t colourCount, std::uint32_t colourBits)
    : leafLimit_(std::uint32_t(colourCount)),
      requested_(std::uint32_t(colourCount)),
      colourBits_(colourBits < kMaxColourBits ? colourBits : kMaxColourBits) {
  // requested_ keeps the caller's number: asking for 4 colours gives a limit of 16, and
  // GetColorTable makes 4 from the leaves.
  if (leafLimit_ < kMinLeafLimit) leafLimit_ = kMinLeafLimit;
}

CQuantizer::~CQuantizer() {
  FreeTree(root_);
  root_ = nullptr;
}

void CQuantizer::AddColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                          std::uint8_t alpha) {
  QuantizerNode** position = &root_;
  for (std::uint32_t level = 0;; ++level) {
    if (*position == nullptr) {
      auto* node = new (std::nothrow) QuantizerNode{};
      if (node == nullptr) throw QuantizerOutOfMemory();
      // With 8 colour bits, levels 0 to 7 choose branches and level 8 is the leaf, so the mask
      // below never runs out of bits.
      if (level == colourBits_) {
        node->leaf = 1;
        ++leafCount_;
      } else {
        node->next = reducible_[level];
        reducible_[level] = node;
      }
      *position = node;
    }
    QuantizerNode* node = *position;
    // A merged leaf can sit above the full depth; the descent ends there and later colours of that
    // branch join it.
    if (node->leaf) {
      ++node->pixelCount;
      node->red += red;
      node->green += green;
      node->blue += blue;
      node->alpha += alpha;
      break;
    }
    const unsigned mask = 0x80u >> level;
    const unsigned shift = 7 - level;
    // Red 200, green 100, blue 50 give bits 1, 0, 0 and child 4 at level 0, then 1, 1, 0 and child
    // 6 at level 1.
    const unsigned index = ((red & mask) >> shift) * 4 + ((green & mask) >> shift) * 2 +
                           ((blue & mask) >> shift);
    position = &node->children[index];
  }
  while (leafCount_ > leafLimit_) ReduceTree();
}

void CQuantizer::ReduceTree() {
  int level = int(colourBits_) - 1;
  while (level > 0 && reducible_[level] == nullptr) --level;
  if (level < 0 || reducible_[level] == nullptr) return;
  // No deeper inner node exists, so its children are all leaves.
  QuantizerNode* node = reducible_[level];
  reducible_[level] = node->next;
  node->next = nullptr;
  std::uint32_t merged = 0;
  for (QuantizerNode*& child : node->children) {
    if (child == nullptr) continue;
    node->red += child->red;
    node->green += child->green;
    node->blue += child->blue;
    node->alpha += child->alpha;
    node->pixelCount += child->pixelCount;
    FreeTree(child);
    child = nullptr;
    ++merged;
  }
  node->leaf = 1;
  // Merging three children takes 17 leaves to 15; a single child leaves the count unchanged, hence
  // the loop in AddColor.
  leafCount_ = leafCount_ - merged + 1;
}

std::uint32_t CQuantizer::GetColorTable(QuantizerColor* table) const {
  std::vector<LeafColour> leaves;
  leaves.reserve(leafCount_);
  CollectLeaves(root_, leaves);
  const auto leafCount = std::uint32_t(leaves.size());
  if (requested_ >= kMinLeafLimit || leafCount <= requested_) {
    const std::uint32_t count = leafCount < requested_ ? leafCount : requested_;
    for (std::uint32_t i = 0; i < count; ++i) table[i] = leaves[i].colour;
    return count;
  }
  // Fewer colours than leaves: each output colour is the weighted average of a run of leaves.
  for (std::uint32_t i = 0; i < requested_; ++i) {
    // Ten leaves for 4 colours split into runs 0-1, 2-4, 5-6 and 7-9; no run is empty, since
    // leaves outnumber colours here.
    const std::uint32_t lo = std::uint32_t(std::uint64_t(i) * leafCount / requested_);
    const std::uint32_t hi = std::uint32_t(std::uint64_t(i + 1) * leafCount / requested_);
    std::uint64_t blue = 0, green = 0, red = 0, alpha = 0, pixels = 0;
    for (std::uint32_t k = lo; k < hi; ++k) {
      const LeafColour& leaf = leaves[k];
      // Three pixels of blue 100 and one of blue 200 average to 125.
      blue += leaf.colour.blue * leaf.pixelCount;
      green += leaf.colour.green * leaf.pixelCount;
      red += leaf.colour.red * leaf.pixelCount;
      alpha += leaf.colour.alpha * leaf.pixelCount;
      pixels += leaf.pixelCount;
    }
    if (pixels == 0) pixels = 1;
    table[i] = {std::uint8_t(blue / pixels), std::uint8_t(green / pixels),
                std::uint8_t(red / pixels), std::uint8_t(alpha / pixels)};
  }
  return requested_;
}
