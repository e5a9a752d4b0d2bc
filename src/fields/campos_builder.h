#pragma once
// What the two field builders of cCampos share: the trap that runs each member as one step, the
// registration of the built field, the alignment rule and the default-value resolution.
#include <functional>
#include <string>

#include "lumapp/fields/cCampos.h"
#include "lumapp/routines/LumTipos.h"
#include "lumapp/routines/Trap.h"

namespace lum {

class cCampos::Builder {
 public:
  Builder(cCampos& owner, bool traps);

  // One member or one test. A repeated key (457) while trapping shows the repeated-field
  // message and goes on with the next step; any other failure gets the three-way report.
  // The trap takes a std::function; wrapping the step by reference keeps it within the
  // function's small buffer, so a step costs no allocation.
  template <class Fn>
  bool Step(Fn&& step) {
    return StepFn([&step] { step(); });
  }
  template <class Fn>
  bool Test(Fn&& test) {
    return TestFn([&test] { return static_cast<bool>(test()); });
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
  bool StepFn(const std::function<void()>& step);
  bool TestFn(const std::function<bool()>& test);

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
