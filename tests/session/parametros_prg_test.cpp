// Program parameters: AddParametro, ParametroPrg, the session variables and the refresh of the
// field defaults bound to them in the registered forms.
#include <gtest/gtest.h>

#include <string>

#include "lumapp/base/Failure.h"
#include "lumapp/fields/cCampo.h"
#include "session/session_fixture.h"
#include "support/Failures.h"

namespace lum::test {
namespace {

constexpr const char* kTipo = "El valor del parametro no concuerda con el Tipo";

class ParametrosPrg : public SessionTest {
 protected:
  size_t Avisos(const std::string& text) const {
    size_t n = 0;
    for (const auto& m : dialogs->messageBoxes) n += m.text == text;
    return n;
  }
};

TEST_F(ParametrosPrg, AddParametroChecksTheGivenType) {
  // New, empty type: TEXTOSL, any value; True because it was added.
  EXPECT_TRUE(app->AddParametro("Libre", "", "", Variant("x")));
  EXPECT_EQ(app->ParametrosPrg().Item(std::string_view("Libre"))->Tipo, "TEXTOSL");
  EXPECT_FALSE(app->AddParametro("Libre", "", "fmt", Variant(3)));
  EXPECT_EQ(app->ParametrosPrg().Item(std::string_view("Libre"))->Valor, Variant(3));
  EXPECT_EQ(app->ParametrosPrg().Item(std::string_view("Libre"))->Formato, "fmt");

  // A refused value: the notice, and the new parameter is added without a value.
  dialogs->Answer(MsgBoxResult::OK);
  EXPECT_TRUE(app->AddParametro("Cant", "NUMERO", "", Variant("abc")));
  EXPECT_EQ(Avisos(kTipo), 1u);
  EXPECT_TRUE(app->ParametrosPrg().Item(std::string_view("Cant"))->Valor.IsEmpty());
  app->ParametroPrg("Cant", Variant("12"));
  EXPECT_EQ(app->ParametroPrg("Cant"), Variant("12"));
  // An existing parameter with an empty type keeps its type, and the value is not checked.
  EXPECT_FALSE(app->AddParametro("Cant", "", "", Variant("abc")));
  EXPECT_EQ(app->ParametrosPrg().Item(std::string_view("Cant"))->Tipo, "NUMERO");
  EXPECT_EQ(app->ParametroPrg("Cant"), Variant("abc"));

  struct Case {
    const char* tipo;
    Variant value;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {"NUMERO", Variant(2.5), true},          {"NUMERO", Variant(" 1.5 "), true},
      {"NUMERO", Variant("x1"), false},        {"FECHA", Variant(Date::FromParts(2024, 1, 2)), true},
      {"FECHA", Variant("2024-01-02"), true},  {"FECHA", Variant("mañana"), false},
      {"FECHA", Variant(5), false},            {"LOGICO", Variant("true"), true},
      {"numero", Variant("x1"), true},  // type words compare exactly
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tipo) + " " + c.value.ToText());
    dialogs->messageBoxes.clear();
    if (!c.accepted) dialogs->Answer(MsgBoxResult::OK);
    const std::string name = std::string("P_") + c.tipo + c.value.ToText();
    app->AddParametro(name, c.tipo, "", c.value);
    EXPECT_EQ(app->ParametrosPrg().Item(std::string_view(name))->Valor == c.value, c.accepted);
    EXPECT_EQ(Avisos(kTipo), c.accepted ? 0u : 1u);
  }
  EXPECT_EQ(FailureOf([&] { app->AddParametro("Si", "LOGICO", "", Variant("quizas")); }),
            err::TypeMismatch);
}

TEST_F(ParametrosPrg, LookUpsIgnoreLetterCase) {
  EXPECT_TRUE(app->AddParametro("Moneda", "", "", Variant("USD")));
  EXPECT_FALSE(app->AddParametro("MONEDA", "", "", Variant("EUR")));
  EXPECT_EQ(app->ParametrosPrg().Count(), 1);
  EXPECT_EQ(app->ParametroPrg("moneda"), Variant("EUR"));
  EXPECT_EQ(app->ParametrosPrg().Item(1)->ID(), "Moneda");
  // ID is write-once.
  app->ParametrosPrg().Item(1)->ID("Otro");
  EXPECT_EQ(app->ParametrosPrg().Item(1)->ID(), "Moneda");

  dialogs->Answer(MsgBoxResult::OK);
  EXPECT_TRUE(app->ParametroPrg("Falta").IsEmpty());
  EXPECT_EQ(Avisos("El Parametro << Falta >> No se ha definido"), 1u);
  // Writing a name neither special nor defined only refreshes the fields.
  app->ParametroPrg("Falta", Variant(1));
  EXPECT_EQ(app->ParametrosPrg().Count(), 1);
}

