/*
 * Cuts a script into statements at the semicolons outside quotes and comments, and runs them in
 * order on one connection. The whole script is split before the first statement runs, so an
 * unterminated literal or comment fails with nothing executed. A statement that fails ends the
 * run, after those before it have been executed.
 */
#include "lumapp/contracts/SqlScript.h"

#include "lumapp/base/Failure.h"

namespace lum {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// `i` is on an opening quote; moves it past the closing one.
void SkipQuoted(std::string_view s, size_t& i) {
  const char q = s[i++];
  const bool escapes = q != '`';
  while (i < s.size()) {
    const char c = s[i];
    if (escapes && c == '\\') {
      // The byte after a backslash is skipped unseen, so \' does not close the literal. This may
      // step past the end; the loop then stops and the error below is raised.
      i += 2;
      continue;
    }
    ++i;
    if (c == q) {
      if (i < s.size() && s[i] == q) {
        ++i;  // a doubled quote stands for itself
        continue;
      }
      return;
    }
  }
  Raise(err::ProviderError, q == '`' ? "Unterminated quoted name in the script"
                                     : "Unterminated text literal in the script");
}

}  // namespace

std::vector<SqlStatement> SplitSqlScript(std::string_view s) {
  std::vector<SqlStatement> out;
  size_t first = std::string_view::npos;  // the current statement begins here
  int32_t line = 1, firstLine = 0;
  auto significant = [&](size_t at) {
    // Only the first call in a statement takes effect, so its line is that of its first character
    // after leading blanks and comments.
    if (first == std::string_view::npos) first = at, firstLine = line;
  };
  auto finish = [&](size_t end) {
    // With nothing significant since the last semicolon no statement is added, as for ";;" or a
    // trailing comment.
    if (first != std::string_view::npos)
      out.push_back(SqlStatement{std::string(s.substr(first, end - first)), firstLine});
    first = std::string_view::npos;
  };
  size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (c == '\n') {
      ++line, ++i;
    } else if (IsBlank(c)) {
      ++i;
    } else if (c == '#' || (c == '-' && i + 1 < s.size() && s[i + 1] == '-' &&
                            (i + 2 >= s.size() || static_cast<unsigned char>(s[i + 2]) <= ' '))) {
      while (i < s.size() && s[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
      const size_t end = s.find("*/", i + 2);
      if (end == std::string_view::npos)
        Raise(err::ProviderError, "Unterminated comment in the script");
      // The scan jumps over the comment, so its newlines are counted here to keep later line
      // numbers right.
      for (size_t k = i; k < end; ++k) line += s[k] == '\n';
      i = end + 2;
    } else if (c == '\'' || c == '"' || c == '`') {
      significant(i);
      const size_t from = i;
      SkipQuoted(s, i);
      for (size_t k = from; k < i && k < s.size(); ++k) line += s[k] == '\n';
    } else if (c == ';') {
      finish(i);
      ++i;
    } else {
      significant(i);
      ++i;
    }
  }
  // The last statement needs no semicolon.
  finish(s.size());
  return out;
}

int32_t RunScript(Connection& cn, std::string_view script) {
  int32_t ran = 0;
  for (const SqlStatement& st : SplitSqlScript(script)) {
    try {
      cn.Execute(st.Text);
    } catch (const Failure& f) {
      // The failure keeps its number; only its description gains the line.
      Raise(f.Number(), "Statement at line " + std::to_string(st.Line) + ": " + f.Description());
    }
    ++ran;
  }
  return ran;
}

}  // namespace lum
