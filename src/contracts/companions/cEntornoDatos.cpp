#include "lumapp/contracts/companions/cEntornoDatos.h"

namespace lum {

std::shared_ptr<cEntornoDatos> cEntornoDatos::Conectar(std::string_view Url) {
  return std::make_shared<cEntornoDatos>(Connection::Open(Url));
}

const ConnectionPtr& cEntornoDatos::Abierta() const {
  if (!conexion_) Raise(err::NoSourceOrConnection, "The data environment has no connection");
  if (!conexion_->IsOpen()) Raise(err::ObjectClosed, "The data environment's connection is closed");
  return conexion_;
}

bool cEntornoDatos::Ejecutar(std::string_view Sentencia, int32_t Opciones,
                             std::string_view Parametros) {
  if (Opciones != 0) Raise(err::BadArguments, "Statement options other than 0 are not supported");
  if (!Parametros.empty())
    Raise(err::BadArguments, "Statement parameters are not supported; write values as literals");
  const ConnectionPtr& cn = Abierta();
  filasAfectadas_ = 0;
  try {
    filasAfectadas_ = cn->Execute(Sentencia);
  } catch (const Failure& f) {
    ultimoError_.Set(f);
    return false;
  }
  ultimoError_.Clear();
  return true;
}

int64_t cEntornoDatos::EjecutarTransaccion(const Collection<std::string>& Sentencias,
                                           bool ExigirCambios) {
  const ConnectionPtr& cn = Abierta();
  int64_t filas = 0;
  EnTransaccion([&] {
    int32_t n = 0;
    for (const std::string& s : Sentencias) {
      ++n;
      const int64_t cambiadas = cn->Execute(s);
      if (ExigirCambios && cambiadas == 0) {
        Raise(err::ConcurrencyViolation,
              "Row cannot be located for updating. Some values may have been changed since it "
              "was last read (statement " +
                  std::to_string(n) + " changed no row; nothing was saved)");
      }
      filas += cambiadas;
    }
  });
  return filas;
}

void cEntornoDatos::EnTransaccion(const std::function<void()>& trabajo) {
  const ConnectionPtr& cn = Abierta();
  cn->Execute("START TRANSACTION");
  try {
    trabajo();
    cn->Execute("COMMIT");
  } catch (...) {
    // The first failure is the one the caller needs; a failing rollback (the database may have
    // ended the transaction itself) must not hide it.
    try {
      cn->Execute("ROLLBACK");
    } catch (const Failure&) {
    }
    throw;
  }
}

RecordsetPtr cEntornoDatos::Abrir(std::string_view Sentencia, int TipoCursor, int TipoBloqueo,
                                  bool Asincrono, bool LadoCliente) {
  (void)LadoCliente;  // every recordset is client-side
  if (Asincrono) Raise(err::BadArguments, "Asynchronous opening is not supported");
  const ConnectionPtr& cn = Abierta();
  auto rs = std::make_shared<Recordset>();
  rs->Open(Sentencia, cn, TipoCursor, TipoBloqueo);
  return rs;
}

}  // namespace lum
