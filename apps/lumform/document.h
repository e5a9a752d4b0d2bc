#pragma once
// A small ordered document (objects, arrays, scalars) that a subcommand fills once and prints
// either as JSON or as indented text, so both outputs always hold the same members.
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "lumapp/base/Variant.h"

namespace lumform {

class Node {
 public:
  struct Null {};
  using Members = std::vector<std::pair<std::string, Node>>;
  using Items = std::vector<Node>;

  Node() : v_(Null{}) {}
  Node(bool b) : v_(b) {}
  Node(int64_t i) : v_(i) {}
  Node(int32_t i) : v_(int64_t{i}) {}
  Node(int16_t i) : v_(int64_t{i}) {}
  Node(uint8_t i) : v_(int64_t{i}) {}
  Node(double d) : v_(d) {}
  Node(float f) : v_(double{f}) {}
  Node(std::string s) : v_(std::move(s)) {}
  Node(const char* s) : v_(std::string(s)) {}

  static Node Object() { return Node(Members{}); }
  static Node Array() { return Node(Items{}); }
  // A library value: Empty/Null/Missing and objects give null; numbers, Booleans and text keep
  // their kind; a date gives its ordinary text form.
  static Node From(const lum::Variant& v);

  // Adds a member to an object (keeps the order of adding) and returns it.
  Node& Add(std::string key, Node value);
  // Appends to an array and returns the new item.
  Node& Push(Node value);

  void WriteJson(std::ostream& out) const;
  // Indented "key: value" lines for people: arrays of objects as "- " items, members holding an
  // empty text or null left out.
  void WriteText(std::ostream& out) const;
  // JSON or text on `out`, flushed; false when the stream failed.
  bool Print(std::ostream& out, bool json) const;

 private:
  explicit Node(Members m) : v_(std::move(m)) {}
  explicit Node(Items a) : v_(std::move(a)) {}
  void Json(std::ostream& out, int indent) const;
  void Text(std::ostream& out, int indent, bool inItem) const;
  bool IsContainer() const;
  bool IsEmptyContainer() const;
  bool IsBlank() const;  // null or an empty text

  std::variant<Null, bool, int64_t, double, std::string, Members, Items> v_;
};

// `s` as a JSON string literal: quotes, backslash and control characters escaped, other UTF-8
// passed through unchanged; bytes that are not UTF-8 become U+FFFD.
std::string JsonString(std::string_view s);

}  // namespace lumform
