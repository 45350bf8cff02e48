// The pooled heap of the raster-to-vector and page-cleaning passes: one process-wide private
// heap that hands out many small blocks by bump allocation from large chunks and takes them back
// all at once, plus direct blocks that live and die one by one.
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

// A pooled block of size bytes, uninitialised; null while the pool does not exist or when no
// chunk can be had. A request of 0 bytes answers the current position (null before any chunk).
void* JOV_allocOGMMBlock(std::uint32_t size);
// A zero-filled pooled block of n x size bytes.
void* JOV_callocOGMMBlock(std::uint32_t n, std::uint32_t size);
// Pooled blocks are never reused one by one: this does nothing and answers 1.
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
