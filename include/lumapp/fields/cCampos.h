#pragma once
// cCampos: the fields of one form section, keyed by their ID (letter case ignored), with the
// field map rsg (one row per field that is saved to a table) and the parameter tables Tbls (one
// entry per table that has a key field). It also builds fields: AddCampo from a row of the
// campos catalogue table, AddCampoRes from a names line and a values line of configuration text.
//
// The builders end by adding the field under its ID, making it the result, writing its field-map
// row (when it has a table and a column) and registering its table (when it is a key field).
// AddCampo always traps failures; AddCampoRes only outside debug mode. A repeated key shows
// "El Campo << ID >> Esta repetido" and goes on; any other failure is the three-way report
// (Abort leaves, Retry repeats the member, Ignore loses only that member).
#include <cstdint>
#include <memory>
#include <string>

#include "lumapp/base/Collection.h"
#include "lumapp/base/Object.h"
#include "lumapp/base/Variant.h"
#include "lumapp/contracts/Recordset.h"
#include "lumapp/fields/TablasPrmt.h"
#include "lumapp/fields/cCampo.h"

namespace lum {

class LumRutinas;

class LUM_API cCampos : public Object {
 public:
  cCampos();
  ~cCampos() override;

  // The field map: IndexC, Tabla(30), NomCampo(30), Campo(30), Tipo(30), Origen(20),
  // Separador(1). Replaceable by the host.
  RecordsetPtr rsg;
  // The parameter tables. Replaceable by the host.
  TablasPrmtPtr Tbls;

  int32_t Count() const { return campos_.Count(); }

  // Enumeration in insertion order.
  auto begin() const { return campos_.begin(); }
  auto end() const { return campos_.end(); }

  // By 1-based position or by key; nullptr when there is none (never fails).
  cCampoPtr Item(const Variant& vntIndexKey) const;
  cCampoPtr Item(int32_t position) const { return Item(Variant(position)); }
  cCampoPtr Item(const std::string& key) const { return Item(Variant(key)); }
  cCampoPtr Item(const char* key) const { return Item(Variant(key)); }

  // The field list itself: changes made through it are changes to the collection.
  Collection<cCampoPtr>& Items() { return campos_; }

  // Removes by position or key; every failure is ignored.
  void Renove(const Variant& ID);
  // Empties the field list; the field map, the parameter tables and the load counters stay.
  void RenoveAll(const Variant& ID = Missing);
  // Adds under Key; a key already present fails with 457 to the caller.
  void Add(const cCampoPtr& ID, const std::string& Key);

  // Builds a field from the current row of a recordset over the campos table.
  cCampoPtr AddCampo(Recordset& RsCmp);
  cCampoPtr AddCampo(const RecordsetPtr& RsCmp);
  // Builds a field from a values line and a names line cut at "¬"; none for an empty values line.
  cCampoPtr AddCampoRes(const std::string& StrCmp, const std::string& StrCfg);

  // The configuration pair Key while AddCampoRes runs, when present and not empty; else ValorDef.
  Variant ValorItem(const std::string& Key, const Variant& ValorDef = Missing) const;

  // Looks up the key IdForm + "-" + Nombre; Cmp receives the field when found.
  bool ExisteCmp(const std::string& Nombre, cCampoPtr& Cmp) const;
  bool ExisteCmp(const std::string& Nombre) const;

  void IdForm(const std::string& value);

  static constexpr size_t kColumnasCampos = 28;  // columns of the campos table AddCampo reads

 private:
  class Builder;
  struct Impl;  // what the builders keep between calls (their caches and counters)
  LumRutinas& Rutinas();
  Field& Columna(size_t k);  // column k of IndexC, Tabla, NomCampo, Campo, Tipo, Origen

  Collection<cCampoPtr> campos_;
  std::unique_ptr<Impl> impl_;
};

using cCamposPtr = std::shared_ptr<cCampos>;

}  // namespace lum
