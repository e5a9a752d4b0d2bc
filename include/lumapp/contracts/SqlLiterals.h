#pragma once
// The one writer of SQL literals for the whole library (MySQL dialect).
#include <string>
#include <string_view>

#include "lumapp/base/Variant.h"

namespace lum {

// 'text' with single quotes doubled and backslash and NUL escaped (\\ and \0), so that no value
// can end its literal early. Invalid UTF-8 is refused (type mismatch 13, with a clear description).
LUM_API std::string SqlText(std::string_view text);
// A number written bare; text that does not read as a number fails with type mismatch (13).
LUM_API std::string SqlNumber(std::string_view number);
LUM_API std::string SqlNumber(const Variant& number);

}  // namespace lum
