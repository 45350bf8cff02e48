#include "raster/picture/booleans.h"

#include <algorithm>
#include <functional>

#include "raster/picture/tile_kernels.h"
#include "raster/picture/undo_journal.h"
#include "raster/picture/rast_error.h"

namespace {

enum SlotKind { kWhite = 0, kBlack = 1, kTile = 2 };

SlotKind KindOf(TileSlot slot) {
  if (SlotIsWhite(slot)) return kWhite;
  if (SlotIsBlack(slot)) return kBlack;
  return kTile;
}

using TileKernel = void (*)(Tile* destination, const Tile* source);

void InvertDestination(Tile* destination, const Tile*) { InvertTile(destination); }

// What one destination slot becomes, given its kind and the source slot's kind.
struct Outcome {
  enum Kind {
    kKeep,           // left untouched: no entry, no mark
    kWhiteMarker,
    kBlackMarker,
    kSourceCopy,     // a copy of the source tile in the destination's pool, then the kernel
    kBlackTile,      // an all-black tile from the destination's pool, then the kernel with S
    kDestination,    // the kernel on the destination tile (on a copy when the journal keeps it)
  } kind;
  TileKernel kernel = nullptr;
};

using OutcomeTable = Outcome[3][3];  // [destination kind][source kind]

constexpr Outcome kKeep{Outcome::kKeep};
constexpr Outcome kToWhite{Outcome::kWhiteMarker};
constexpr Outcome kToBlack{Outcome::kBlackMarker};
constexpr Outcome kCopyOfSource{Outcome::kSourceCopy};

//                          source white  source black  source tile
constexpr OutcomeTable kOr = {
    /* white */ {kKeep, kToBlack, kCopyOfSource},
    /* black */ {kKeep, kKeep, kKeep},
    /* tile  */ {kKeep, kToBlack, {Outcome::kDestination, OrTile}}};
constexpr OutcomeTable kAnd = {
    /* white */ {kKeep, kKeep, kKeep},
    /* black */ {kToWhite, kKeep, kCopyOfSource},
    /* tile  */ {kToWhite, kKeep, {Outcome::kDestination, AndTile}}};
constexpr OutcomeTable kXor = {
    /* white */ {kKeep, kToBlack, kCopyOfSource},
    /* black */ {kKeep, kToWhite, {Outcome::kSourceCopy, InvertDestination}},
    /* tile  */ {kKeep, {Outcome::kDestination, InvertDestination},
                 {Outcome::kDestination, XorTile}}};
constexpr OutcomeTable kAndNot = {
    /* white */ {kKeep, kKeep, kKeep},
    /* black */ {kKeep, kToWhite, {Outcome::kBlackTile, AndNotTile}},
    /* tile  */ {kKeep, kToWhite, {Outcome::kDestination, AndNotTile}}};

// Stores a new value in a slot as a journalling writer: the first recorded change passes the old
// value to the journal; otherwise an old tile goes back to the pool. The mark stays as found or
// as the journal set it.
void ReplaceSlot(TPicture* picture, TileSlot* slot, TileSlot value) {
  TileSlot old = *slot;
  if (!JournalSlot(picture, slot) && SlotIsTile(old)) FreeTPictureTile(picture, SlotTile(old));
  *slot = value | (*slot & kJournalMark);
}

// The new tile an outcome starts from, or null (reported by the allocator).
Tile* FreshTile(TPicture* picture, Outcome::Kind kind, const Tile* source) {
  return kind == Outcome::kBlackTile ? AllocTPictureTile(picture, -1) : CopyTile(picture, source);
}

// Applies one outcome to a destination slot. Answers false when no tile can be had; the slot and
// the journal are then as they were.
bool Apply(TPicture* picture, TileSlot* slot, const Outcome& outcome, const Tile* source) {
  switch (outcome.kind) {
    case Outcome::kKeep:
      return true;
    case Outcome::kWhiteMarker:
      ReplaceSlot(picture, slot, kWhiteSlot);
      return true;
    case Outcome::kBlackMarker:
      ReplaceSlot(picture, slot, kBlackSlot);
      return true;
    case Outcome::kDestination:
      if (!FirstRecordedChange(picture, *slot)) {
        outcome.kernel(SlotTile(*slot), source);
        return true;
      }
      [[fallthrough]];
    case Outcome::kSourceCopy:
    case Outcome::kBlackTile: {
      const Tile* start = outcome.kind == Outcome::kDestination ? SlotTile(*slot) : source;
      Tile* tile = FreshTile(picture, outcome.kind, start);
      if (tile == nullptr) return false;
      if (outcome.kernel != nullptr) outcome.kernel(tile, source);
      ReplaceSlot(picture, slot, TileAsSlot(tile));
      return true;
    }
  }
  return true;
}

struct AndNotWord {
  std::uint32_t operator()(std::uint32_t word, std::uint32_t with) const { return word & ~with; }
};

// A consumed source slot gives its tile back to the source's own pool and becomes white.
void EmptySourceSlot(TPicture* source, TileSlot* slot) {
  if (SlotIsTile(*slot)) FreeTPictureTile(source, SlotTile(*slot));
  *slot = kWhiteSlot | (*slot & kJournalMark);
}

// Tile with tile, outside a first recorded change, is what the table's tile-with-tile entry does
// (its kernel on the destination tile); WordOp is that kernel word by word, so that the common
// case runs inline.
template <typename WordOp>
int Combine(TPicture* destination, TPicture* source, int consume, const OutcomeTable& table,
            const char* name) {
  if (consume != 0 && TPictureRecords(source)) return RastFail(4, name);
  std::uint32_t tileRows = std::min(destination->tileRows, source->tileRows);
  std::uint32_t tileColumns = std::min(destination->tileColumns, source->tileColumns);
  for (std::uint32_t r = 0; r < tileRows; ++r) {
    for (std::uint32_t c = 0; c < tileColumns; ++c) {
      TileSlot* to = &destination->rowDirectory[r][c];
      TileSlot* from = &source->rowDirectory[r][c];
      if (SlotIsTile(*to) && SlotIsTile(*from) && !FirstRecordedChange(destination, *to)) {
        std::uint32_t* words = SlotTile(*to)->words;
        const std::uint32_t* with = SlotTile(*from)->words;
        for (std::uint32_t k = 0; k < kTileSide; ++k) words[k] = WordOp{}(words[k], with[k]);
        if (consume != 0) EmptySourceSlot(source, from);
        continue;
      }
      const Outcome& outcome = table[KindOf(*to)][KindOf(*from)];
      const Tile* sourceTile = SlotIsTile(*from) ? SlotTile(*from) : nullptr;
      if (!Apply(destination, to, outcome, sourceTile)) return 0;
      if (consume != 0) EmptySourceSlot(source, from);
    }
  }
  return 1;
}

// One slot of an inversion that is not (or no longer) the slot's first recorded change:
// markers swap, a tile is inverted in place.
void InvertSlotInPlace(TileSlot* slot) {
  TileSlot mark = *slot & kJournalMark;
  if (SlotIsWhite(*slot)) *slot = kBlackSlot | mark;
  else if (SlotIsBlack(*slot)) *slot = kWhiteSlot | mark;
  else InvertTile(SlotTile(*slot));
}

int NotRecordingTPicture(TPicture* picture) {
  // Held back so that the one allocation that may fail midway can be absorbed and every slot
  // inverted so far turned back.
  Tile* spare = AllocTPictureTile(picture, -1);
  if (spare == nullptr) return 0;
  TileSlot* slots = TPictureSlots(picture);
  for (std::uint32_t i = 0; i < picture->tileCount; ++i) {
    TileSlot* slot = &slots[i];
    if (!FirstRecordedChange(picture, *slot)) {
      InvertSlotInPlace(slot);
      continue;
    }
    if (!SlotIsTile(*slot)) {
      JournalSlot(picture, slot);
      InvertSlotInPlace(slot);
      continue;
    }
    const Tile* old = SlotTile(*slot);
    Tile* inverse = AllocTPictureTile(picture, -1);
    bool failed = inverse == nullptr;
    if (failed) inverse = spare;
    AndNotTile(inverse, old);
    JournalSlot(picture, slot);
    *slot = TileAsSlot(inverse) | kJournalMark;
    if (failed) {
      for (std::uint32_t k = 0; k <= i; ++k) InvertSlotInPlace(&slots[k]);
      return 0;
    }
  }
  FreeTPictureTile(picture, spare);
  return 1;
}

void Pack(TPicture* picture, int (*isUniform)(const Tile*), TileSlot marker) {
  TileSlot keptMark = TPictureRecords(picture) ? kJournalMark : 0;
  TileSlot* slots = TPictureSlots(picture);
  for (std::uint32_t i = 0; i < picture->tileCount; ++i) {
    if (!SlotIsTile(slots[i]) || !isUniform(SlotTile(slots[i]))) continue;
    FreeTPictureTile(picture, SlotTile(slots[i]));
    slots[i] = marker | (slots[i] & keptMark);
  }
}

}  // namespace

