#include "config_check.h"

#include <algorithm>
#include <map>
#include <set>

#include "lumapp/base/Convert.h"
#include "lumapp/base/Failure.h"
#include "lumapp/base/Text.h"
#include "lumapp/base/TypeWords.h"
#include "lumapp/base/Variant.h"
#include "lumapp/contracts/companions/cConfigSeccion.h"
#include "lumapp/contracts/companions/cSeccionesTexto.h"
#include "lumapp/routines/LumRutinas.h"

namespace lumform {

namespace {

using Words = std::vector<std::string_view>;

const Words kSections = {"GENERAL", "SECCION1", "SECCION2", "ITEMS", "SUBTOTALES", "SQLDEF"};
const Words kGeneralKeys = {"FormPrg", "QueryST",       "Parametros",
                            "Filtro",  "IdComplemento", "ContextoAyuda"};
const Words kSectionKeys = {
    "IdForm",      "Titulo",        "ObjetoSQL",     "Tipo_Obj_SQL", "ModoRefresh",
    "SepPar",      "SQL",           "Tabla",         "Llave",        "Llave1",
    "Llave2",      "PrimerEnfoque", "TieneDetalles", "NomDet",       "NomCampoPri",
    "NomCampoSec", "MostrarHasta",  "VerFormPred",   "VistaLst",     "VistaVal",
    "VistaEst",    "VistaAux",      "ControlPV",     "ControlCxC",   "ControlExis",
    "PermitirCN",  "Parametros",    "ContextoAyuda", "DefCmp",       "InterfaceItems"};
const Words kItemsKeys = {"VistaLst",   "VistaVal",   "VistaEst",    "VistaAux",
                          "ControlPV",  "ControlCxC", "ControlExis", "PermitirCN",
                          "Parametros", "IndexST",    "DefCmp"};
const Words kSubtotalKeys = {"QueryST"};
const Words kFieldKeys = {
    "NOMCAMPO",        "INDEXC",       "TITULO",        "MENSAJEBE",    "POSICION",
    "ANCHOTIT",        "ANCHOCMP",     "ANCHODES",      "ALTO",         "ALIN",
    "ESTILO",          "TIPO",         "FORMATO",       "VALORPRED",    "LARGOMIN",
    "FORMULA",         "TABLA",        "CAMPO",         "ORIGEN",       "FORMORIGEN",
    "FORMAGENERAR",    "B_TIPOORIGEN", "B_SQL",         "B_IDCAMPODEP", "B_IDCAMPODEV",
    "B_ANCHOCOLUMNAS", "B_CANTCAMPOS", "B_FORZARLISTA", "ACCIONENTER"};
// The type words, in the order of the library's table.
Words AllTypeWords() {
  Words out;
  for (const lum::TypeWord& w : lum::kTypeWords) out.push_back(w.word);
  return out;
}
const Words kTypeWords = AllTypeWords();

// The lines as the readers count them: cut at "\n", a "\r" before it dropped, a byte-order mark
// at the start dropped.
std::vector<std::string_view> Lines(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<std::string_view> out;
  size_t start = 0;
  while (start < text.size()) {
    const size_t nl = text.find('\n', start);
    std::string_view line =
        text.substr(start, (nl == std::string_view::npos ? text.size() : nl) - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.push_back(line);
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return out;
}

bool Blank(std::string_view line) {
  const std::string_view t = lum::Trim(line);
  return t.empty() || t.front() == ';' || t.front() == '#';
}

bool HeaderName(std::string_view line, std::string_view& name) {
  const std::string_view t = lum::Trim(line);
  if (t.size() < 2 || t.front() != '[' || t.back() != ']') return false;
  name = lum::Trim(t.substr(1, t.size() - 2));
  return true;
}

// Whether `folded` is one of `words` without regard to letter case; each list is folded once.
bool Listed(const Words& words, const std::string& folded) {
  static std::map<const Words*, std::set<std::string>> cache;
  auto [at, added] = cache.try_emplace(&words);
  if (added)
    for (std::string_view w : words) at->second.insert(lum::FoldCase(w));
  return at->second.count(folded) != 0;
}

// A numbered key ("Cmp12", "ST0") as the loader asks for it: the prefix and a decimal number
// without leading zeros.
bool Numbered(std::string_view folded, std::string_view prefix, int32_t& n) {
  if (folded.size() <= prefix.size() || folded.substr(0, prefix.size()) != prefix) return false;
  const std::string_view digits = folded.substr(prefix.size());
  if (digits.size() > 9 || (digits.size() > 1 && digits.front() == '0')) return false;
  n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  return true;
}

size_t Distance(std::string_view a, std::string_view b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = up;
    }
  }
  return row[b.size()];
}

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

std::string ByHand(const std::string& suggestion, const std::string& otherwise) {
  return suggestion.empty() ? "none (" + otherwise + " by hand)"
                            : "none (did you mean " + suggestion + "? correct it by hand)";
}

// One section of the text as the loader reads it.
struct Section {
  std::string name;
  int32_t header = 0;  // line of its header; 0 when the text has no such section
  int32_t first = 0;   // line of the first line of its body
  lum::cConfigSeccion keys;
  std::map<std::string, int32_t> lineOf;  // folded key -> line of the value the reader kept

