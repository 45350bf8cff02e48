// Record-level operations the joining passes share, on compact (pixel-form) records: absorbing
// one link into its neighbour across their junction, the direction in which a record leaves one
// of its ends, angle differences of such directions, chain helpers and the removal of absorbed
// records.
#pragma once

#include <cstdint>

#include "raster/cr2vlib/vector_records.h"

// Work bits of the flag word: pieces absorbed into a straight (0x1, 0x2 when the piece carried a
// work bit already) or arc (0x4, 0x8) compound, and records absorbed by Combine_recs (0x10).
constexpr std::uint16_t kVrWorkStraightPiece = 0x1;
constexpr std::uint16_t kVrWorkStraightAgain = 0x2;
constexpr std::uint16_t kVrWorkArcPiece = 0x4;
constexpr std::uint16_t kVrWorkArcAgain = 0x8;
constexpr std::uint16_t kVrWorkCombined = 0x10;

constexpr int kCombineStraight = 1;
constexpr int kCombineArc = 3;

// A absorbs B across their common junction J: A's fit covers both, A's end at J moves to B's far
// end (keeping the installed quadtree current), B is marked and owned by A. For arcs the
// orientation flag says whether A runs in the arc's sense and is kept up to date. Answers 1; a
// kind other than 1 and 3 is internal error 57 and answers 0.
int Combine_recs(VrRecord* a, VrRecord* b, VrRecord* j, int kind, int* orientation);

// The pixel pair (from, to) leaving the record at its start (flag 1) or end (flag 0), going into
// the record; polylines and linestyles pass to their end members. A record without a direction
// is internal error 213 and leaves the outputs untouched.
void Set_direction_vector(int flag, VrRecord* record, std::uint16_t* from_x,
                          std::uint16_t* from_y, std::uint16_t* to_x, std::uint16_t* to_y);
// The same with a curve's first point always, and only lines, joined lines and curves.
void Set_short_direction_vector(int flag, VrRecord* record, std::uint16_t* from_x,
                                std::uint16_t* from_y, std::uint16_t* to_x,
                                std::uint16_t* to_y);
// The difference of the two end directions' angles folded into 0 .. 0x3fffffff.
int end_angle_difference(VrRecord* a, int flag_a, VrRecord* b, int flag_b);
int short_end_angle_difference(VrRecord* a, int flag_a, VrRecord* b, int flag_b);
// 32767 times the cosine of the angle a - v - b, truncated; 0 when a or b is v.
int cos_q15(int ax, int ay, int vx, int vy, int bx, int by);

// 1 when P lies in the lens of Q and R: no farther from either than they are from each other.
int point_between(int px, int py, int qx, int qy, int rx, int ry);
// 0 when Q lies strictly inside the lens of P and R, else 1.
int point_not_strictly_between(int px, int py, int qx, int qy, int rx, int ry);
// The foot of P on the line through Q and R (through their midpoint, truncated); P when Q = R.
void foot_on_chord_line(int px, int py, int qx, int qy, int rx, int ry, std::uint16_t* x,
                        std::uint16_t* y);
// 1 when forced, when J is both ends of L, or when J is L's junction at the end (x, y) is.
int link_attached_at(int force, const VrRecord* j, const VrRecord* link, int x, int y);
// A's downstream junction (its end for flag 1) through `junction`; 1 when it is B's upstream
// junction (its start for flag 1).
int links_meet(const VrRecord* a, int flag_a, const VrRecord* b, int flag_b, VrRecord** junction);
// Reverses the first count records and their end flags in place.
void reverse_chain(VrRecord** records, int* flags, int count);
// Sum of width x weight over the sum of weights; 0 when the weights sum to 0.
unsigned weighted_mean_width(VrRecord* const* records, int count);
void mark_absorbed_line_piece(VrRecord* record);
void mark_absorbed_arc_piece(VrRecord* record);
// Junctions that reference a record absorbed by Combine_recs reference its surviving owner instead;
// then the absorbed records of the kinds in the mask are deleted.
void delete_combined_records(std::uint16_t mask);