int TPictureOrTPicture(TPicture* destination, TPicture* source, int consume) {
  return Combine<std::bit_or<std::uint32_t>>(destination, source, consume, kOr,
                                    "TPictureOrTPicture");
}

int TPictureAndTPicture(TPicture* destination, TPicture* source, int consume) {
  return Combine<std::bit_and<std::uint32_t>>(destination, source, consume, kAnd,
                                    "TPictureAndTPicture");
}

int TPictureXorTPicture(TPicture* destination, TPicture* source, int consume) {
  return Combine<std::bit_xor<std::uint32_t>>(destination, source, consume, kXor,
                                    "TPictureXorTPicture");
}

int TPictureAndNotTPicture(TPicture* destination, TPicture* source, int consume) {
  return Combine<AndNotWord>(destination, source, consume, kAndNot, "TPictureAndNotTPicture");
}

int TPictureEqualsTPictureAndTPicture(TPicture* destination, TPicture* first, TPicture* second) {
  if (TPictureRecords(destination)) return RastFail(4, "TPictureEqualsTPictureAndTPicture");
  std::uint32_t tileRows = std::min({destination->tileRows, first->tileRows, second->tileRows});
  std::uint32_t tileColumns =
      std::min({destination->tileColumns, first->tileColumns, second->tileColumns});
  for (std::uint32_t r = 0; r < tileRows; ++r) {
    for (std::uint32_t c = 0; c < tileColumns; ++c) {
      TileSlot a = first->rowDirectory[r][c];
      TileSlot b = second->rowDirectory[r][c];
      if (SlotIsWhite(a) || SlotIsWhite(b)) continue;
      TileSlot* slot = &destination->rowDirectory[r][c];
      TileSlot value = kBlackSlot;
      if (SlotIsTile(a) || SlotIsTile(b)) {
        Tile* tile = CopyTile(destination, SlotTile(SlotIsTile(a) ? a : b));
        if (tile == nullptr) {
          ClearTPicture(destination);
          return 0;
        }
        if (SlotIsTile(a) && SlotIsTile(b)) AndTile(tile, SlotTile(b));
        value = TileAsSlot(tile);
      }
      // The caller cleared the destination: what stood here is overwritten, not given back.
      *slot = value | (*slot & kJournalMark);
    }
  }
  return 1;
}

int NotTPicture(TPicture* picture) {
  if (TPictureRecords(picture)) return NotRecordingTPicture(picture);
  TileSlot* slots = TPictureSlots(picture);
  for (std::uint32_t i = 0; i < picture->tileCount; ++i) {
    if (SlotIsWhite(slots[i])) slots[i] = kBlackSlot;
    else if (SlotIsBlack(slots[i])) slots[i] = kWhiteSlot;
    else InvertTile(SlotTile(slots[i]));
  }
  return 1;
}

void PackWhiteTPicture(TPicture* picture) { Pack(picture, IsTileWhite, kWhiteSlot); }

void PackBlackTPicture(TPicture* picture) { Pack(picture, IsTileBlack, kBlackSlot); }

int TPictureAndTile(TPicture* picture, const Tile* pattern) {
  // The pattern plays a source tile in every slot of an AND.
  TileSlot* slots = TPictureSlots(picture);
  for (std::uint32_t i = 0; i < picture->tileCount; ++i) {
    if (!Apply(picture, &slots[i], kAnd[KindOf(slots[i])][kTile], pattern)) return 0;
  }
  return 1;
}
