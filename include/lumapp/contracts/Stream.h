#pragma once
// lum::Stream: a byte buffer with a position, the target of Recordset::Save and the source of
// Recordset::Open(stream).
#include <cstdint>
#include <string>
#include <string_view>

#include "lumapp/base/Object.h"

namespace lum {

class Stream : public Object {
 public:
  void Open() { open_ = true; }
  void Close() { open_ = false; }
  int State() const { return open_ ? 1 : 0; }

  int64_t Size() const { return static_cast<int64_t>(bytes_.size()); }
  int64_t Position() const { return position_; }
  void Position(int64_t p) { position_ = p < 0 ? 0 : (p > Size() ? Size() : p); }

  // Writes at the position (overwriting, growing as needed) and moves past what was written.
  void Write(std::string_view data);
  // Reads up to `count` bytes from the position (all the rest when count < 0).
  std::string Read(int64_t count = -1);
  void SetEOS() {
    bytes_.resize(static_cast<size_t>(position_));
    savedAt_ = -1;
  }

  const std::string& Bytes() const { return bytes_; }
  void Bytes(std::string data) {
    bytes_ = std::move(data);
    position_ = 0;
    savedAt_ = -1;
  }

  // Where the recordset that Recordset::Save wrote last begins, or -1 once anything else has
  // changed the bytes. Recordset::Open(stream) reads from there when nothing is left at the
  // position, so that Open straight after Save reads the saved rows (ADO's pattern).
  int64_t SavedAt() const { return savedAt_; }
  void SavedAt(int64_t at) { savedAt_ = at; }

 private:
  std::string bytes_;
  int64_t position_ = 0;
  int64_t savedAt_ = -1;
  bool open_ = true;
};

}  // namespace lum
