// Reading configuration text: cutting the six sections of a form's text and loading them into
// section objects, and looking keys up, for a form of many fields.
#include <benchmark/benchmark.h>

#include <string>

#include "lumapp/contracts/companions/cConfigSeccion.h"
#include "lumapp/contracts/companions/cSeccionesTexto.h"

namespace {

std::string FormText(int fields) {
  std::string t = "; generated\n[GENERAL]\nFormPrg=FACT\nFiltro=FECHA|MESACT\n";
  for (const char* s : {"SECCION1", "SECCION2", "ITEMS"}) {
    t += std::string("[") + s + "]\nTitulo=Seccion\nDefCmp=Nombre¬Titulo¬Ancho¬Tipo¬Formato\n";
    for (int i = 0; i < fields; ++i)
      t += "Cmp" + std::to_string(i) + "=CAMPO" + std::to_string(i) + "¬Campo número " +
           std::to_string(i) + "¬1200¬TEXTO¬#,##0.00\n";
  }
  t += "[SUBTOTALES]\nQueryST=SELECT 1\nST0=1¬3¬Total\n[SQLDEF]\nLista=SELECT * FROM t\n";
  return t;
}

void BM_CutAndLoadSections(benchmark::State& state) {
  const std::string text = FormText(static_cast<int>(state.range(0)));
  lum::cSeccionesTexto cutter;
  for (auto _ : state) {
    int entries = 0;
    for (const char* s : {"GENERAL", "SECCION1", "SECCION2", "ITEMS", "SUBTOTALES", "SQLDEF"}) {
      lum::cConfigSeccion c;
      c.Cargar(cutter.Seccion(text, s, ""));
      entries += c.Count();
    }
    benchmark::DoNotOptimize(entries);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_CutAndLoadSections)->Arg(20)->Arg(200);

void BM_LookUpFieldKeys(benchmark::State& state) {
  const int fields = static_cast<int>(state.range(0));
  lum::cSeccionesTexto cutter;
  lum::cConfigSeccion c;
  c.Cargar(cutter.Seccion(FormText(fields), "SECCION1", ""));
  for (auto _ : state) {
    // The field loop of a form: Cmp0, Cmp1, ... up to the first missing key.
    int n = 0;
    while (!c.Valor("Cmp" + std::to_string(n), lum::Variant("")).Text().empty()) ++n;
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations() * (fields + 1));
}
BENCHMARK(BM_LookUpFieldKeys)->Arg(20)->Arg(200);

}  // namespace

BENCHMARK_MAIN();
