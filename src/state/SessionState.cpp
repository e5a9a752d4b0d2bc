/*
 * Hands each thread its own session and builds that session's three helper objects when they are
 * first asked for.
 */
#include "lumapp/state/SessionState.h"

#include "lumapp/contracts/companions/cGlobales.h"
#include "lumapp/contracts/companions/cLectorRecursos.h"
#include "lumapp/contracts/companions/cSeccionesTexto.h"

namespace lum {

SessionState::SessionState() = default;
SessionState::~SessionState() = default;

cGlobales& SessionState::Globales() {
  if (!globales_) globales_ = std::make_unique<cGlobales>();
  return *globales_;
}

cLectorRecursos& SessionState::LectorRecursos() {
  if (!lector_) lector_ = std::make_unique<cLectorRecursos>();
  return *lector_;
}

cSeccionesTexto& SessionState::SeccionesTexto() {
  if (!secciones_) secciones_ = std::make_unique<cSeccionesTexto>();
  return *secciones_;
}

SessionState& Session() {
  // Constructed on the thread's first call and destroyed when the thread ends, so no reference may
  // outlive it.
  thread_local SessionState state;
  return state;
}

}  // namespace lum
