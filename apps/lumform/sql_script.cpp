/*
 * Splits a script in one pass over its characters. Quoted text is copied whole, comments are
 * skipped and the rest goes through put, until a semicolon or the end of the script calls flush.
 */
#include "sql_script.h"

namespace lumform {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

}  // namespace

std::vector<ScriptStatement> SplitScript(std::string_view s) {
  std::vector<ScriptStatement> out;
  ScriptStatement cur;
  int line = 1;

  auto flush = [&] {
    while (!cur.text.empty() && IsBlank(cur.text.back())) cur.text.pop_back();
    if (!cur.text.empty()) out.push_back(std::move(cur));
    cur = ScriptStatement{};
  };
  // Appends one character of a statement; leading blanks are dropped.
  auto put = [&](char c) {
    if (cur.text.empty()) {
      if (IsBlank(c)) return;
      // The line of the first character kept, not of the blanks or comments before it.
      cur.line = line;
    }
    cur.text += c;
  };

  const size_t n = s.size();
  for (size_t i = 0; i < n; ++i) {
    const char c = s[i];
    if (c == '\'' || c == '"' || c == '`') {
      put(c);
      for (++i; i < n; ++i) {
        const char d = s[i];
        if (d == '\n') ++line;
        cur.text += d;
        // Inside backticks a backslash is a plain character. A doubled quote needs no case of its
        // own: 'a''b' closes at the second quote and opens again at the third, and both are kept.
        if (d == '\\' && c != '`' && i + 1 < n) {
          if (s[++i] == '\n') ++line;
          cur.text += s[i];
        } else if (d == c) {
          break;
        }
      }
      continue;
    }
    // a--1 is not a comment: the dashes need a blank or the end of the script after them.
    const bool dashComment =
        c == '-' && i + 1 < n && s[i + 1] == '-' && (i + 2 == n || IsBlank(s[i + 2]));
    if (dashComment || c == '#') {
      while (i + 1 < n && s[i + 1] != '\n') ++i;
      continue;  // the newline itself is read next
    }
    if (c == '/' && i + 1 < n && s[i + 1] == '*') {
      for (i += 2; i < n && !(s[i] == '*' && i + 1 < n && s[i + 1] == '/'); ++i)
        if (s[i] == '\n') ++line;
      ++i;  // past the '/' of "*/" (or past the end)
      put(' ');
      continue;
    }
    if (c == ';') {
      flush();
      continue;
    }
    if (c == '\n') ++line;
    put(c);
  }
  flush();
  return out;
}

}  // namespace lumform
