#pragma once
// The public enumerations and records of the library, carried by the empty class LumTipos.
#include <cstdint>
#include <string>

#include "lumapp/base/Object.h"
#include "lumapp/base/Variant.h"

namespace lum {

enum class cTipoD : int32_t {
  TextoSL = 0,
  TextoML = 1,
  Numero = 2,
  Fecha = 3,
  Hora = 4,
  FechaHora = 5,
  Logico = 6
};

enum class ModOpen : int32_t {
  AperturaNormal = 0,
  AperturaADD = 1,
  AperturaEditar = 2,
  AperturaBuscar = 3,
  AperturaMoveFist = 4,
  AperturaMoveLast = 5
};

enum class OrigenCfg : int32_t { CfgRES = 0, CfgBD = 1 };

enum class OperacionST : int32_t { SUMA = 1, Cuenta = 2, PROMEDIO = 3 };

enum class cVista : int32_t { VistaForm = 0, VistaHoja = 1 };

enum class AlinType : int32_t { Izq = 0, Der = 1, Cen = 2 };

enum class cAlineacion : int32_t {
  flexAlignLeftTop = 0,
  flexAlignLeftCenter = 1,
  flexAlignLeftBottom = 2,
  flexAlignCenterTop = 3,
  flexAlignCenterCenter = 4,
  flexAlignCenterBottom = 5,
  flexAlignRightTop = 6,
  flexAlignRightCenter = 7,
  flexAlignRightBottom = 8,
  flexAlignGeneral = 9
};

// Declared for hosts; no operation of the library uses them.
struct fParam {
  uint8_t Index = 0;
  std::string Variable;
  Variant Valor;
  std::string Tipo;
  std::string Formato;
};

struct OpcTbl {
  std::string Nombre;
  bool EsNuevo = false;
  bool Editado = false;
};

// Empty on purpose: it only carries the enumerations and records above.
class LUM_API LumTipos : public Object {};

}  // namespace lum