  std::string Value(std::string_view key) const {
    return lum::ToText(keys.Valor(key, lum::Variant(std::string())));
  }
  int32_t Line(std::string_view key) const {
    const auto at = lineOf.find(lum::FoldCase(key));
    return at == lineOf.end() ? header : at->second;
  }
};

class Checker {
 public:
  explicit Checker(std::string_view text) : text_(text), lines_(Lines(text)) {}

  std::vector<TextFinding> Run() {
    Outside();
    for (std::string_view name : kSections) Read(std::string(name));
    for (Section& s : sections_) Keys(s);
    const Section& s1 = sections_[1];
    const Section& s2 = sections_[2];
    const Section& items = sections_[3];
    // SECCION2 is read only after TieneDetalles=True in SECCION1 (a broken link is reported by
    // the loader itself); ITEMS only after a SECCION2 with fields and an InterfaceItems.
    bool detail = false, known = true;
    try {
      detail = lum::ToBoolean(s1.keys.Valor("TieneDetalles", lum::Variant(false)));
    } catch (const lum::Failure&) {
      known = false;  // the loader reports the value itself
    }
    if (s2.header && s2.keys.Count() > 0 && known && !detail)
      Add(s2.header, s2.name, "", "skipped-line",
          "section [SECCION2] is not read: [SECCION1] does not say TieneDetalles=True",
          "none (write TieneDetalles=True in [SECCION1], or remove [SECCION2], by hand)");
    if (items.header && items.keys.Count() > 0 && known) {
      std::string why;
      if (!detail)
        why = "[SECCION2] is not read";
      else if (lum::Trim(s2.Value("DefCmp")).empty())
        why = "[SECCION2] has no DefCmp";
      else if (lum::Trim(s2.Value("InterfaceItems")).empty())
        why = "[SECCION2] has no InterfaceItems";
      if (!why.empty())
        Add(items.header, items.name, "", "skipped-line", "section [ITEMS] is not read: " + why,
            "none (give [SECCION2] its fields and InterfaceItems, or remove [ITEMS], by hand)");
    }
    for (size_t i : {size_t{1}, size_t{2}, size_t{3}}) Fields(sections_[i]);
    Numbers(sections_[4], "ST", "subtotal lines", false);
    std::stable_sort(out_.begin(), out_.end(),
                     [](const TextFinding& a, const TextFinding& b) { return a.line < b.line; });
    return std::move(out_);
  }

 private:
  void Add(int32_t line, const std::string& section, const std::string& field,
           const std::string& kind, const std::string& detail, const std::string& repair) {
    out_.push_back({line, section, field, kind, detail, repair});
  }

  // Lines before the first section and sections the loader does not know are never read.
  void Outside() {
    bool any = false;
    int32_t before = 0, firstBefore = 0;
    for (size_t i = 0; i < lines_.size(); ++i) {
      const int32_t number = static_cast<int32_t>(i + 1);
      std::string_view name;
      if (HeaderName(lines_[i], name)) {
        any = true;
        if (name.empty()) continue;  // the section cutter lists it
        if (lum::IsValidUtf8(name) && Listed(kSections, lum::FoldCase(name))) continue;
        const std::string near = lum::IsValidUtf8(name) ? Nearest(name, kSections) : std::string();
        Add(number, "", "", "skipped-line",
            "section [" + std::string(name) +
                "] is not one the loader reads (GENERAL, SECCION1, SECCION2, ITEMS, SUBTOTALES, "
                "SQLDEF): none of its lines is read",
            near.empty() ? "none (move its lines into a section the loader reads by hand)"
                         : "none (did you mean [" + near + "]? correct it by hand)");
        continue;
      }
      if (!any && !Blank(lines_[i]) && before++ == 0) firstBefore = number;
    }
    if (before)
      Add(firstBefore, "", "", "skipped-line",
          std::to_string(before) + " line(s) before the first section header are never read",
          "none (put them below their section's header by hand)");
  }

