#pragma once
// What the two field builders of cCampos share: the trap that runs each member as one step, the
// registration of the built field, the alignment rule and the default-value resolution.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lumapp/fields/cCampos.h"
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
struct cCampos::Pares {
  std::string cfg;               // the names line worked out
  std::vector<int32_t> firstOf;  // per position: first position of its name, -1 blank
  std::unordered_map<std::string, int32_t> first;  // folded name -> its first position
  std::array<int32_t, kClaves> clave{};            // position of each builder key, -1 if none
  bool distintos = true;  // no name is given twice (no pair can fail with 457)

  std::string linea;                      // the values line of the build under way
  std::vector<std::string_view> partes;   // that line cut at "¬" (views into linea)
  std::vector<std::string_view> valores;  // trimmed value per name position (into linea)
  std::vector<bool> presente;             // Agregar: the pair at that position was added

  void Nombres(const std::string& strCfg);
  // A new set of pairs for the values line `strCmp` (cut, nothing added yet).
  void Empezar(const std::string& strCmp);
  // Adds the pair of value i: 9 when the names line has no name there, 457 when the name was
  // given before (the first value stays). A blank name makes a pair nobody can find.
  void Agregar(size_t i);
  // Whether adding every pair of the values line cannot fail: each has a name, given once.
  bool NingunoFalla() const { return distintos && partes.size() <= firstOf.size(); }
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
  const std::string_view* Texto(Clave k) const { return Texto(clave[static_cast<size_t>(k)]); }
};

class cCampos::Builder {
 public:
  Builder(cCampos& owner, bool traps);

  // One member or one test. A repeated key (457) while trapping shows the repeated-field
  // message and goes on with the next step; any other failure gets the three-way report.
  template <class Fn>
  bool Step(Fn&& step) {
    return trap_.Step(step);
  }
  template <class Fn>
  bool Test(Fn&& test) {
    return trap_.Test(test);
  }
  bool Left() const { return trap_.Left(); }

  // The last steps of both builders: add under F->ID, make F the result, write the field-map
  // row, register the key field's table. `dropPairs` drops the configuration pairs right after
  // the field was added.
  void Register(bool dropPairs);

  // The default-value resolution after ValorPred was read, one member per step.
  enum class Origen { Texto, Catalogo };
  void ResolverValorPred(Origen from);

  cCampos& c;
  cCampoPtr F;       // the field under construction
  cCampoPtr result;  // what the builder returns

 private:
  Trap trap_;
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
