#pragma once
// cParametro: one named, typed parameter of a cParametros set.
#include <memory>
#include <string>

#include "lumapp/base/Object.h"
#include "lumapp/base/Variant.h"

namespace lum {

class LUM_API cParametro : public Object {
 public:
  cParametro(std::string nombre, std::string tipo, std::string descripcion,
             Variant valorPredeterminado, std::string tabla, Variant valor, bool tieneValor,
             std::string palabraClave, std::string formato)
      : Nombre(std::move(nombre)),
        Tipo(std::move(tipo)),
        Descripcion(std::move(descripcion)),
        ValorPredeterminado(std::move(valorPredeterminado)),
        Tabla(std::move(tabla)),
        Valor(std::move(valor)),
        TieneValor(tieneValor),
        Formato(std::move(formato)),
        palabraClave_(std::move(palabraClave)) {}

  std::string Nombre;
  std::string Tipo;  // a type word: "TEXTO", "Fecha", ...
  std::string Descripcion;
  Variant ValorPredeterminado;
  std::string Tabla;  // the table the value comes from, if any
  Variant Valor;
  bool TieneValor = false;
  std::string Formato;
  // An object the host binds to the parameter (an entry control, say); none by default.
  ObjectPtr Objeto;

  // The keyword the parameter was added with; fixed at creation.
  const std::string& PalabraClave() const { return palabraClave_; }

 private:
  std::string palabraClave_;
};

using cParametroPtr = std::shared_ptr<cParametro>;

}  // namespace lum