  void Read(const std::string& name) {
    Section& s = sections_.emplace_back();
    s.name = name;
    const std::string body = cutter_.Seccion(text_, name, "");
    for (const lum::LineaOmitida& o : cutter_.Omitidas()) {
      if (!headersReported_.insert(o.Linea).second) continue;
      Add(o.Linea, "", "", "skipped-line", o.Motivo, "none (correct or remove the line by hand)");
    }
    if (cutter_.PrimeraLinea() == 0) return;
    s.first = cutter_.PrimeraLinea();
    s.header = s.first - 1;
    s.keys.Cargar(body);
    for (const lum::LineaOmitida& o : s.keys.Omitidas())
      Add(s.first + o.Linea - 1, name, "", "skipped-line", o.Motivo,
          "none (correct or remove the line by hand)");
    // Where each kept key stands: the first usable line of that key, as the reader keeps it.
    const std::vector<std::string_view> lines = Lines(body);
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::string_view line = lines[i];
      const std::string_view t = lum::Trim(line);
      if (Blank(line) || !lum::IsValidUtf8(line) || (t.front() == '[' && t.back() == ']')) continue;
      const size_t eq = line.find('=');
      if (eq == std::string_view::npos) continue;
      const std::string_view key = lum::Trim(line.substr(0, eq));
      if (key.empty()) continue;
      s.lineOf.emplace(lum::FoldCase(key), s.first + static_cast<int32_t>(i));
    }
  }

  void Keys(const Section& s) {
    if (!s.header || s.name == "SQLDEF") return;
    for (const std::string& key : s.keys.Claves()) {
      const std::string folded = lum::FoldCase(key);
      int32_t n = 0;
      const Words* known = nullptr;
      bool numbered = false;
      if (s.name == "GENERAL") {
        known = &kGeneralKeys;
        if (folded == lum::FoldCase("QueryST")) {
          Add(s.Line(key), s.name, "", "unknown-key",
              "key " + key +
                  " in [GENERAL] has no effect: the subtotal query is read from "
                  "[SUBTOTALES]",
              "none (move the line to [SUBTOTALES] by hand)");
          continue;
        }
      } else if (s.name == "SUBTOTALES") {
        known = &kSubtotalKeys;
        numbered = Numbered(folded, "st", n);
      } else {
        known = s.name == "ITEMS" ? &kItemsKeys : &kSectionKeys;
        numbered = Numbered(folded, "cmp", n);
        if (s.name == "SECCION1" && folded == lum::FoldCase("InterfaceItems")) {
          Add(s.Line(key), s.name, "", "unknown-key",
              "key " + key + " is read in [SECCION2] only: here it has no effect",
              "none (move the line to [SECCION2] by hand)");
          continue;
        }
      }
      if (numbered || Listed(*known, folded)) continue;
      Add(s.Line(key), s.name, "", "unknown-key",
          "key " + key + " is not one the loader reads in [" + s.name + "]: its value is ignored",
          ByHand(Nearest(key, *known), "correct or remove the line"));
    }
  }

  // The numbered lines of a section (Cmp0, Cmp1, ... or ST0, ...), read up to the first missing
  // or empty one; the number of lines read. `needsNames`: read only with a DefCmp.
  int32_t Numbers(const Section& s, const std::string& prefix, const std::string& what,
                  bool needsNames) {
    if (!s.header) return 0;
    int32_t read = 0;
    while (!lum::Trim(s.Value(prefix + std::to_string(read))).empty()) ++read;
    const bool names = !needsNames || !lum::Trim(s.Value("DefCmp")).empty();
    const std::string stop = prefix + std::to_string(read);
    const std::string why = s.keys.Existe(stop) ? "which is empty" : "which is missing";
    for (const std::string& key : s.keys.Claves()) {
      int32_t n = 0;
      if (!Numbered(lum::FoldCase(key), lum::FoldCase(prefix), n)) continue;
      if (!names) {
        Add(s.Line(key), s.name, "", "skipped-line",
            key + " is not read: the section has no DefCmp, so it has no fields",
            "none (write the section's DefCmp line by hand)");
      } else if (n > read) {
        Add(s.Line(key), s.name, "", "skipped-line",
            key + " is not read: the " + what + " stop at " + stop + ", " + why,
            "none (number the lines from " + prefix + "0 without gaps by hand)");
      }
    }
    return names ? read : 0;
  }

