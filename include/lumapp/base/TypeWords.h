#pragma once
// The type words: the words of a field's Tipo (catalogue and configuration text), of a parameter's
// type and of a free recordset's column definitions, and what kind of value each stands for.
// The words are ASCII capitals. Each user compares the word it was given its own way (exactly, on
// an upper-cased word, or ignoring letter case) and decides what a word of no entry means; this
// table only says which words there are and what each means.
#include <cstddef>
#include <string_view>
#include <utility>

#include "lumapp/base/Format.h"

namespace lum {

struct TypeWord {
  std::string_view word;
  TextKind kind;           // the kind of value a field of this word holds
  bool multiline = false;  // a text that may take several lines
};

inline constexpr TypeWord kTypeWords[] = {
    {"TEXTO", TextKind::Text},         {"TEXTOSL", TextKind::Text},
    {"TEXTOML", TextKind::Text, true}, {"NUMERO", TextKind::Number},
    {"FECHA", TextKind::Date},         {"HORA", TextKind::Time},
    {"FECHAHORA", TextKind::DateTime}, {"LOGICO", TextKind::Boolean},
};

namespace type_words_detail {
// One comparison per word, each against a word of constant length: the SQL writer classifies the
// Tipo of every field of every statement it writes.
template <class Equal, size_t... I>
constexpr const TypeWord* Find(std::string_view word, Equal& equal, std::index_sequence<I...>) {
  const TypeWord* found = nullptr;
  (void)((word.size() == kTypeWords[I].word.size() && equal(word, kTypeWords[I].word) &&
          (found = &kTypeWords[I], true)) ||
         ...);
  return found;
}
}  // namespace type_words_detail

// The entry of `word` by the caller's comparison, called only on texts of the same length as the
// entry's word; nullptr when no word of the table compares equal.
template <class Equal>
constexpr const TypeWord* FindTypeWord(std::string_view word, Equal equal) {
  return type_words_detail::Find(word, equal, std::make_index_sequence<std::size(kTypeWords)>());
}

// The entry of `word` compared exactly (the words are capitals), or nullptr.
constexpr const TypeWord* FindTypeWord(std::string_view word) {
  return FindTypeWord(word, [](std::string_view a, std::string_view b) { return a == b; });
}

// The kind of value `word` (compared exactly) stands for: Text for a word of no entry.
constexpr TextKind TypeWordKind(std::string_view word) {
  const TypeWord* w = FindTypeWord(word);
  return w ? w->kind : TextKind::Text;
}

}  // namespace lum
