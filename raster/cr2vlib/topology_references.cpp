/*
 * Keeps the list of records a junction refers to. A node has two fixed places, while a blob has a
 * counted list that begins inside its record and runs on through a chain of continuation records.
 * Adding appends at the count and lengthens the chain when it is full; removing closes the gaps,
 * clears the vacated slots and frees the continuation records no longer needed. The count and the
 * chain must stay in step: lookups and removal go by the count, but replacement goes by the slots
 * and stops at the first null.
 */
#include "raster/cr2vlib/topology_references.h"

#include "raster/cr2vlib/error_log.h"
#include "raster/picture/ogmm.h"

namespace {

constexpr const char* kSource = "cr2vlib\\source\\vrstruct";

// The place of reference i of a blob, or null when no continuation record holds it.
VrRecord** BlobSlot(VrRecord* blob, int i) {
  // V_Set_topo_ref passes its index on unchecked, so a negative one is turned away here.
  if (i < 0) return nullptr;
  if (i < kVrBlobInlineRefs) return &blob->junction.refs[i];
  int index = i - kVrBlobInlineRefs;
  VrContinuation* more = blob->junction.continuation;
  // Whole records are skipped first and the remainder picks the place: an index equal to
  // kVrContinuationRefs skips one record and lands on place 0 of the second.
  for (int skip = index / kVrContinuationRefs; more && skip > 0; --skip) more = more->next;
  return more ? &more->refs[index % kVrContinuationRefs] : nullptr;
}

// A blob's slots in order, each continuation record reached once: BlobSlot walks the chain from
// its start for every slot.
class SlotWalk {
 public:
  explicit SlotWalk(VrRecord* blob) : blob_(blob) {}
  // The next slot, or null when no continuation record holds it.
  VrRecord** Next() {
    const int i = index_++;
    if (i < kVrBlobInlineRefs) return &blob_->junction.refs[i];
    const int at = (i - kVrBlobInlineRefs) % kVrContinuationRefs;
    // The walk changes record when the place wraps to 0: the first time it takes the head of the
    // chain, later the next record. Past the end more_ stays null, so further calls keep answering
    // null.
    if (at == 0) more_ = i == kVrBlobInlineRefs ? blob_->junction.continuation : more_ ? more_->next : nullptr;
    return more_ ? &more_->refs[at] : nullptr;
  }

 private:
  VrRecord* blob_;
  VrContinuation* more_ = nullptr;
  int index_ = 0;
};

int Capacity(const VrRecord* blob) {
  return kVrBlobInlineRefs + kVrContinuationRefs * VrContinuationCount(blob);
}

// Continuation records a blob with n references needs.
int NeededContinuations(int n) {
  // Rounds up: one reference beyond the inline ones needs one record, kVrContinuationRefs + 1
  // beyond them need two.
  return n > kVrBlobInlineRefs
             ? (n - kVrBlobInlineRefs + kVrContinuationRefs - 1) / kVrContinuationRefs
             : 0;
}

void FreeContinuationsBeyond(VrRecord* blob, int keep) {
  // Holding the address of the pointer rather than the record lets keep == 0 clear the blob's own
  // head pointer in the same way as a later next.
  VrContinuation** link = &blob->junction.continuation;
  for (int i = 0; *link && i < keep; ++i) link = &(*link)->next;
  VrContinuation* more = *link;
  *link = nullptr;
  while (more) {
    VrContinuation* next = more->next;
    JOV_freeOGMM(more);
    more = next;
  }
}

}  // namespace

int VrContinuationCount(const VrRecord* blob) {
  int count = 0;
  for (const VrContinuation* more = blob->junction.continuation; more; more = more->next) ++count;
  return count;
}

// A node answers 2 even when a place is empty, so a loop up to this count can meet null
// references.
int VrReferenceCount(const VrRecord* junction) {
  return VrKind(junction) == kVrNode ? 2 : junction->junction.topo_count;
}

VrRecord* V_Get_topo_ref(VrRecord* junction, int i) {
  auto index = static_cast<std::int16_t>(i);
  switch (VrKind(junction)) {
    case kVrBlob: {
      // Bounded by the count, not the capacity: spare slots at the end of a continuation record
      // answer null.
      if (index < 0 || index >= junction->junction.topo_count) return nullptr;
      VrRecord** slot = BlobSlot(junction, index);
      return slot ? *slot : nullptr;
    }
    case kVrNode:
      return index == 0 || index == 1 ? junction->junction.refs[index] : nullptr;
    default:
      Err_Rtn("Error: V_Get_topo_ref(): default case", 58);
      return nullptr;
  }
}

void V_Set_topo_ref(VrRecord* junction, int i, VrRecord* record) {
  auto index = static_cast<std::int16_t>(i);
  switch (VrKind(junction)) {
    case kVrBlob: {
      // The bound here is the capacity, and the count is left as it is; V_Add_topo_ref is what
      // makes a list longer.
      VrRecord** slot = BlobSlot(junction, index);
      if (!slot) {
        Err_Rtn("Error: V_Set_topo_ref(): position too high in blob", 58);
        return;
      }
      *slot = record;
      return;
    }
    case kVrNode:
      if (index != 0 && index != 1) {
        Err_Rtn("Error: V_Set_topo_ref(): position too high in node", 58);
        return;
      }
      junction->junction.refs[index] = record;
      return;
    default:
      Err_Rtn("Error: V_Set_topo_ref(): default case", 58);
  }
}

