#include "lumapp/base/Arithmetic.h"

#include <cmath>
#include <string>

#include "lumapp/base/Convert.h"
#include "lumapp/base/Failure.h"

namespace lum {

namespace {

// Recursive descent over expression := term (("+" | "-") term)*,
// term := factor (("*" | "/") factor)*, factor := ("+" | "-") factor | number | "(" expression ")".
class Evaluator {
 public:
  explicit Evaluator(std::string_view text) : s_(text) {}

  double Run() {
    const double v = Expression();
    Blanks();
    if (i_ != s_.size()) Fail("an operator or the end");
    return v;
  }

 private:
  static constexpr int kMaxDepth = 200;  // parentheses and signs nested deeper are refused

  void Blanks() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t')) ++i_;
  }
  bool Take(char c) {
    Blanks();
    if (i_ < s_.size() && s_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }
  [[noreturn]] void Fail(const char* expected) const {
    RaiseBecause(err::TypeMismatch, "the formula \"" + std::string(s_) + "\" is not arithmetic (" +
                                        expected + " expected at position " +
                                        std::to_string(i_ + 1) + ")");
  }
  static double Checked(double v) {
    if (!std::isfinite(v)) Raise(err::Overflow);
    return v;
  }

  double Expression() {
    double v = Term();
    for (;;) {
      if (Take('+')) v = Checked(v + Term());
      else if (Take('-')) v = Checked(v - Term());
      else return v;
    }
  }
  double Term() {
    double v = Factor();
    for (;;) {
      if (Take('*')) {
        v = Checked(v * Factor());
      } else if (Take('/')) {
        const double d = Factor();
        if (d == 0) Raise(err::DivisionByZero);
        v = Checked(v / d);
      } else {
        return v;
      }
    }
  }
  double Factor() {
    struct Depth {
      int& d;
      explicit Depth(int& x) : d(++x) {}
      ~Depth() { --d; }
    } depth(depth_);
    if (depth_ > kMaxDepth) Fail("a shallower expression");
    if (Take('-')) return -Factor();
    if (Take('+')) return Factor();
    if (Take('(')) {
      const double v = Expression();
      if (!Take(')')) Fail("\")\"");
      return v;
    }
    return Number();
  }
  double Number() {
    Blanks();
    const size_t start = i_;
    bool digits = false;
    while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_, digits = true;
    if (i_ < s_.size() && s_[i_] == '.') {
      ++i_;
      while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_, digits = true;
    }
    if (!digits) {
      i_ = start;
      Fail("a number");
    }
    if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
      size_t j = i_ + 1;
      if (j < s_.size() && (s_[j] == '+' || s_[j] == '-')) ++j;
      const size_t first = j;
      while (j < s_.size() && s_[j] >= '0' && s_[j] <= '9') ++j;
      if (j > first) i_ = j;
    }
    double v = 0;
    // The syntax is checked above: the only refusal left is a number too large to hold.
    if (!ReadPlainNumber(s_.substr(start, i_ - start), v)) Raise(err::Overflow);
    return v;
  }

  std::string_view s_;
  size_t i_ = 0;
  int depth_ = 0;
};

}  // namespace

double EvaluateArithmetic(std::string_view expression) { return Evaluator(expression).Run(); }

}  // namespace lum
