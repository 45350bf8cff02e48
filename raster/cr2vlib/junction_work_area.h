// The state that junction processing keeps for the one junction it is treating: the links that
// end there, the crossovers and links that pass through or loop there, the T-junction entries
// and the new junctions made for it; the work bits of the link records; and the per-link numbers
// (length, half width, snap tolerance, reach) that every junction rule compares against. All of
// it works on an extended-integer database. The module is not re-entrant.
#pragma once

#include <cstdint>
#include <vector>

#include "raster/cr2vlib/vector_records.h"

// Work bits of a link's flag word while junctions are processed.
constexpr std::uint16_t kJunctionStartFixed = 0x1;
constexpr std::uint16_t kJunctionEndFixed = 0x2;
constexpr std::uint16_t kJunctionStartPending = 0x4;
constexpr std::uint16_t kJunctionEndPending = 0x8;
constexpr std::uint16_t kJunctionJoined = 0x10;
constexpr std::uint16_t kJunctionSnapped = 0x20;
constexpr std::uint16_t kJunctionExcluded = 0x40;
constexpr std::uint16_t kJunctionRefitted = 0x80;
// A junction made during the processing carries this work bit.
constexpr std::uint16_t kJunctionNew = 0x1;

constexpr int kJunctionMaxLinks = 32;
constexpr int kJunctionMaxOthers = 16;

// A link's end was set to (x, y); the point lies on the target's body (no target: no T-junction).
struct TJunctionEntry {
  std::int32_t x, y;
  VrRecord* link;
  VrRecord* target;
};

struct JunctionWorkArea {
  VrRecord* links[kJunctionMaxLinks];
  int link_count;
  VrRecord* others[kJunctionMaxOthers];
  int other_count;
  TJunctionEntry tjunctions[kJunctionMaxLinks];
  int tjunction_count;
  // Blobs made for the current junction, in no chain yet.
  std::vector<VrRecord*> new_junctions;
};

JunctionWorkArea& JunctionWork();
// Empties the T-junction list and the new junction list (the blobs in it are not freed).
void ClearJunctionLists();

// Fills the link list and the other list from the junction's references; 0 when a list would
// overflow (the lists then hold what was collected so far and must not be used).
int CollectJunctionLinks(VrRecord* junction);

// A link's end at J is its start when J is its start junction, else its end.
bool LinkEndIsStart(const VrRecord* link, const VrRecord* junction);
void LinkEndAt(const VrRecord* link, const VrRecord* junction, int* x, int* y);
bool LinkEndFixed(const VrRecord* link, const VrRecord* junction);
void ClearLinkEndFixed(VrRecord* link, const VrRecord* junction);
bool LinkRefitted(const VrRecord* link);
bool InRange(int x, int y);
// The middle of two coordinates, truncated.
int MiddleOf(int a, int b);

// The per-link numbers. Length in whole pixels; half width = width / 10 pixels; the snap
// tolerance and the reach in extended units, squared.
int LinkLength(const VrRecord* link);
int LinkHalfWidth(const VrRecord* link);
double SnapTolerance2(const VrRecord* link);
double Reach2(const VrRecord* link, const VrRecord* towards);
// Whether the point is near junction J: within J's width / 10 pixels of its centre, or on one of
// J's links within that link's snap tolerance.
bool NearJunction(VrRecord* junction, int x, int y);

// Where junction processing may move a link's end: onto the ink of its junction (a point near
// J, above) or no farther from where it lies than three pen widths (4 pixels at least), and
// never out of the picture; a straight link's end only where the link still passes within half
// its pen of its fitted middle (or no farther than before), so that it stays on its stroke. Two pen widths lost T junctions on ragged sheets. Nearly parallel
// lines cross far away from the junction they share; without the bound their ends would be drawn
// there, off their ink and even beyond the picture's edge.
// The picture (columns and rows in pixels, first to last) is set for the length of a processing;
// without one, or with an empty one, the coordinate range is the limit.
void SetMovePicture(int first_column, int first_row, int last_column, int last_row);
void ClearMovePicture();
bool WithinPicture(int x, int y);
// Whether the link's end at J may move to the point.
bool EndMayMoveTo(const VrRecord* link, VrRecord* junction, int x, int y);
// The same for the end at (from_x, from_y), whose junction is given (null when it has none).
bool EndMayMoveFrom(const VrRecord* link, VrRecord* junction, int from_x, int from_y, int x,
                    int y);

// Sets the link's end at J to the point: fixed, and pending when asked; the link's T-junction
// entry takes the point and the target (a null target clears it); a target given to a link
// without an entry adds one.
void SetLinkEnd(VrRecord* link, VrRecord* junction, int x, int y, bool pending,
                VrRecord* target = nullptr);
// The link's T-junction entry, or null.
TJunctionEntry* FindTJunction(const VrRecord* link);

// New extended-integer blobs carrying the work bit new, appended to the new junction list:
// referencing the link once at its end at J; the two links at the point; the first crossing
// record twice and the second twice at the crossing point.
VrRecord* MakeEndJunction(VrRecord* link, VrRecord* junction);
VrRecord* MakeTwoLinkJunction(VrRecord* a, VrRecord* b, int x, int y);
VrRecord* MakeFourWayJunction(VrRecord* first, VrRecord* second, int x, int y);
// A blob of the extended form with the work bit new, centred at the point, in no list.
VrRecord* MakeNewBlob(int x, int y);

// The nearest point of the link's own line or circle (foot_on_link); 0 also for a straight link
// without a direction, which has no line to stand on.
int LinkFoot(int x, int y, const VrRecord* link, int* fx, int* fy);
