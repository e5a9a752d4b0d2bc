#pragma once
// The library's own persisted form of a recordset, written by Recordset::Save and read by
// Recordset::Open(stream). All numbers are little-endian:
//
//   "LUMRS" version(2) 0 0
//   u32 column count (1..4096), then per column:
//     u32 name length, name bytes, i32 type, i32 defined size, i32 attributes, u8 precision,
//     u8 numeric scale
//   u32 row count, then column by column (so that whole columns are copied in one piece):
//     the null bits, one u64 per 64 rows (bit r set: row r is Null; bits past the last row 0)
//     fixed-width kinds: every row's value in its width (Boolean and byte 1, 16-bit 2, 32-bit
//       and single 4, 64-bit, double and date serials 8), a Null row's slot included
//     text and binary: u64 byte count, then for each row that is not Null its length (7 bits a
//       byte, low bits first, high bit set on all but the last byte) and its bytes
//   "END!"
//
// Reading checks every length and value against what is left, so a truncated or damaged stream
// fails with 3001 and a description, never reads out of bounds: every length prefix is walked
// and every Boolean and date slot checked before the rows are used.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "contracts/recordset/RowStore.h"
#include "lumapp/contracts/Stream.h"

namespace lum {

// Writes the given rows (all rows 0..count-1 when `rows` is null) at the stream's position.
void WriteSavedRows(const RowStore& store, const uint32_t* rows, size_t count, Stream& stream);
// Reads a persisted recordset from the stream's position (from where the last save began when
// the position is at the end, as Save leaves it); the position moves past it.
std::shared_ptr<RowStore> ReadSavedRows(Stream& stream);

}  // namespace lum
