// The form request on the 200-field benchmark form (form_catalogue.h):
//   the first AddForm of a fresh application object (permission check, events, load, registry,
//   opening with the form's FECHA keyword) against CargarConfBD alone, its floor: the request
//   should add at most 10% to the load;
//   a repeated request of the registered form, which must not load again: at most 1% of a first
//   request.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "form_catalogue.h"
#include "lumapp/forms/cFormulario.h"
#include "lumapp/session/cAplicacion.h"
#include "lumapp/state/SessionState.h"

namespace {

using namespace bench_catalogue;

bool Whole(benchmark::State& state, const lum::cFormularioPtr& f) {
  if (!f || f->Campos(1)->Count() != kMaster || f->Campos(2)->Count() != kDetail ||
      f->FiltroWhere.rfind(" WHERE Fecha = '", 0) != 0) {
    state.SkipWithError("the request did not return the whole, opened form");
    return false;
  }
  return true;
}

lum::cFormularioPtr Request(lum::cAplicacion& app) {
  std::string item = "-1", prg, code = "BM";
  return app.AddForm(item, prg, code);
}

// A fresh application object on the benchmark session (creating one resets CN).
std::unique_ptr<lum::cAplicacion> NewApp() {
  UseCatalogueSession();
  auto env = lum::Session().EntornoDatos;
  auto app = std::make_unique<lum::cAplicacion>();
  app->EntornoDatos(env);
  return app;
}

void BM_CargarConfBDAlone(benchmark::State& state) {
  UseCatalogueSession();
  for (auto _ : state) {
    auto f = std::make_shared<lum::cFormulario>();
    f->CN = lum::Session().CN;
    f->CodForm = "BM";
    if (!f->CargarConfBD() || f->Campos(1)->Count() != kMaster) {
      state.SkipWithError("the form did not load");
      break;
    }
  }
}
BENCHMARK(BM_CargarConfBDAlone)->Unit(benchmark::kMicrosecond);

void BM_FirstAddForm(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto app = NewApp();
    state.ResumeTiming();
    if (!Whole(state, Request(*app))) break;
    state.PauseTiming();
    app.reset();  // the registry goes with the object
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstAddForm)->Unit(benchmark::kMicrosecond);

void BM_RepeatedAddForm(benchmark::State& state) {
  auto app = NewApp();
  const lum::cFormularioPtr first = Request(*app);
  if (!Whole(state, first)) return;
  for (auto _ : state) {
    lum::cFormularioPtr again = Request(*app);
    if (again != first || !Whole(state, again)) {
      state.SkipWithError("a repeated request did not return the registered form");
      break;
    }
  }
}
BENCHMARK(BM_RepeatedAddForm)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
