// The octree colour quantizer: finds a few representative colours for the colours of an image.
// Colours go into a tree whose level-l branch is chosen by bit 7 - l of red, green and blue;
// whenever the tree has more leaves than allowed, the deepest most recently created inner node
// is merged into a leaf. Alpha is averaged with the colours but never chooses a branch. At least
// 16 leaves are kept while colours go in; fewer colours are made afterwards by merging
// neighbouring leaves.
#pragma once

#include <cstdint>
#include <stdexcept>

struct QuantizerNode {
  std::int32_t leaf;
  // Sums over the pixels that ended in this leaf: 64 bits, so that a scan of more than 16
  // million white pixels cannot wrap them.
  std::uint64_t pixelCount;
  std::uint64_t red, green, blue, alpha;
  // By (red bit << 2) | (green bit << 1) | blue bit.
  QuantizerNode* children[8];
  // The next inner node of the same level's reducible list.
  QuantizerNode* next;
};

// One colour of the table, in the byte order of a palette entry.
struct QuantizerColor {
  std::uint8_t blue;
  std::uint8_t green;
  std::uint8_t red;
  std::uint8_t alpha;
  bool operator==(const QuantizerColor&) const = default;
};

// Thrown by AddColor when a node cannot be allocated; the tree stays as it was.
class QuantizerOutOfMemory : public std::runtime_error {
 public:
  QuantizerOutOfMemory() : std::runtime_error("out of memory in the colour quantizer") {}
  // The system's out-of-memory code.
  int code() const { return 14; }
};

class CQuantizer {
 public:
  static constexpr std::uint32_t kMaxColourBits = 8;
  static constexpr std::uint32_t kMinLeafLimit = 16;

  // colourCount is the number of colours wanted (the tree keeps at least 16 leaves while
  // colours go in); colourBits the depth of the tree, at most 8.
  CQuantizer(std::int32_t colourCount, std::uint32_t colourBits);
  virtual ~CQuantizer();
  CQuantizer(const CQuantizer&) = delete;
  CQuantizer& operator=(const CQuantizer&) = delete;

  void AddColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha);
  // Writes min(requested, leaf count) colours and answers how many; the table needs room for
  // max(requested, 16) entries. Each leaf gives its average colour (truncated), in depth-first
  // order of the tree; with fewer than 16 colours requested, runs of neighbouring leaves are
  // merged into pixel-weighted averages.
  std::uint32_t GetColorTable(QuantizerColor* table) const;
  std::uint32_t LeafCount() const { return leafCount_; }

 private:
  void ReduceTree();

  QuantizerNode* root_ = nullptr;
  std::uint32_t leafCount_ = 0;
  QuantizerNode* reducible_[kMaxColourBits + 1] = {};
  std::uint32_t leafLimit_;
  std::uint32_t requested_;
  std::uint32_t colourBits_;
};