TEST_F(ParametrosPrg, SessionVariables) {
  SessionState& s = Session();
  app->ParametroPrg("puesto", Variant(7.5));  // rounded, halves to even
  EXPECT_EQ(s.PUESTO, 8);
  app->ParametroPrg("Sucursal", Variant("12"));
  EXPECT_EQ(s.SUCURSAL, 12);
  app->ParametroPrg("MESABIERTO", Variant(3));
  EXPECT_EQ(s.MESABIERTO, "3");
  app->ParametroPrg("NomPuesto", Variant("Caja 1"));
  EXPECT_EQ(s.NOMPUESTO, "Caja 1");
  app->ParametroPrg("FECHAPROG", Variant("2024-05-06"));
  EXPECT_EQ(s.FECHAPROG, Date::FromParts(2024, 5, 6));

  // A value that does not convert fails and changes nothing.
  EXPECT_EQ(FailureOf([&] { app->ParametroPrg("PUESTO", Variant(300)); }), err::Overflow);
  EXPECT_EQ(FailureOf([&] { app->ParametroPrg("FECHAPROG", Variant("nunca")); }),
            err::TypeMismatch);
  EXPECT_EQ(s.PUESTO, 8);
  EXPECT_EQ(s.FECHAPROG, Date::FromParts(2024, 5, 6));

  // A defined parameter's type is checked before the session variable changes.
  app->AddParametro("FECHAPROG", "FECHA", "", Variant(Date::FromParts(2024, 5, 6)));
  dialogs->Answer(MsgBoxResult::OK);
  app->ParametroPrg("FechaProg", Variant(2024));
  EXPECT_EQ(Avisos(kTipo), 1u);
  EXPECT_EQ(s.FECHAPROG, Date::FromParts(2024, 5, 6));
  EXPECT_EQ(app->ParametroPrg("FECHAPROG"), Variant(Date::FromParts(2024, 5, 6)));
  app->ParametroPrg("FECHAPROG", Variant(Date::FromParts(2024, 7, 8)));
  EXPECT_EQ(s.FECHAPROG, Date::FromParts(2024, 7, 8));
  EXPECT_EQ(app->ParametroPrg("FECHAPROG"), Variant(Date::FromParts(2024, 7, 8)));
}

TEST_F(ParametrosPrg, WritesRefreshTheBoundDefaultsOfRegisteredForms) {
  // Two registered forms; one has a detail section, the other's master has no sub-form.
  const auto Forma = [&](const std::string& id, bool sub) {
    auto f = std::make_shared<cFormulario>();
    f->ID(id);
    f->SeccionM()->TieneSub = sub;
    for (uint8_t sec : {1, 2}) {
      for (const char* vp : {"@MES", "@puesto", "@FECHASESION", ""}) {
        auto c = std::make_shared<cCampo>();
        c->ID(id + std::to_string(sec) + vp);
        c->VariableVP = vp;
        c->ValorPred = "viejo";
        f->Campos(sec)->Add(c, c->ID());
      }
    }
    app->FormsCargados().Add(f, id);
    return f;
  };
  cFormularioPtr con = Forma("CON", true), sin = Forma("SIN", false);
  app->ParametroPrg("MESABIERTO", Variant("04"));
  app->ParametroPrg("PUESTO", Variant(5));
  app->ParametroPrg("FECHAPROG", Variant(Date::FromParts(2024, 2, 29)));
  const auto Valores = [](cFormulario& f, uint8_t sec) {
    std::string out;
    for (const cCampoPtr& c : *f.Campos(sec)) out += c->ValorPred + ";";
    return out;
  };
  EXPECT_EQ(Valores(*con, 1), "04;5;29/02/2024;viejo;");
  EXPECT_EQ(Valores(*con, 2), "04;5;29/02/2024;viejo;");
  EXPECT_EQ(Valores(*sin, 1), "04;5;29/02/2024;viejo;");
  EXPECT_EQ(Valores(*sin, 2), "viejo;viejo;viejo;viejo;");
}

TEST_F(ParametrosPrg, ANewApplicationObjectStartsWithNoParameters) {
  app->AddParametro("X", "", "", Variant(1));
  Session().PUESTO = 4;
  cAplicacion otra;
  EXPECT_EQ(otra.ParametrosPrg().Count(), 0);
  EXPECT_EQ(app->ParametrosPrg().Count(), 0);  // shared by the thread
  EXPECT_EQ(Session().PUESTO, 4);
}

}  // namespace
}  // namespace lum::test