  void Fields(const Section& s) {
    const bool names = s.name != "ITEMS";  // the items' lines are read even without DefCmp
    const int32_t read = Numbers(s, "Cmp", "field lines", names);
    const std::string defCmp = s.Value("DefCmp");
    if (lum::Trim(defCmp).empty()) return;
    const int32_t defLine = s.Line("DefCmp");
    const std::vector<std::string> list = lum::Split(defCmp, lum::kNot);
    std::map<std::string, size_t> position;  // folded name -> its first position
    for (size_t i = 0; i < list.size(); ++i) {
      const std::string_view name = lum::Trim(list[i]);
      if (name.empty()) {
        Add(defLine, s.name, "", "unknown-key",
            "DefCmp has an empty name at position " + std::to_string(i + 1) +
                ": the values there are ignored",
            "none (name the key or remove the empty place by hand)");
        continue;
      }
      const std::string folded = lum::FoldCase(name);
      position.emplace(folded, i);
      if (Listed(kFieldKeys, folded)) continue;
      Add(defLine, s.name, "", "unknown-key",
          "DefCmp name " + std::string(name) + " (position " + std::to_string(i + 1) +
              ") is not a field key the loader reads: its values are ignored",
          ByHand(Nearest(name, kFieldKeys), "correct the name"));
    }
    const auto at = [&](const char* key) {
      const auto p = position.find(lum::FoldCase(key));
      return p == position.end() ? std::string::npos : p->second;
    };
    const size_t pNombre = at("NOMCAMPO"), pTipo = at("TIPO"), pOrigen = at("ORIGEN"),
                 pTabla = at("TABLA");
    std::map<std::string, std::string> fields;  // upper-cased NOMCAMPO -> as written
    bool saved = false;
    for (int32_t n = 0; n < read; ++n) {
      const std::string key = "Cmp" + std::to_string(n);
      const std::vector<std::string> values = lum::Split(s.Value(key), lum::kNot);
      const auto value = [&](size_t p) {
        return p < values.size() ? std::string(lum::Trim(values[p])) : std::string();
      };
      const std::string nombre = value(pNombre), tipo = value(pTipo), origen = value(pOrigen),
                        tabla = value(pTabla);
      fields.emplace(lum::Upper(nombre), nombre);
      saved = saved || !tabla.empty();
      const int32_t line = s.Line(key);
      if (!tipo.empty() && !KnownTypeWord(tipo))
        Add(line, s.name, nombre, "unknown-type",
            key + ": TIPO " + tipo +
                " is no type word: the field loads as text (TextoSL) "
                "written into SQL without quotes",
            TypeWordRepair(tipo));
      const std::string o = lum::Upper(origen);
      if ((o == "LLAVE" || o == "LLAVECOMB") && tabla.empty())
        Add(line, s.name, nombre, "key-without-table",
            key + ": ORIGEN " + origen +
                " makes the field a key, but it has no TABLA: no table gets it as its key",
            "none (give the field its TABLA and CAMPO, or another ORIGEN, by hand)");
    }
    if (s.name == "ITEMS" || read == 0) return;
    std::string key = "Llave", llave = s.Value("Llave");
    if (llave.empty()) key = "Llave1", llave = s.Value("Llave1");
    if (llave.empty()) {
      if (saved)
        Add(s.header, s.name, "", "section-key",
            "the section saves to tables but has no key: Llave and Llave1 are missing or empty",
            "none (write Llave with the key field's NOMCAMPO by hand)");
      return;
    }
    if (fields.count(lum::Upper(llave))) return;
    std::vector<std::string_view> known;
    for (const auto& [upper, name] : fields) known.push_back(name);
    Add(s.Line(key), s.name, "", "section-key",
        key + " " + Quoted(llave) + " names no field of the section: it has no key field",
        ByHand(Nearest(llave, known), "correct " + key));
  }

  std::string_view text_;
  std::vector<std::string_view> lines_;
  lum::cSeccionesTexto cutter_;
  std::set<int32_t> headersReported_;
  std::vector<Section> sections_;
  std::vector<TextFinding> out_;
};

}  // namespace

bool KnownTypeWord(std::string_view word) {
  const std::string w(word);
  if (lum::LumRutinas().MyTipo(w) != lum::cTipoD::TextoSL) return true;
  // MyTipo gives TextoSL for the text words and for what it does not know: tell them apart.
  return lum::FindTypeWord(lum::Upper(lum::Trim(w))) != nullptr;
}

std::string TypeWordRepair(std::string_view word) {
  const std::string near = Nearest(word, kTypeWords);
  if (!near.empty()) return "none (did you mean " + near + "? correct it by hand)";
  std::string all;
  for (std::string_view w : kTypeWords) all += (all.empty() ? "" : ", ") + std::string(w);
  return "none (write one of " + all + " by hand)";
}

std::string Nearest(std::string_view word, const std::vector<std::string_view>& known) {
  if (word.size() > 64 || !lum::IsValidUtf8(word)) return "";
  const std::string w = lum::FoldCase(lum::Trim(word));
  const size_t limit = w.size() <= 3 ? 1 : 2;
  std::string best;
  size_t bestDistance = limit + 1;
  for (std::string_view k : known) {
    if (k.size() > 64 || !lum::IsValidUtf8(k)) continue;
    const size_t d = Distance(w, lum::FoldCase(k));
    if (d < bestDistance) bestDistance = d, best = std::string(k);
  }
  return best;
}

std::vector<TextFinding> CheckConfigText(std::string_view text) { return Checker(text).Run(); }

}  // namespace lumform
