#pragma once
// VistaDef: one view definition of a form, filled and read by the host. Only VistasDef::Add
// creates views.
#include <memory>
#include <string>

#include "lumapp/base/Object.h"

namespace lum {

class cParametros;

class LUM_API VistaDef : public Object {
 public:
  std::string Key;
  std::string StrParametros;
  std::shared_ptr<cParametros> Parametros;
  std::string SqlBrt;
  std::string SQL;

 private:
  friend class VistasDef;
  VistaDef() = default;
};

using VistaDefPtr = std::shared_ptr<VistaDef>;

}  // namespace lum
