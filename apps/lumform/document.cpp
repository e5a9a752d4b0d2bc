#include "document.h"

#include <charconv>
#include <cmath>

#include "lumapp/base/Convert.h"
#include "lumapp/base/Text.h"

namespace lumform {

namespace {

std::string Number(double d) {
  if (!std::isfinite(d)) return "null";
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, d);
  return std::string(buf, r.ptr);
}

void Indent(std::ostream& out, int n) {
  for (int i = 0; i < n; ++i) out << "  ";
}

// The text output shows a value on one line: control characters are written as JSON escapes.
std::string TextValue(std::string_view s) {
  std::string j = JsonString(s);
  bool plain = j.size() == s.size() + 2;
  return plain && !s.empty() && s.front() != ' ' && s.back() != ' ' ? std::string(s) : j;
}

}  // namespace

std::string JsonString(std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(s.size() + 2);
  out += '"';
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80) {
      const size_t at = i;
      if (lum::DecodeUtf8(s, i) >= 0)
        out.append(s.substr(at, i - at));
      else
        out += "\xEF\xBF\xBD";  // U+FFFD for a byte that is not part of a character
      continue;
    }
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0xF];
        } else {
          out += static_cast<char>(c);
        }
    }
    ++i;
  }
  out += '"';
  return out;
}

Node Node::From(const lum::Variant& v) {
  using lum::VarType;
  switch (v.Type()) {
    case VarType::Boolean: return Node(v.Boolean());
    case VarType::Byte: return Node(v.Byte());
    case VarType::Int16: return Node(v.Int16());
    case VarType::Int32: return Node(v.Int32());
    case VarType::Single: return Node(v.Single());
    case VarType::Double: return Node(v.Double());
    case VarType::Text: return Node(v.Text());
    case VarType::Date: return Node(v.ToText());
    default: return Node();
  }
}

Node& Node::Add(std::string key, Node value) {
  auto& m = std::get<Members>(v_);
  m.emplace_back(std::move(key), std::move(value));
  return m.back().second;
}

Node& Node::Push(Node value) {
  auto& a = std::get<Items>(v_);
  a.push_back(std::move(value));
  return a.back();
}

bool Node::IsBlank() const {
  auto* s = std::get_if<std::string>(&v_);
  return std::holds_alternative<Null>(v_) || (s && s->empty());
}

bool Node::IsEmptyContainer() const {
  auto* m = std::get_if<Members>(&v_);
  auto* a = std::get_if<Items>(&v_);
  return (m && m->empty()) || (a && a->empty());
}

bool Node::IsContainer() const {
  return std::holds_alternative<Members>(v_) || std::holds_alternative<Items>(v_);
}

void Node::WriteJson(std::ostream& out) const {
  Json(out, 0);
  out << '\n';
}

void Node::Json(std::ostream& out, int indent) const {
  if (auto* m = std::get_if<Members>(&v_)) {
    if (m->empty()) {
      out << "{}";
      return;
    }
    out << "{\n";
    for (size_t i = 0; i < m->size(); ++i) {
      Indent(out, indent + 1);
      out << JsonString((*m)[i].first) << ": ";
      (*m)[i].second.Json(out, indent + 1);
      out << (i + 1 < m->size() ? ",\n" : "\n");
    }
    Indent(out, indent);
    out << '}';
  } else if (auto* a = std::get_if<Items>(&v_)) {
    if (a->empty()) {
      out << "[]";
      return;
    }
    out << "[\n";
    for (size_t i = 0; i < a->size(); ++i) {
      Indent(out, indent + 1);
      (*a)[i].Json(out, indent + 1);
      out << (i + 1 < a->size() ? ",\n" : "\n");
    }
    Indent(out, indent);
    out << ']';
  } else if (auto* s = std::get_if<std::string>(&v_)) {
    out << JsonString(*s);
  } else if (auto* b = std::get_if<bool>(&v_)) {
    out << (*b ? "true" : "false");
  } else if (auto* i = std::get_if<int64_t>(&v_)) {
    out << *i;
  } else if (auto* d = std::get_if<double>(&v_)) {
    out << Number(*d);
  } else {
    out << "null";
  }
}

void Node::WriteText(std::ostream& out) const { Text(out, 0, false); }

bool Node::Print(std::ostream& out, bool json) const {
  if (json)
    WriteJson(out);
  else
    WriteText(out);
  out.flush();
  return static_cast<bool>(out);
}

// Objects print one "key: value" line per member (containers below their key), leaving out
// members whose value is an empty text or null; arrays print "- " items; an empty container
// prints "(none)" after its key.
void Node::Text(std::ostream& out, int indent, bool inItem) const {
  if (auto* m = std::get_if<Members>(&v_)) {
    bool first = true;
    for (const auto& [key, value] : *m) {
      if (value.IsBlank()) continue;
      if (!(first && inItem)) Indent(out, indent);
      first = false;
      out << key << ':';
      if (value.IsEmptyContainer()) {
        out << " (none)\n";
      } else if (value.IsContainer()) {
        out << '\n';
        value.Text(out, indent + 1, false);
      } else {
        out << ' ';
        value.Text(out, indent + 1, false);
      }
    }
    if (first) {
      if (!inItem) Indent(out, indent);
      out << "(none)\n";
    }
  } else if (auto* a = std::get_if<Items>(&v_)) {
    if (a->empty()) {
      out << "(none)\n";
      return;
    }
    for (const Node& item : *a) {
      Indent(out, indent);
      out << "- ";
      if (item.IsContainer())
        item.Text(out, indent + 1, true);
      else
        item.Text(out, indent + 1, false);
    }
  } else if (auto* s = std::get_if<std::string>(&v_)) {
    out << TextValue(*s) << '\n';
  } else if (auto* b = std::get_if<bool>(&v_)) {
    out << (*b ? "True" : "False") << '\n';
  } else if (auto* i = std::get_if<int64_t>(&v_)) {
    out << *i << '\n';
  } else if (auto* d = std::get_if<double>(&v_)) {
    out << Number(*d) << '\n';
  } else {
    out << "(null)\n";
  }
}

