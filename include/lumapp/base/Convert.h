#pragma once
// The conversions of the run time, each in one place: VB's Val, CDbl, CSng, CByte, CInt, CLng,
// CBool, CDate and CStr. Null into any of them fails with invalid use of Null (94); text that is
// not a number with type mismatch (13); whole numbers round halves to the even neighbour and fail
// with overflow (6) when they do not fit.
#include <cstdint>
#include <string>
#include <string_view>

#include "lumapp/base/Variant.h"

namespace lum {

// Leading-number conversion (VB's Val): never fails. Blanks, tabs and line feeds are skipped
// anywhere; sign, digits with one "." (whatever the regional settings), exponent; &H and &O.
LUM_API double Val(std::string_view text);
LUM_API double Val(const Variant& v);  // a number as itself; text as above; Null fails with 94
inline double Val(const char* text) { return Val(std::string_view(text)); }

// Text that reads as a number with the regional decimal separator (blanks around allowed).
LUM_API bool IsNumber(std::string_view text);
LUM_API bool IsNumeric(const Variant& v);  // VB's IsNumeric: numbers, Boolean, numeric text

LUM_API double ToDouble(const Variant& v);
LUM_API float ToSingle(const Variant& v);
LUM_API uint8_t ToByte(const Variant& v);
LUM_API int16_t ToInt16(const Variant& v);
LUM_API int32_t ToInt32(const Variant& v);
LUM_API bool ToBoolean(const Variant& v);
LUM_API Date ToDate(const Variant& v);
LUM_API std::string ToText(const Variant& v);  // the ordinary text form; Null fails with 94
LUM_API std::string ToText(Variant&& v);       // the same, moving a held text out

// A number too small to hold (1e-400) reads as zero with its sign, in every reader below and in
// Val; one too large fails with overflow (6), and Val gives it as an infinity.

// The plain form in which backends and criteria write numbers: an optional sign, digits with one
// "." whatever the regional settings, an optional exponent; blanks around it. False for any other
// text and for a number too large.
LUM_API bool ReadPlainNumber(std::string_view text, double& out);

// Text parsers underneath (type mismatch 13 when the text is not of the kind).
LUM_API double ParseNumber(std::string_view text);
LUM_API bool ParseBoolean(std::string_view text);
// Regional short date, or ISO year-month-day, each with or without a time; or a time alone.
LUM_API Date ParseDate(std::string_view text);

// Rounds halves to the even neighbour and checks the range (overflow 6).
LUM_API int64_t RoundToWhole(double d, int64_t lo, int64_t hi);
LUM_API uint8_t RoundToByte(double d);
LUM_API int16_t RoundToInt16(double d);
LUM_API int32_t RoundToInt32(double d);

// Text forms used by the ordinary text form.
LUM_API std::string NumberText(double d, int significant = 15);  // VB's form, regional separator
LUM_API std::string DateText(Date d);      // regional short date, time pattern as the kind needs

}  // namespace lum
