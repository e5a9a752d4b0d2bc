#pragma once
// The command-line frame of lumform: subcommands register themselves (one cmd_*.cpp each), the
// dispatcher parses the options each one declares and runs it.
//
// Exit status: 0 success, 1 a failure (reported as "lumform: error N: text" on stderr),
// 2 bad usage (unknown option, missing argument).
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace lumform {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

struct Option {
  std::string_view name;  // without the leading "--"
  std::string_view value;  // the value's placeholder ("URL"); empty for a switch
  std::string_view help;
  bool required = false;
  bool repeated = false;  // may be given several times; the values are kept in order
};

// The parsed command line of one subcommand.
class Args {
 public:
  std::vector<std::string> positional;
  std::map<std::string, std::string, std::less<>> values;  // options with a value, and switches ("")
  std::map<std::string, std::vector<std::string>, std::less<>> lists;  // repeated options

  bool Has(std::string_view name) const {
    return values.find(name) != values.end() || lists.find(name) != lists.end();
  }
  // Every value of a repeated option, in the order given (none when it was not given).
  const std::vector<std::string>& All(std::string_view name) const;
  // The option's value, or `fallback` when it was not given.
  const std::string& Get(std::string_view name, const std::string& fallback = Empty()) const;

 private:
  static const std::string& Empty();
};

struct Command {
  std::string_view name;
  std::string_view operands;  // "CODE", or empty
  std::string_view summary;
  std::vector<Option> options;
  int (*run)(const Args&);
};

// Registers a subcommand at start-up: `static const Registrar r{Command{...}};` in its file.
struct Registrar {
  explicit Registrar(Command command);
};

const std::vector<Command>& Commands();

// Raised by a subcommand for bad usage; the dispatcher prints it with the command's usage, exit 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Prints "lumform: error N: text" on stderr and returns kExitFailure.
int ReportFailure(int32_t number, const std::string& text);
// Prints "lumform: text" on stderr and returns kExitFailure (a failure without a library number).
int ReportFailure(const std::string& text);

// Runs the program: the whole command line, argv[0] included.
int Main(int argc, char** argv);

}  // namespace lumform
