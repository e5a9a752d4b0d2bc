// lumform edit CODE: adds or edits one whole record of a form as a person at a host's screen
// would, through the library's record services: starts a new record (--new: the defaults the
// form shows are part of it) or takes the keyed record into editing (--key), types each --set
// FIELD=VALUE and the --record document (master values and lines to add, change and remove),
// checks it, saves it in one transaction and prints the record read back.
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "cli.h"
#include "document.h"
#include "lumapp/base/Failure.h"
#include "lumapp/base/Text.h"
#include "lumapp/forms/cFormulario.h"
#include "record.h"
#include "session.h"

namespace lumform {

namespace {

std::string ReadRecordFile(const std::string& path) {
  if (path == "-") {
    return std::string(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) throw UsageError("cannot read the record file " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

const Node::Members& Members(const Node* n, const std::string& what) {
  static const Node::Members none;
  if (!n || n->IsNull()) return none;
  if (const Node::Members* m = n->AsObject()) return *m;
  throw UsageError(what + " must be an object");
}

const Node::Items& Items(const Node* n, const std::string& what) {
  static const Node::Items none;
  if (!n || n->IsNull()) return none;
  if (const Node::Items* a = n->AsArray()) return *a;
  throw UsageError(what + " must be an array");
}

// The line whose fields show the values of `key` (typed as the person would type them).
int32_t FindLine(lum::cSeccion& d, const Node::Members& key, const std::string& what) {
  if (key.empty()) throw UsageError(what + ": give the line's key fields");
  for (int32_t n = 1; n <= d.CantidadLineas(); ++n) {
    bool all = true;
    for (const auto& [name, value] : key) {
      const lum::cCampoPtr f = d.CampoDe(name);
      all = all && f->Mostrar(f->Leer(Typed(value, what + "." + name))) == d.TextoLinea(n, name);
    }
    if (all) return n;
  }
  throw UsageError(what + ": the record has no such line");
}

// The record document: {"set": {...}, "lines": {"add": [...], "change": [{"key": {...}, "set":
// {...}}], "remove": [{...}]}}.
void TypeRecord(lum::cFormulario& form, const Node& doc) {
  if (!doc.AsObject()) throw UsageError("the record must be a JSON object");
  for (const auto& [key, value] : *doc.AsObject())
    if (key != "set" && key != "lines") throw UsageError("the record has an unknown member " + key);
  for (const auto& [name, value] : Members(doc.Find("set"), "set"))
    form.Teclear(name, Typed(value, "set." + name));
  const Node* lines = doc.Find("lines");
  for (const auto& [key, value] : Members(lines, "lines"))
    if (key != "add" && key != "change" && key != "remove")
      throw UsageError("lines has an unknown member " + key);
  if (!lines) return;
  lum::cSeccion& d = *form.SeccionD();
  // Changes and removals name lines as they were read, before any line is added.
  std::vector<int32_t> removed;
  for (const Node& change : Items(lines->Find("change"), "lines.change")) {
    const int32_t n = FindLine(d, Members(change.Find("key"), "lines.change.key"), "lines.change");
    for (const auto& [name, value] : Members(change.Find("set"), "lines.change.set"))
      form.TeclearLinea(n, name, Typed(value, "lines.change.set." + name));
  }
  for (const Node& key : Items(lines->Find("remove"), "lines.remove"))
    removed.push_back(FindLine(d, Members(&key, "lines.remove"), "lines.remove"));
  std::sort(removed.rbegin(), removed.rend());
  for (int32_t n : removed) form.QuitarLinea(n);
  for (const Node& add : Items(lines->Find("add"), "lines.add")) {
    const int32_t n = form.AgregarLinea();
    for (const auto& [name, value] : Members(&add, "lines.add"))
      form.TeclearLinea(n, name, Typed(value, "lines.add." + name));
  }
}

int Run(const Args& args) {
  if (args.positional.size() != 1) throw UsageError("give exactly one form CODE");
  const std::string& code = args.positional[0];
  if (args.Has("new") == args.Has("key")) throw UsageError("give either --new or --key");
  UseLocale(args.Get("locale"));
  Node record;
  if (args.Has("record")) {
    try {
      record = ParseJson(ReadRecordFile(args.Get("record")));
    } catch (const JsonError& e) {
      throw UsageError(std::string("--record: ") + e.what());
    }
  }

  HostSession session = OpenSession(args);
  const std::shared_ptr<lum::cFormulario> form = LoadForm(session, args, code);
  const bool json = args.Has("json");
  if (args.Has("new")) {
    form->NuevoRegistro();
  } else {
    const lum::RecordsetPtr rs = FindRecord(*session.environment, *form, args.All("key"));
    if (rs->RecordCount() != 1) {
      return ReportFailure(rs->RecordCount() == 0
                               ? "there is no record of " + form->SeccionM()->TablaPri +
                                     " with that key"
                               : "the key names " + std::to_string(rs->RecordCount()) + " records");
    }
    form->EditarRegistro(rs);
  }

  // Typing: each value goes into its field as text, as an entry box hands it over.
  for (const std::string& set : args.All("set")) {
    const size_t eq = set.find('=');
    if (eq == std::string::npos || eq == 0) throw UsageError("--set takes FIELD=VALUE: " + set);
    form->Teclear(set.substr(0, eq), set.substr(eq + 1));
  }
  if (args.Has("record")) TypeRecord(*form, record);

  if (const std::vector<lum::ProblemaCampo> problems = form->Validar(); !problems.empty()) {
    for (const lum::ProblemaCampo& p : problems) std::cerr << "lumform: " << p.Mensaje << "\n";
    return ReportFailure(lum::err::ValidationRule, "the record was not saved");
  }
  if (args.Has("dry-run")) {
    if (!json) std::cout << "-- the record is valid; nothing was saved (--dry-run)\n";
    return RecordDocument(*form).Print(std::cout, json) ? kExitOk
                                                        : ReportFailure("cannot write the output");
  }

  const int64_t rows = form->GuardarRegistro();
  if (!json) std::cout << "-- saved in one transaction, " << rows << " row(s) changed\n";
  std::cout.flush();
  // What was saved is saved: a failure reading it back is reported as just that.
  try {
    const lum::RecordsetPtr back = FindRecord(*session.environment, *form, KeyOf(*form));
    if (back->RecordCount() != 1) throw std::runtime_error("the key names no single record");
    form->MostrarRegistro(back);
  } catch (const std::exception& e) {
    std::cerr << "lumform: the record was saved, but reading it back failed: " << e.what() << "\n";
    return kExitOk;
  }
  if (!RecordDocument(*form).Print(std::cout, json)) return ReportFailure("cannot write the output");
  return kExitOk;
}

const Registrar kEdit{Command{
    "edit",
    "CODE",
    "Adds (--new) or edits (--key) one record of form CODE with its lines, as a person would: "
    "types each --set FIELD=VALUE and the --record document into the form, checks the record, "
    "saves it in one transaction and prints it read back (its fields, lines and subtotals).",
    {
        {"db", "URL", "database: sqlite:FILE or mariadb://user@host:port/db", true},
        {"user", "USER", "the user whose rights apply"},
        {"config", "DIR", "application path: load CODE.cfg from DIR instead of the catalogue"},
        {"locale", "NAME", "regional settings to type and show values in (es_CO, en_US, ...)"},
        {"new", "", "start a new record (the defaults the form shows are saved)"},
        {"key", "FIELD=VALUE", "the record's key, one per key field (or one VALUE for a "
                               "one-field key)", false, true},
        {"set", "FIELD=VALUE", "type VALUE into FIELD of the master (repeatable)", false, true},
        {"record", "FILE", "a JSON record (- for standard input): {\"set\": {...}, \"lines\": "
                           "{\"add\": [...], \"change\": [{\"key\": {...}, \"set\": {...}}], "
                           "\"remove\": [{...}]}}"},
        {"dry-run", "", "check and print the record without saving it"},
        {"json", "", "print the record as JSON"},
    },
    Run}};

}  // namespace

}  // namespace lumform
