// The configuration-text loader (cFormulario::CargarConfRES) on any text, read from a file below
// the application path as a host's would be. Loading never crashes or loops; a damaged text ends
// in the loader's reports (answered Ignore), and what it loads is consistent: the subtotal flag
// matches the subtotal rows, no section holds more fields than its text has values lines, and an
// empty text is refused.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "fuzz_support.h"
#include "lumapp/base/Text.h"
#include "lumapp/forms/cFormulario.h"

using namespace lum;

namespace {

const std::string& Folder() {
  static const std::string dir = [] {
    char tmpl[] = "/tmp/lum-form-config-fuzz.XXXXXX";
    const char* d = mkdtemp(tmpl);
    if (!d) std::abort();
    return std::string(d);
  }();
  return dir;
}

size_t CountOf(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Setup();
  const std::string text(fuzz::Input(data, size));
  {
    std::ofstream out(Folder() + "/F.cfg", std::ios::binary | std::ios::trunc);
    out << text;
  }
  Session().AppPath = Folder();
  auto f = std::make_shared<cFormulario>();
  const bool loaded = f->CargarConf("F", "F.cfg");
  if (f->Origen != OrigenCfg::CfgRES) fuzz::Finding("Origen is not CfgRES");
  if (!loaded) return 0;
  // A text the loader refuses as empty never reports it loaded (a byte-order mark is dropped).
  std::string_view body = text;
  if (body.substr(0, 3) == "\xEF\xBB\xBF") body.remove_prefix(3);
  if (Trim(body).empty()) fuzz::Finding("an empty text loaded");
  if (f->TieneST != (f->ClnRsST && f->ClnRsST->RecordCount() > 0))
    fuzz::Finding("TieneST disagrees with the subtotal rows");
  const size_t lines = CountOf(text, "=");  // every values line is a key line
  for (const cSeccionPtr& s : {f->SeccionM(), f->SeccionD(), f->SeccionIT()}) {
    if (static_cast<size_t>(s->Campos()->Count()) > lines)
      fuzz::Finding("a section holds more fields than the text has lines");
  }
  return 0;
}
