#pragma once
// Shared by the database backends: the column type a MySQL type name declares (as ADO type code,
// size, precision and scale), the reading of date and time texts, and the text of a decimal with
// its scale. Both backends go through these so that the same table reads back the same way.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "lumapp/base/Date.h"
#include "lumapp/contracts/RowSink.h"

namespace lum::db {

// How a backend hands a column's values to a sink.
enum class ValueKind : uint8_t {
  Any,       // by the value's own kind
  Boolean,   // whole numbers as True/False
  Decimal,   // numbers as text with the column's scale
  Date,      // a date text as a date (time dropped)
  Time,      // a time text as a time of day 0
  DateTime,  // a date text with or without a time
  Binary,    // bytes as they are
};

struct ColumnType {
  int Type = 0;  // DataTypeEnum; 0 when the name is unknown (the caller decides by value)
  int32_t Size = 0;
  uint8_t Precision = 0;
  uint8_t Scale = 0;
  bool Long = false;  // TEXT and BLOB kinds
  ValueKind Kind = ValueKind::Any;
};

// The type a column declared as `name` has, e.g. "VARCHAR(30)", "decimal(19,4)", "INT UNSIGNED",
// "TINYINT(1)", "DATETIME". Unknown names follow SQLite's affinity rules, else Type 0.
ColumnType TypeFromDeclaration(std::string_view name);

// The ADO defaults for a kind of column, filled in with size/precision/scale by the caller.
ColumnInfo MakeColumn(std::string name, const ColumnType& type, bool nullable, bool key);

enum class DateTextResult { Ok, Zero, Invalid };
// Reads "YYYY-MM-DD[ HH:MM[:SS[.fff]]]" (any single punctuation between parts, 'T' before the
// time) for Date/DateTime, and "[-]H:MM[:SS[.fff]]" (or a date-time, whose time is taken) for
// Time. A zero date ("0000-00-00...") gives Zero, which backends hand over as Null.
DateTextResult ParseDateText(std::string_view text, ValueKind kind, Date& out);

// `value` written with exactly `scale` decimals ("12.5" -> "12.5000").
std::string DecimalText(double value, int scale);
std::string DecimalText(int64_t value, int scale);
// The same into a buffer of kDecimalBuffer bytes, without allocating; returns the length.
inline constexpr size_t kDecimalBuffer = 400;
size_t WriteDecimal(char* buf, double value, int scale);
size_t WriteDecimal(char* buf, int64_t value, int scale);
// A decimal as a server writes it, [-]digits[.digits], read as its nearest double: the number
// the store reads from that text (ReadPlainNumber). False, `out` untouched, for any other text.
bool ReadServerDecimal(std::string_view text, double& out);
// The number that WriteDecimal's text for `value` reads back as: `value` rounded to `scale`
// decimals, worked out numerically when that is exact (else through the text).
double RoundedDecimal(double value, int scale);

}  // namespace lum::db