const Node* Node::Find(std::string_view key) const {
  if (const Members* m = AsObject())
    for (const auto& [k, v] : *m)
      if (k == key) return &v;
  return nullptr;
}

namespace {

class JsonReader {
 public:
  explicit JsonReader(std::string_view s) : s_(s) {}

  Node Document() {
    Node n = Value(0);
    Blanks();
    if (i_ != s_.size()) Fail("the end of the text");
    return n;
  }

 private:
  [[noreturn]] void Fail(const char* expected) const {
    throw JsonError("the JSON text is not valid: " + std::string(expected) +
                    " expected at byte " + std::to_string(i_ + 1));
  }
  void Blanks() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r'))
      ++i_;
  }
  bool Take(char c) {
    Blanks();
    if (i_ < s_.size() && s_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }
  bool Word(std::string_view w) {
    if (s_.substr(i_, w.size()) != w) return false;
    i_ += w.size();
    return true;
  }

  Node Value(int depth) {
    if (depth > 100) Fail("a shallower document");
    Blanks();
    if (i_ >= s_.size()) Fail("a value");
    const char c = s_[i_];
    if (c == '{') {
      ++i_;
      Node obj = Node::Object();
      if (Take('}')) return obj;
      do {
        Blanks();
        if (i_ >= s_.size() || s_[i_] != '"') Fail("a member name");
        std::string key = String();
        if (!Take(':')) Fail("\":\"");
        obj.Add(std::move(key), Value(depth + 1));
      } while (Take(','));
      if (!Take('}')) Fail("\",\" or \"}\"");
      return obj;
    }
    if (c == '[') {
      ++i_;
      Node arr = Node::Array();
      if (Take(']')) return arr;
      do {
        arr.Push(Value(depth + 1));
      } while (Take(','));
      if (!Take(']')) Fail("\",\" or \"]\"");
      return arr;
    }
    if (c == '"') return Node(String());
    if (Word("true")) return Node(true);
    if (Word("false")) return Node(false);
    if (Word("null")) return Node();
    return Number();
  }

  void Utf8(std::string& out, uint32_t cp) {
    char bytes[4];
    out.append(bytes, lum::EncodeUtf8(static_cast<char32_t>(cp), bytes));
  }
  uint32_t Hex4() {
    if (i_ + 4 > s_.size()) Fail("four hexadecimal digits");
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k) {
      const char h = s_[i_++];
      v <<= 4;
      if (h >= '0' && h <= '9') v |= uint32_t(h - '0');
      else if (h >= 'a' && h <= 'f') v |= uint32_t(h - 'a' + 10);
      else if (h >= 'A' && h <= 'F') v |= uint32_t(h - 'A' + 10);
      else Fail("a hexadecimal digit");
    }
    return v;
  }
  std::string String() {
    ++i_;  // the opening quote
    std::string out;
    const size_t start = i_;
    while (true) {
      if (i_ >= s_.size()) Fail("the closing quote");
      const char c = s_[i_];
      if (c == '"') break;
      if (static_cast<unsigned char>(c) < 0x20) Fail("an escaped control character");
      if (c != '\\') {
        out += c;
        ++i_;
        continue;
      }
      if (++i_ >= s_.size()) Fail("an escape");
      const char e = s_[i_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          uint32_t cp = Hex4();
          if (cp >= 0xD800 && cp < 0xDC00) {  // a surrogate pair
            if (!Word("\\u")) Fail("the second half of a surrogate pair");
            const uint32_t lo = Hex4();
            if (lo < 0xDC00 || lo >= 0xE000) Fail("the second half of a surrogate pair");
            cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
          } else if (cp >= 0xDC00 && cp < 0xE000) {
            Fail("a character, not half a surrogate pair");
          }
          Utf8(out, cp);
          break;
        }
        default: Fail("a valid escape");
      }
    }
    ++i_;
    if (!lum::IsValidUtf8(out)) {
      i_ = start;
      Fail("UTF-8 text");
    }
    return out;
  }
  Node Number() {
    const size_t start = i_;
    bool whole = true;
    if (i_ < s_.size() && s_[i_] == '-') ++i_;
    const size_t digits = i_;
    while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
    if (i_ == digits || (s_[digits] == '0' && i_ - digits > 1)) {
      i_ = start;
      Fail("a value");
    }
    if (i_ < s_.size() && s_[i_] == '.') {
      whole = false;
      const size_t f = ++i_;
      while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
      if (i_ == f) Fail("a digit");
    }
    if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
      whole = false;
      ++i_;
      if (i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-')) ++i_;
      const size_t e = i_;
      while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
      if (i_ == e) Fail("a digit");
    }
    const std::string_view t = s_.substr(start, i_ - start);
    if (whole) {
      int64_t v = 0;
      const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
      if (r.ec == std::errc() && r.ptr == t.data() + t.size()) return Node(v);
    }
    double d = 0;
    if (!lum::ReadPlainNumber(t, d) || !std::isfinite(d)) {
      i_ = start;
      Fail("a number that can be held");
    }
    // A record's values have no negative zero: "-0e2" is the number 0, as "-0" is.
    return Node(d == 0 ? 0.0 : d);
  }

  std::string_view s_;
  size_t i_ = 0;
};

}  // namespace

Node ParseJson(std::string_view text) { return JsonReader(text).Document(); }

}  // namespace lumform
