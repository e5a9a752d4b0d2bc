#pragma once
// What the two field builders of cCampos share: the trap that runs each member as one step, the
// registration of the built field, the alignment rule and the default-value resolution.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lumapp/contracts/Recordset.h"
#include "lumapp/fields/cCampos.h"
#include "lumapp/routines/LumRutinas.h"
#include "lumapp/routines/LumTipos.h"
#include "lumapp/routines/Trap.h"

namespace lum {

// The keys of a field line that the text builder reads, in the order it reads them.
enum class Clave : uint8_t {
  NOMCAMPO,
  INDEXC,
  TITULO,
  MENSAJEBE,
  POSICION,
  ANCHOTIT,
  ANCHOCMP,
  ANCHODES,
  ALTO,
  ALIN,
  ESTILO,
  TIPO,
  FORMATO,
  VALORPRED,
  LARGOMIN,
  FORMULA,
  TABLA,
  CAMPO,
  ORIGEN,
  FORMORIGEN,
  FORMAGENERAR,
  B_TIPOORIGEN,
  B_SQL,
  B_IDCAMPODEP,
  B_IDCAMPODEV,
  B_ANCHOCOLUMNAS,
  B_CANTCAMPOS,
  B_FORZARLISTA,
  ACCIONENTER,
  Cuenta
};
inline constexpr size_t kClaves = static_cast<size_t>(Clave::Cuenta);

// The configuration pairs: name i of the names line with value i of the values line. A section
// gives every field the same names line, so what the names line says (folded names, first
// position of each, where the builder's keys stand) is worked out once and kept while the
// names line stays the same.
struct ParesConf {
  // What a names line says; it depends on the text alone, so one worked out is shared (read
  // only) by every field collection of the thread that meets the same line.
  struct LineaNombres {
    std::string cfg;                 // the names line worked out
    std::vector<int32_t> primeraDe;  // per position: first position of its name, -1 blank
    std::unordered_map<std::string, int32_t> primera;  // folded name -> its first position
    std::array<int32_t, kClaves> clave;                // position of each builder key, -1 if none
    bool distintos = true;  // no name is given twice (no pair can fail with 457)
    LineaNombres() { clave.fill(-1); }
  };
  std::shared_ptr<const LineaNombres> nombres;  // never null (at first: no names at all)
  ParesConf();

  // The values line of the build under way is read where the caller holds it; only pairs that
  // outlive the build (it was left, or its failure went to the caller) get a copy of their own.
  std::string_view linea;                 // the values line: the caller's, or `copia`
  std::string copia;                      // the line, for pairs kept after the build
  std::vector<std::string_view> partes;   // that line cut at "¬" (views into linea)
  std::vector<std::string_view> valores;  // trimmed value per name position (into linea)
  std::vector<bool> presente;             // Agregar: the pair at that position was added

  void Nombres(const std::string& strCfg);
  // A new set of pairs for the values line `strCmp` (cut, nothing added yet). The pairs view
  // `strCmp` until Conservar or Soltar.
  void Empezar(const std::string& strCmp);
  // At the end of a build whose pairs stay: they move onto a copy of the line.
  void Conservar();
  // At the end of a build whose pairs were dropped: nothing views the caller's line any more.
  void Soltar();
  // Adds the pair of value i: 9 when the names line has no name there, 457 when the name was
  // given before (the first value stays). A blank name makes a pair nobody can find.
  void Agregar(size_t i);
  // Whether adding every pair of the values line cannot fail: each has a name, given once.
  bool NingunoFalla() const {
    return nombres->distintos && partes.size() <= nombres->primeraDe.size();
  }
  // Adds every pair of the values line; only when NingunoFalla().
  void AgregarTodos();
  // The text of a pair that exists and is not empty, or nullptr.
  const std::string_view* Texto(int32_t position) const {
    if (position < 0) return nullptr;
    const auto at = static_cast<size_t>(position);
    // A value not added is empty too.
    if (at >= valores.size() || valores[at].empty()) return nullptr;
    return &valores[at];
  }
  const std::string_view* Texto(std::string_view key) const;
  const std::string_view* Texto(Clave k) const {
    return Texto(nombres->clave[static_cast<size_t>(k)]);
  }
};

// What cCampos keeps between builds: the configuration pairs, the column positions it found, the
// routines object and the load counters.
struct [[gnu::visibility("hidden")]] cCampos::Impl {
  // The configuration pairs, alive only while AddCampoRes runs (and after it was aborted); the
  // object itself stays, keeping what it worked out from the last names line.
  std::unique_ptr<ParesConf> pares;
  bool paresVivos = false;
  RecordsetPtr rsgVisto;  // the field map whose column positions colRsg holds
  std::array<int32_t, 6> colRsg{};
  std::shared_ptr<LumRutinas> rutinas;
  std::string idForm;
  // The TIPO texts of the text builder already seen that name a type word (TEXTO, NUMERO,
  // FECHA...): what Tipo and MyTipo make of them depends on the text alone.
  struct TipoVisto {
    std::string texto;  // as the line gives it
    std::string mayus;  // Tipo's upper-cased name
    std::string sep;    // its SepTD
    cTipoD kind;
  };
  std::vector<TipoVisto> tipos;
  const TipoVisto* Tipo(std::string_view texto, LumRutinas& r);
  uint8_t cntBD = 0;   // AddCampo calls
  uint8_t cntRes = 0;  // fields built from text
};

class [[gnu::visibility("hidden")]] cCampos::Builder {
 public:
  Builder(cCampos& owner, bool traps);

  // One member or one test. A repeated key (457) while trapping shows the repeated-field
  // message and goes on with the next step; any other failure gets the three-way report.
  template <class Fn>
  bool Paso(Fn&& paso) {
    return trampa_.Step(paso);
  }
  template <class Fn>
  bool Prueba(Fn&& prueba) {
    return trampa_.Test(prueba);
  }

  // The last steps of both builders: add under F->ID, make F the result, write the field-map
  // row, register the key field's table. `soltarPares` drops the configuration pairs right
  // after the field was added.
  void Registrar(bool soltarPares);

  // The default-value resolution after ValorPred was read, one member per step.
  enum class Origen { Texto, Catalogo };
  void ResolverValorPred(Origen from);

  cCampos& c;
  cCampoPtr F;       // the field under construction
  cCampoPtr resultado;  // what the builder returns

 private:
  Trap trampa_;
};

namespace campos_rules {

// The alignment rule for code `a` (9 = by the data kind `kind`).
void Alinear(cCampo& f, double a, cTipoD kind);
void AlinearPorTipo(cCampo& f, cTipoD kind);

// Texts of "now" and of the session date, as the defaults use them.
std::string HoraActualTexto();
std::string FechaActualTexto();

}  // namespace campos_rules
}  // namespace lum
