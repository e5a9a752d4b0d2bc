#pragma once
// Writers of the pieces of a Filter / Find criteria text, beside the parser that reads them, so
// that every caller writes what Recordset::Filter and Recordset::Find accept.
#include <string>
#include <string_view>

#include "lumapp/base/Date.h"

namespace lum {

// 'text' with inner single quotes doubled.
std::string CriteriaText(std::string_view text);
// A number written bare, as the parser reads it ("." as the decimal point).
std::string CriteriaNumber(double number);
// #year-month-day hh:mm:ss#
std::string CriteriaDate(Date date);
// A column name: bare when it is a plain word, else between brackets. A name holding "]" cannot
// be written between brackets and fails with 3001.
std::string CriteriaColumn(std::string_view name);

}  // namespace lum
