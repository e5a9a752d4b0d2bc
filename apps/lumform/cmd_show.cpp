// lumform show CODE: loads one form definition as a host would (cFormulario::CargarConf, from the
// catalogue or from the configuration text CODE.cfg below --config) and prints it.
#include <iostream>

#include "cli.h"
#include "document.h"
#include "lumapp/base/Failure.h"
#include "lumapp/contracts/companions/cConfigSeccion.h"
#include "lumapp/contracts/companions/cParametro.h"
#include "lumapp/contracts/companions/cParametros.h"
#include "lumapp/fields/cCampo.h"
#include "lumapp/fields/cCampos.h"
#include "lumapp/forms/cFormulario.h"
#include "lumapp/sections/cSeccion.h"
#include "session.h"

namespace lumform {

namespace {

const char* Name(lum::cTipoD t) {
  switch (t) {
    case lum::cTipoD::TextoSL: return "TextoSL";
    case lum::cTipoD::TextoML: return "TextoML";
    case lum::cTipoD::Numero: return "Numero";
    case lum::cTipoD::Fecha: return "Fecha";
    case lum::cTipoD::Hora: return "Hora";
    case lum::cTipoD::FechaHora: return "FechaHora";
    case lum::cTipoD::Logico: return "Logico";
  }
  return "?";
}

const char* Name(lum::ModOpen m) {
  switch (m) {
    case lum::ModOpen::AperturaNormal: return "AperturaNormal";
    case lum::ModOpen::AperturaADD: return "AperturaADD";
    case lum::ModOpen::AperturaEditar: return "AperturaEditar";
    case lum::ModOpen::AperturaBuscar: return "AperturaBuscar";
    case lum::ModOpen::AperturaMoveFist: return "AperturaMoveFist";
    case lum::ModOpen::AperturaMoveLast: return "AperturaMoveLast";
  }
  return "?";
}

const char* Name(lum::OrigenCfg o) { return o == lum::OrigenCfg::CfgRES ? "CfgRES" : "CfgBD"; }
const char* Name(lum::cVista v) { return v == lum::cVista::VistaHoja ? "VistaHoja" : "VistaForm"; }

Node Parameters(const lum::cParametrosPtr& ps) {
  Node list = Node::Array();
  if (!ps) return list;
  for (const lum::cParametroPtr& p : *ps) {
    Node& n = list.Push(Node::Object());
    n.Add("Nombre", p->Nombre);
    n.Add("Tipo", p->Tipo);
    n.Add("Descripcion", p->Descripcion);
    n.Add("ValorPredeterminado", Node::From(p->ValorPredeterminado));
    n.Add("Tabla", p->Tabla);
    n.Add("Valor", Node::From(p->Valor));
    n.Add("TieneValor", p->TieneValor);
    n.Add("PalabraClave", p->PalabraClave());
    n.Add("Formato", p->Formato);
  }
  return list;
}

Node Field(const lum::cCampo& f) {
  Node n = Node::Object();
  n.Add("ID", f.ID());
  n.Add("Index", f.Index);
  n.Add("IndexCmp", f.IndexCmp());
  n.Add("Nombre", f.Nombre);
  n.Add("Titulo", f.Titulo);
  n.Add("Tipo", f.Tipo());
  n.Add("TipoEnum", Name(f.TipoEnum));
  n.Add("SepTD", f.SepTD);
  n.Add("PosCol", f.PosCol);
  n.Add("Ajuste", f.Ajuste);
  n.Add("Fila", f.Fila);
  n.Add("PorcentPosX", f.PorcentPosX);
  n.Add("PorcentAncho", f.PorcentAncho);
  n.Add("AnchoCampo", f.AnchoCampo);
  n.Add("AnchoTitulo", f.AnchoTitulo);
  n.Add("AnchoDesc", f.AnchoDesc);
  n.Add("Alto", f.Alto);
  n.Add("Alineacion", f.Alineacion);
  n.Add("AlineacionGrid", f.AlineacionGrid);
  n.Add("Estilo", f.Estilo);
  n.Add("Formato", f.Formato);
  n.Add("MensajeBE", f.MensajeBE);
  n.Add("TablaAct", f.TablaAct);
  n.Add("CampoAct", f.CampoAct);
  n.Add("Origen", f.Origen);
  n.Add("ValorPred", f.ValorPred);
  n.Add("VariableVP", f.VariableVP);
  n.Add("FormaGenerar", f.FormaGenerar);
  n.Add("Formula", f.Formula);
  n.Add("FormOrigen", f.FormOrigen);
  n.Add("LargoMin", f.LargoMin);
  n.Add("AccionENTER", f.AccionENTER);
  n.Add("TipoOri", f.TipoOri);
  n.Add("SqlEL", f.SqlEL);
  n.Add("SqlGL", f.SqlGL);
  n.Add("SqlColDep", f.SqlColDep);
  n.Add("SqlColRet", f.SqlColRet);
  n.Add("AnchoCols", f.AnchoCols);
  n.Add("CantCampos", f.CantCampos);
  n.Add("Forzarlista", f.Forzarlista);
  return n;
}

Node Section(lum::cSeccion& s) {
  Node n = Node::Object();
  n.Add("ID", s.ID());
  n.Add("Nivel", s.Nivel);
  n.Add("CodForm", s.CodForm);
  n.Add("Titulo", s.Titulo);
  n.Add("ObjetoSQL", s.ObjetoSQL);
  n.Add("TipoSQL", s.TipoSQL);
  n.Add("SQL", s.SQL);
  n.Add("ModoRefresh", s.ModoRefresh);
  n.Add("SepPar", s.SepPar);
  n.Add("TablaPri", s.TablaPri);
  n.Add("TablaSec", s.TablaSec);
  n.Add("LlaveUnica", s.LlaveUnica);
  n.Add("Llave1", s.Llave1);
  n.Add("Llave2", s.Llave2);
  n.Add("SepLlave", s.SepLlave);
  n.Add("IdxLlaveUnica", s.IdxLlaveUnica);
  n.Add("TieneSub", s.TieneSub);
  n.Add("ObjetoSqlSub", s.ObjetoSqlSub);
  n.Add("ClavePadre", s.ClavePadre);
  n.Add("ClaveHija", s.ClaveHija);
  n.Add("IndexST", s.IndexST);
  n.Add("PrimerEnfoque", s.PrimerEnfoque);
  n.Add("MostrarHasta", s.MostrarHasta);
  n.Add("VistaPred", Name(s.VistaPred));
  n.Add("ContextoAyuda", s.ContextoAyuda);
  n.Add("VistaLst", s.VistaLst);
  n.Add("VistaVal", s.VistaVal);
  n.Add("VistaEst", s.VistaEst);
  n.Add("VistaAux", s.VistaAux);
  n.Add("ControlPV", s.ControlPV);
  n.Add("ControlCxC", s.ControlCxC);
  n.Add("ControlExis", s.ControlExis);
  n.Add("PermitirCN", s.PermitirCN);
  n.Add("PermitirADD", s.PermitirADD);
  n.Add("PermitirEDIT", s.PermitirEDIT);
  n.Add("PermitirDELETE", s.PermitirDELETE);
  n.Add("Parametros", Parameters(s.Parametros()));
  Node& fields = n.Add("Campos", Node::Array());
  for (const lum::cCampoPtr& f : *s.Campos()) fields.Push(Field(*f));
  return n;
}

// ClnRsST, row by row, every column by its name.
Node Subtotals(const lum::RecordsetPtr& rs) {
  Node list = Node::Array();
  if (!rs || rs->State() == lum::adStateClosed || rs->RecordCount() == 0) return list;
  for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
    Node& row = list.Push(Node::Object());
    for (lum::Field& f : rs->Fields()) row.Add(f.Name(), Node::From(f.Value()));
  }
  rs->MoveFirst();
  return list;
}

Node Form(lum::cFormulario& f) {
  Node doc = Node::Object();
  doc.Add("format", "lumform-show/1");
  Node& g = doc.Add("form", Node::Object());
  g.Add("CodForm", f.CodForm);
  g.Add("ID", f.ID());
  g.Add("Origen", Name(f.Origen));
  g.Add("Titulo", f.Titulo);
  g.Add("FormPrg", f.FormPrg);
  g.Add("Version", f.Version);
  g.Add("Modulo", f.Modulo);
  g.Add("NombreRpt", f.NombreRpt);
  g.Add("IdComplemento", f.IdComplemento);
  g.Add("ContextoAyuda", f.ContextoAyuda);
  g.Add("FiltroForm", f.FiltroForm);
  g.Add("StrParametros", f.StrParametros);
  g.Add("QueryST", f.QueryST);
  g.Add("TieneST", f.TieneST);
  g.Add("InterfaceItems", f.InterfaceItems);
  g.Add("IdItem", f.IdItem);
  g.Add("CampoRet", f.CampoRet);
  g.Add("DistinguirTE", f.DistinguirTE);
  g.Add("ModoApertura", Name(f.ModoApertura));
  g.Add("ValorInicial", f.ValorInicial);
  g.Add("TAG", f.TAG);

  // The loaders look for a detail only when the master has a sub-form, and fill the items
  // section only from configuration text that names an items interface.
  Node& secs = doc.Add("sections", Node::Object());
  secs.Add("master", Section(*f.SeccionM()));
  secs.Add("detail", f.SeccionM()->TieneSub ? Section(*f.SeccionD()) : Node());
  const bool items = !f.InterfaceItems.empty() || f.SeccionIT()->Campos()->Count() > 0;
  secs.Add("items", items ? Section(*f.SeccionIT()) : Node());

  doc.Add("subtotals", Subtotals(f.ClnRsST));
  doc.Add("parameters", Parameters(f.prmts));
  Node& sqldef = doc.Add("sqldef", Node::Object());
  if (f.SqlDef)
    for (const std::string& key : f.SqlDef->Claves()) sqldef.Add(key, Node::From(f.SqlDef->Valor(key)));
  return doc;
}

int Run(const Args& args) {
  if (args.positional.size() != 1) throw UsageError("give exactly one form CODE");
  const std::string& code = args.positional[0];
  if (code.empty()) throw UsageError("the form CODE is empty");

  HostSession session = OpenSession(args);
  const std::shared_ptr<lum::cFormulario> form = LoadForm(session, args, code);

  Node doc = Form(*form);
  if (!doc.Print(std::cout, args.Has("json"))) return ReportFailure("cannot write the output");
  return kExitOk;
}

const Registrar kShow{Command{
    "show",
    "CODE",
    "Loads the definition of form CODE as a host does (from the catalogue, or from the "
    "configuration text CODE.cfg below --config) and prints its general members, sections, "
    "fields, rights, subtotals and parameters.",
    {
        {"db", "URL", "database: sqlite:FILE or mariadb://user@host:port/db", true},
        {"user", "USER", "the user whose rights apply (else no rights)"},
        {"config", "DIR", "application path: load CODE.cfg from DIR instead of the catalogue"},
        {"json", "", "print one JSON document (docs/catalogue.md, \"lumform JSON\")"},
    },
    Run}};

}  // namespace

}  // namespace lumform
