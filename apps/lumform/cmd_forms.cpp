// lumform forms: the forms a user may open (the permission statement), one line per permission.
#include <iostream>

#include "cli.h"
#include "document.h"
#include "lumapp/base/Convert.h"
#include "session.h"

namespace lumform {

namespace {

// NULL and Empty count as a refused right and are tested first, so ToBoolean only sees a real
// value.
bool Right(const lum::Variant& v) { return !v.IsNull() && !v.IsEmpty() && lum::ToBoolean(v); }

int Run(const Args& args) {
  if (!args.positional.empty()) throw UsageError("unexpected operand " + args.positional[0]);
  HostSession session = OpenSession(args);
  lum::RecordsetPtr rs = PermisosDelUsuario(*session.app);

  Node list = Node::Array();
  // MoveFirst is an error on an ADO recordset without rows, so the count is tested first; list
  // then stays an empty array.
  if (rs->RecordCount() > 0) {
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
      Node& n = list.Push(Node::Object());
      n.Add("CodForm", Node::From(rs->Value("codform")));
      n.Add("Titulo", Node::From(rs->Value("titulo")));
      n.Add("NombreModulo", Node::From(rs->Value("nombremodulo")));
      n.Add("IdPermiso", Node::From(rs->Value("idpermiso")));
      // The three rights go through Right, so the JSON holds true or false even where the column
      // is NULL.
      n.Add("PermitirADD", Right(rs->Value("permitiradd")));
      n.Add("PermitirEDIT", Right(rs->Value("permitiredit")));
      n.Add("PermitirDELETE", Right(rs->Value("permitirdelete")));
      n.Add("FiltroUF", Node::From(rs->Value("filtrouf")));
    }
  }

  // A user without permissions is no failure: JSON prints the empty array, text prints nothing,
  // and the status stays 0. The text branch rewinds rs, which the loop above left at its end.
  if (args.Has("json")) {
    list.WriteJson(std::cout);
  } else if (rs->RecordCount() > 0) {
    // CODE  add edit delete  Title (module): the rights a user lacks shown as "-".
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
      std::cout << rs->Value("codform").ToText() << '\t'
                << (Right(rs->Value("permitiradd")) ? "add" : "-") << ' '
                << (Right(rs->Value("permitiredit")) ? "edit" : "-") << ' '
                << (Right(rs->Value("permitirdelete")) ? "delete" : "-") << '\t'
                << rs->Value("titulo").ToText() << " (" << rs->Value("nombremodulo").ToText()
                << ")\n";
    }
  }
  // The flush brings out errors of buffered writes before the stream is tested.
  std::cout.flush();
  if (!std::cout) return ReportFailure("cannot write the output");
  return kExitOk;
}

// Both --db and --user are marked required, so Parse rejects a line without them before Run opens
// a session.
const Registrar kForms{Command{
    "forms",
    "",
    "Lists the forms USER may open, one line per permission row: code, the rights add, edit and "
    "delete (\"-\" where refused), title and module.",
    {
        {"db", "URL", "database: sqlite:FILE or mariadb://user@host:port/db", true},
        {"user", "USER", "the user", true},
        {"json", "", "print a JSON array (docs/catalogue.md, \"lumform JSON\")"},
    },
    Run}};

}  // namespace

}  // namespace lumform
