// The pooled heap of the raster-to-vector and page-cleaning passes: one process-wide private
// heap that hands out many small blocks by bump allocation from large chunks and takes them back
// all at once (or, in a reuse mode, also one by one), plus direct blocks that live and die one by
// one.
//
// Every pooled block starts on a 16-byte boundary, whatever was asked before it. A request that
// a standard chunk cannot hold gets a chunk of its own size. Creation and destruction nest: each
// JOV_initOGMMPool must be paired with one JOV_destroyOGMMPool, and only the destruction that
// matches the first creation ends the pool, so an inner user never pulls the pool from under an
// outer one.
#pragma once

#include <cstdint>

// Size of a fresh chunk in bytes.
constexpr std::uint32_t kOgmmChunkSize = 256000;

// How pooled blocks are handed out and taken back. A new pool cuts blocks one after the other and
// never reuses them one by one. The two reuse modes put a 16-byte header before every block and
// keep freed blocks for later requests: by 16-byte size class for blocks below 3200 bytes (larger
// ones are not reused), or by exact size for up to 199 different sizes (further sizes are not
// reused). Freed blocks are forgotten whenever chunks are freed or forgotten.
constexpr std::int32_t kOgmmBumpMode = 0;
constexpr std::int32_t kOgmmSizeClassMode = 1;
constexpr std::int32_t kOgmmExactSizeMode = 2;

// Creates the pool when it does not exist (0 when its heap cannot be created, after reporting
// error 1) and counts one more user; an existing pool is left untouched. Answers 1 otherwise.
int JOV_initOGMMPool();
// Counts one user less; when the last one leaves, destroys the heap with every chunk and direct
// block in it and forgets the pool.
void JOV_destroyOGMMPool();
// Forgets the chunk list, the current position and the set-aside lists without freeing them;
// they stay allocated until the pool is destroyed.
void JOV_resetOGMMPool();
// Forgets the chunk list and the current position without freeing them, keeping set-aside lists.
void JOV_clearOGMMState();
// Chooses how pooled blocks are handed out. A block must go back under the mode it came from,
// so the mode changes only while no pooled block can be out: no chunk held, set aside or
// forgotten (a new pool, or one whose chunks all went back to the heap). Answers 1 when the mode
// is set; 0 for an unknown mode, a missing pool or a pool that may have blocks out.
int JOV_setOGMMMode(std::int32_t mode);

// A pooled block of size bytes, uninitialised; null while the pool does not exist or when no
// chunk can be had. In the bump mode a request of 0 bytes answers the current position (null
// before any chunk); the reuse modes give it a block of its own.
void* JOV_allocOGMMBlock(std::uint32_t size);
// A zero-filled pooled block of n x size bytes.
void* JOV_callocOGMMBlock(std::uint32_t n, std::uint32_t size);
// Gives a pooled block back for reuse by a later request of its list; in the bump mode, and for
// blocks that no list takes, it does nothing. Answers 1.
int JOV_freeOGMMBlock(void* block);

// Tag 0: returns every chunk of the current list to the heap and answers 1. Another tag: frees
// the list set aside under it; 0 when no list is held under the tag or it was empty.
int JOV_freeOGMMTag(std::int32_t tag);
// Sets the current chunk list aside under tag (when a slot is free) and starts an empty one.
void JOV_tagOGMMChunks(std::int32_t tag);
// Frees every chunk but the newest and restarts allocation at its start: every block handed
// out before is invalid afterwards. Answers 1.
int JOV_trimOGMMPool();

// Direct blocks, straight from the pool's heap; null while the pool does not exist.
void* JOV_callocOGMM(std::uint32_t n, std::uint32_t size);
void* JOV_allocOGMM(std::uint32_t size);
int JOV_freeOGMM(void* block);
