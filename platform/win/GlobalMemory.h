#pragma once

// Movable global memory blocks, as the system's sample buffers, bitmaps and
// clipboard data use them: a handle to a block that is locked to get its
// address and unlocked afterwards. Blocks are thread-safe to allocate, lock,
// unlock and free; an unknown or already freed handle is refused, never
// dereferenced.

#include "platform/win/WinTypes.h"
#include "shared/Export.h"

#include <cstddef>

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GMEM_MODIFY = 0x0080;
constexpr UINT GMEM_DDESHARE = 0x2000;
constexpr UINT GMEM_SHARE = GMEM_DDESHARE;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;
constexpr UINT GMEM_LOCKCOUNT = 0x00FF;
constexpr UINT GMEM_INVALID_HANDLE = 0x8000;

// A new block of `bytes` bytes (zero-filled with GMEM_ZEROINIT), or null when
// the memory is not available. A block of 0 bytes is valid and empty.
CLY_EXPORT HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes);
// Resizes a block, keeping its contents (new bytes are zero with
// GMEM_ZEROINIT). Refused (null) while the block is locked. Returns the
// handle, which stays the same.
CLY_EXPORT HGLOBAL GlobalReAlloc(HGLOBAL block, std::size_t bytes, UINT flags);
// Locks the block and returns its address (null for an invalid handle or
// an empty block). Each lock must be matched by an unlock.
CLY_EXPORT void* GlobalLock(HGLOBAL block);
// Undoes one lock. TRUE while the block stays locked, FALSE once it is
// unlocked (or for an invalid handle).
CLY_EXPORT BOOL GlobalUnlock(HGLOBAL block);
// Frees the block: null on success, the handle itself when it is invalid.
CLY_EXPORT HGLOBAL GlobalFree(HGLOBAL block);
// The block's size in bytes; 0 for an invalid handle.
CLY_EXPORT std::size_t GlobalSize(HGLOBAL block);
// The lock count in the low byte, GMEM_INVALID_HANDLE for an invalid handle.
CLY_EXPORT UINT GlobalFlags(HGLOBAL block);