int V_Expand_blob_record(VrRecord* blob) {
  auto* more = static_cast<VrContinuation*>(JOV_callocOGMM(1, sizeof(VrContinuation)));
  if (!more) {
    Err_Log(kSource, __LINE__, kErrFatal, kErrCodeNoMemory,
            "V_Expand_blob_record() - out of memory", nullptr, 0);
    return 0;
  }
  // The new record goes at the tail, so existing references keep their positions.
  VrContinuation** link = &blob->junction.continuation;
  while (*link) link = &(*link)->next;
  *link = more;
  return 1;
}

// Duplicates are not looked for: a record added twice takes two slots and counts twice.
void V_Add_topo_ref(VrRecord* blob, VrRecord* record) {
  if (VrKind(blob) != kVrBlob) {
    Err_Rtn("Error: V_Add_topo_ref(): not a blob record", 58);
    return;
  }
  int count = blob->junction.topo_count;
  // The count is stored in 16 bits; stopping at INT16_MAX keeps count + 1 from wrapping to a
  // negative number.
  if (count >= INT16_MAX) {
    Err_Rtn("Error: V_Add_topo_ref(): too many references", 58);
    return;
  }
  // When the chain cannot grow, the failure has already been reported and the blob is unchanged.
  if (count >= Capacity(blob) && !V_Expand_blob_record(blob)) return;
  *BlobSlot(blob, count) = record;
  blob->junction.topo_count = static_cast<std::int16_t>(count + 1);
}

// Drops all matches and keeps the order of the rest: A, X, B, X without X becomes A, B, null, null
// with a count of 2.
void V_Remove_topo_references(VrRecord* blob, VrRecord* record) {
  if (VrKind(blob) != kVrBlob) {
    Err_Rtn("Error: V_Remove_topo_references(): not a blob", 58);
    return;
  }
  int count = blob->junction.topo_count;
  int kept = 0;
  // One walk over the slots reads them, another a step or more behind writes the kept ones.
  SlotWalk read(blob), write(blob);
  for (int i = 0; i < count; ++i) {
    VrRecord** from = read.Next();
    if (from == nullptr) return;
    VrRecord* reference = *from;
    if (reference == record) continue;
    VrRecord** to = write.Next();
    // Until the first match both walks stand on the same slot and nothing needs writing.
    if (to != from) *to = reference;
    ++kept;
  }
  if (kept == count) return;
  // The write walk goes on from the last kept reference. Clearing must come before the freeing
  // below, since some of these slots may lie in records about to be freed.
  for (int i = kept; i < count; ++i) *write.Next() = nullptr;
  FreeContinuationsBeyond(blob, NeededContinuations(kept));
  blob->junction.topo_count = static_cast<std::int16_t>(kept);
}

namespace {

// Replaces the first (or every) match; a blob is walked up to its first null reference.
void ReplaceReferences(VrRecord* junction, VrRecord* old, VrRecord* replacement, bool every,
                       const char* error) {
  switch (VrKind(junction)) {
    case kVrBlob: {
      int capacity = Capacity(junction);
      for (int i = 0; i < capacity; ++i) {
        VrRecord** slot = BlobSlot(junction, i);
        // This test comes before the comparison, so a null old never matches in a blob, whereas in
        // a node it matches an empty place.
        if (!*slot) return;
        if (*slot == old) {
          *slot = replacement;
          if (!every) return;
        }
      }
      return;
    }
    case kVrNode: {
      VrRecord** refs = junction->junction.refs;
      if (refs[0] == old) {
        refs[0] = replacement;
        // Both places of a node may hold the same record; without every, the second one keeps it.
        if (!every) return;
      }
      if (refs[1] == old) refs[1] = replacement;
      return;
    }
    default:
      Err_Rtn(error, 58);
  }
}

}  // namespace

// Changes one reference, the first found, so a record referenced twice here stays referenced once.
void V_Replace_topo_references(VrRecord* junction, VrRecord* old, VrRecord* replacement) {
  ReplaceReferences(junction, old, replacement, false,
                    "Error: V_Replace_topo_references(): default case");
}

void V_Replace_all_topo_references(VrRecord* junction, VrRecord* old, VrRecord* replacement) {
  ReplaceReferences(junction, old, replacement, true,
                    "Error: V_Replace_topo_references(): default case");
}

int V_Junction_references_record(VrRecord* junction, VrRecord* record) {
  switch (VrKind(junction)) {
    case kVrBlob:
      for (int i = 0; i < junction->junction.topo_count; ++i)
        if (*BlobSlot(junction, i) == record) return 1;
      return 0;
    case kVrNode:
      return junction->junction.refs[0] == record || junction->junction.refs[1] == record;
    default:
      Err_Rtn("Error: V_Junction_references_record(): default case", 58);
      return 0;
  }
}
