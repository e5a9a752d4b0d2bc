/*
 * Turns the command line into a call of one registered subcommand and its result into the exit
 * status. Registrar objects fill the registry while static objects are initialised, so it is
 * complete before Main looks up argv[1] in it. Main answers requests for help first, then Parse
 * checks the rest against the command's declared options and hands run an Args. Bad usage leaves
 * Parse or run as a UsageError, other errors as a Failure or a standard exception, and Main turns
 * them into text on stderr and a status. A status that run returns passes through unchanged.
 */
#include "cli.h"

#include <iostream>

#include "lumapp/base/Failure.h"

namespace lumform {

namespace {

std::vector<Command>& Registry() {
  // A local static is built on first use, so registrars in other source files can add to it
  // whatever order their static objects are initialised in.
  static std::vector<Command> commands;
  return commands;
}

const Command* Find(std::string_view name) {
  for (const Command& c : Registry())
    if (c.name == name) return &c;
  return nullptr;
}

void PrintSynopsis(std::ostream& out, const Command& c) {
  out << "usage: lumform " << c.name;
  if (!c.operands.empty()) out << ' ' << c.operands;
  for (const Option& o : c.options) {
    out << ' ' << (o.required ? "" : "[") << "--" << o.name;
    if (!o.value.empty()) out << ' ' << o.value;
    out << (o.required ? "" : "]");
  }
  out << '\n';
}

void PrintUsage(std::ostream& out, const Command& c) {
  PrintSynopsis(out, c);
  out << '\n' << c.summary << "\n\noptions:\n";
  for (const Option& o : c.options) {
    std::string head = "  --" + std::string(o.name);
    if (!o.value.empty()) head += " " + std::string(o.value);
    // Pads the head to column 24: "  --db URL" has 10 characters and gets 14 spaces, while a head
    // of 24 or more still gets one.
    out << head << std::string(head.size() < 24 ? 24 - head.size() : 1, ' ') << o.help << '\n';
  }
  out << "  --help                " << "this text\n";
}

void PrintGeneralUsage(std::ostream& out) {
  out << "usage: lumform COMMAND [options]   (lumform COMMAND --help for its options)\n\n"
         "commands:\n";
  for (const Command& c : Registry()) {
    std::string head = "  " + std::string(c.name);
    out << head << std::string(head.size() < 10 ? 10 - head.size() : 1, ' ') << c.summary << '\n';
  }
  out << "\nexit status: 0 success, 1 failure, 2 bad usage\n";
}

// Parses argv[first..] against the command's options. "--name value" and "--name=value" both
// work; "--" ends the options.
Args Parse(const Command& c, int argc, char** argv, int first) {
  Args args;
  bool optionsDone = false;
  for (int i = first; i < argc; ++i) {
    std::string_view a = argv[i];
    // A single dash does not make an option: "-" and "-x" are operands, as is everything after
    // "--".
    if (optionsDone || a.size() < 2 || a.substr(0, 2) != "--") {
      args.positional.emplace_back(a);
      continue;
    }
    if (a == "--") {
      optionsDone = true;
      continue;
    }
    std::string_view name = a.substr(2);
    std::string_view inlineValue;
    bool hasInline = false;
    // Only the first '=' splits, so --set=FIELD=VALUE gives the name "set" and the value
    // "FIELD=VALUE".
    if (auto eq = name.find('='); eq != std::string_view::npos) {
      inlineValue = name.substr(eq + 1);
      name = name.substr(0, eq);
      hasInline = true;
    }
    const Option* opt = nullptr;
    for (const Option& o : c.options)
      if (o.name == name) opt = &o;
    if (!opt) throw UsageError("unknown option --" + std::string(name));
    if (opt->repeated && !opt->value.empty()) {
      if (!hasInline && i + 1 >= argc)
        throw UsageError("--" + std::string(name) + " needs a value");
      // The next argument is consumed as the value even when it begins with "--"; ++i keeps the
      // loop from reading it again.
      args.lists[std::string(name)].emplace_back(hasInline ? inlineValue : argv[++i]);
      continue;
    }
    if (args.Has(name)) throw UsageError("--" + std::string(name) + " given twice");
    if (opt->value.empty()) {
      if (hasInline) throw UsageError("--" + std::string(name) + " takes no value");
      // A switch is stored with an empty value, so Has reports it.
      args.values.emplace(std::string(name), "");
    } else if (hasInline) {
      args.values.emplace(std::string(name), std::string(inlineValue));
    } else {
      if (i + 1 >= argc) throw UsageError("--" + std::string(name) + " needs a value");
      args.values.emplace(std::string(name), argv[++i]);
    }
  }
  for (const Option& o : c.options)
    if (o.required && !args.Has(o.name)) throw UsageError("--" + std::string(o.name) + " is missing");
  return args;
}

// Called before Parse, so that help is given even where a required option is missing.
bool AsksForHelp(int argc, char** argv, int first) {
  for (int i = first; i < argc; ++i) {
    std::string_view a = argv[i];
    if (a == "--") return false;
    if (a == "--help" || a == "-h") return true;
  }
  return false;
}

}  // namespace

const std::string& Args::Empty() {
  // Returned by reference, so it has to outlive the call; the same holds for a fallback passed to
  // Get.
  static const std::string empty;
  return empty;
}

const std::string& Args::Get(std::string_view name, const std::string& fallback) const {
  auto it = values.find(name);
  return it == values.end() ? fallback : it->second;
}

const std::vector<std::string>& Args::All(std::string_view name) const {
  static const std::vector<std::string> none;
  auto it = lists.find(name);
  return it == lists.end() ? none : it->second;
}

Registrar::Registrar(Command command) { Registry().push_back(std::move(command)); }

const std::vector<Command>& Commands() { return Registry(); }

int ReportFailure(int32_t number, const std::string& text) {
  std::cerr << "lumform: error " << number << ": " << text << std::endl;
  return kExitFailure;
}

int ReportFailure(const std::string& text) {
  std::cerr << "lumform: " << text << std::endl;
  return kExitFailure;
}

int Main(int argc, char** argv) {
  if (argc < 2) {
    PrintGeneralUsage(std::cerr);
    return kExitUsage;
  }
  std::string_view name = argv[1];
  if (name == "--help" || name == "-h" || name == "help") {
    PrintGeneralUsage(std::cout);
    return kExitOk;
  }
  const Command* c = Find(name);
  if (!c) {
    std::cerr << "lumform: unknown command " << name << "\n";
    PrintGeneralUsage(std::cerr);
    return kExitUsage;
  }
  if (AsksForHelp(argc, argv, 2)) {
    PrintUsage(std::cout, *c);
    return kExitOk;
  }
  // UsageError derives from std::runtime_error, so its handler has to precede the std::exception
  // one, or bad usage would end with status 1.
  try {
    Args args = Parse(*c, argc, argv, 2);
    return c->run(args);
  } catch (const UsageError& e) {
    std::cerr << "lumform " << c->name << ": " << e.what() << "\n";
    PrintSynopsis(std::cerr, *c);
    return kExitUsage;
  } catch (const lum::Failure& f) {
    return ReportFailure(f.Number(), f.Description());
  } catch (const std::exception& e) {
    return ReportFailure(e.what());
  }
}

}  // namespace lumform
