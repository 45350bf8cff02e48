// A set of pixel keys for flood fills that look at every pixel they meet: one bit a pixel in
// square blocks of pixels, the blocks found through one open-addressing table. A flood stays on
// its ink, so a look-up mostly lands in the block the last one did, and a flood of tens of
// thousands of pixels keeps its bits in a few dozen kilobytes, where a table of the keys
// themselves outgrows the processor's caches.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class R2vPixelSet {
 public:
  bool Contains(std::int64_t key) const {
    const std::size_t block = Find(BlockKey(key));
    return block != kNoBlock && (blocks_[block][Row(key)] & ColumnBit(key)) != 0;
  }

  // False when the key was in the set already. A flood mostly stays in the block it was in:
  // that is told here, inline, and the table asked only on leaving it.
  bool Insert(std::int64_t key) {
    const std::int64_t blockKey = BlockKey(key);
    return Mark(blockKey == lastKey_ ? lastBlock_ : FindOrAdd(blockKey), key);
  }

 private:
  bool Mark(std::size_t block, std::int64_t key) {
    std::uint64_t& word = blocks_[block][Row(key)];
    const std::uint64_t bit = ColumnBit(key);
    if ((word & bit) != 0) return false;
    word |= bit;
    return true;
  }

  [[gnu::noinline]] std::size_t FindOrAdd(std::int64_t blockKey) {
    const std::size_t block = Find(blockKey);
    return block != kNoBlock ? block : AddBlock(blockKey);
  }

  // A key is row * 2^32 + column: its high half (arithmetic) and low half (unsigned) name the
  // pixel one to one, pixels a column or row outside the picture included.
  static constexpr int kSideBits = 6;  // blocks of 64 x 64 pixels, a word a row
  static constexpr std::int64_t kSideMask = (std::int64_t(1) << kSideBits) - 1;
  using Block = std::array<std::uint64_t, std::size_t(1) << kSideBits>;
  // No block's key: a block key's row part stays within 26 bits either side of zero.
  static constexpr std::int64_t kEmpty = INT64_MIN;
  static constexpr std::size_t kNoBlock = SIZE_MAX;

  static std::int64_t High(std::int64_t key) { return key >> 32; }
  static std::int64_t Low(std::int64_t key) { return std::int64_t(std::uint32_t(key)); }
  static std::int64_t BlockKey(std::int64_t key) {
    return ((High(key) >> kSideBits) << (32 - kSideBits)) + (Low(key) >> kSideBits);
  }
  static std::size_t Row(std::int64_t key) { return std::size_t(High(key) & kSideMask); }
  static std::uint64_t ColumnBit(std::int64_t key) {
    return std::uint64_t(1) << (Low(key) & kSideMask);
  }

  std::size_t Home(std::int64_t blockKey) const {
    return std::size_t((std::uint64_t(blockKey) * 0x9E3779B97F4A7C15ull) >> 32) & mask_;
  }

  // The block's index in blocks_, or kNoBlock.
  std::size_t Find(std::int64_t blockKey) const {
    if (blockKey == lastKey_) return lastBlock_;
    if (table_.empty()) return kNoBlock;
    for (std::size_t i = Home(blockKey);; i = (i + 1) & mask_) {
      if (table_[i].key == blockKey) {
        lastKey_ = blockKey;
        lastBlock_ = table_[i].block;
        return lastBlock_;
      }
      if (table_[i].key == kEmpty) return kNoBlock;
    }
  }

  std::size_t AddBlock(std::int64_t blockKey) {
    if (2 * (blocks_.size() + 1) > table_.size()) Grow();
    blocks_.emplace_back();
    Place(blockKey, blocks_.size() - 1);
    lastKey_ = blockKey;
    lastBlock_ = blocks_.size() - 1;
    return lastBlock_;
  }

  void Place(std::int64_t blockKey, std::size_t block) {
    std::size_t i = Home(blockKey);
    while (table_[i].key != kEmpty) i = (i + 1) & mask_;
    table_[i] = {blockKey, block};
  }

  void Grow() {
    std::vector<Entry> old(table_.empty() ? 16 : 2 * table_.size());
    old.swap(table_);
    mask_ = table_.size() - 1;
    for (const Entry& entry : old) {
      if (entry.key != kEmpty) Place(entry.key, entry.block);
    }
  }

  struct Entry {
    std::int64_t key = kEmpty;
    std::size_t block = kNoBlock;
  };
  std::vector<Block> blocks_;
  std::vector<Entry> table_;
  std::size_t mask_ = 0;
  // The block the last look-up found.
  mutable std::int64_t lastKey_ = kEmpty;
  mutable std::size_t lastBlock_ = kNoBlock;
};
