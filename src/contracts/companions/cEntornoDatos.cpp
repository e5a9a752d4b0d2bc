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
