// lumform delete CODE --key ...: deletes one record of a form with its lines, through the
// library's record services (the user's rights, the guard, one transaction).
#include <iostream>

#include "cli.h"
#include "lumapp/forms/cFormulario.h"
#include "record.h"
#include "session.h"

namespace lumform {

namespace {

int Run(const Args& args) {
  if (args.positional.size() != 1) throw UsageError("give exactly one form CODE");
  if (!args.Has("key")) throw UsageError("give the record's --key");
  UseLocale(args.Get("locale"));
  const std::string& code = args.positional[0];
  HostSession session = OpenSession(args);
  const std::shared_ptr<lum::cFormulario> form = LoadForm(session, args, code);
  const lum::RecordsetPtr rs = FindRecord(*session.environment, *form, args.All("key"));
  if (rs->RecordCount() != 1) {
    return ReportFailure(rs->RecordCount() == 0
                             ? "there is no record of " + form->SeccionM()->TablaPri + " with that key"
                             : "the key names " + std::to_string(rs->RecordCount()) + " records");
  }
  form->MostrarRegistro(rs);
  const Node deleted = RecordDocument(*form);
  const int64_t rows = form->EliminarRegistro();
  const bool json = args.Has("json");
  if (json) {
    Node doc = Node::Object();
    doc.Add("deleted", deleted);
    doc.Add("rows", Node(rows));
    return doc.Print(std::cout, true) ? kExitOk : ReportFailure("cannot write the output");
  }
  std::cout << "-- deleted in one transaction, " << rows << " row(s)\n";
  return deleted.Print(std::cout, false) ? kExitOk : ReportFailure("cannot write the output");
}

const Registrar kDelete{Command{
    "delete",
    "CODE",
    "Deletes the record of form CODE that --key names, with its lines, in one transaction, as "
    "the user's rights allow; prints what was deleted.",
    {
        {"db", "URL", "database: sqlite:FILE or mariadb://user@host:port/db", true},
        {"user", "USER", "the user whose rights apply (deleting needs PermitirDELETE)"},
        {"config", "DIR", "application path: load CODE.cfg from DIR instead of the catalogue"},
        {"locale", "NAME", "regional settings the key values are typed in"},
        {"key", "FIELD=VALUE", "the record's key, one per key field (or one VALUE for a "
                               "one-field key)", true, true},
        {"json", "", "print what was deleted as JSON"},
    },
    Run}};

}  // namespace

}  // namespace lumform
