#include "lumapp/contracts/companions/cLectorRecursos.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include "lumapp/base/Failure.h"

namespace lum {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Refuse(std::string_view nombre, const char* why) {
  Raise(err::InvalidArgument,
        "The resource name \"" + std::string(nombre) + "\" is refused: " + why);
}

// True when `p` is `base` or lies below it (both absolute and normalised).
bool Below(const fs::path& base, const fs::path& p) {
  const fs::path r = p.lexically_relative(base);
  return !r.empty() && *r.begin() != "..";
}

}  // namespace

std::string cLectorRecursos::Texto(std::string_view Nombre) const {
  if (Nombre.empty()) return {};
  if (Nombre.find('\0') != std::string_view::npos) Refuse("(with NUL)", "it holds a NUL character");

  // Both separators are accepted, so names written on either system read the same file.
  std::string relative(Nombre);
  for (char& c : relative)
    if (c == '\\') c = '/';
  const bool drive =
      relative.size() >= 2 && relative[1] == ':' &&
      ((relative[0] >= 'A' && relative[0] <= 'Z') || (relative[0] >= 'a' && relative[0] <= 'z'));
  if (relative.front() == '/' || drive) Refuse(Nombre, "it is an absolute path");
  const fs::path rel(relative);
  for (const auto& part : rel)
    if (part == "..") Refuse(Nombre, "it reaches outside the base path with \"..\"");

  std::error_code ec;
  const fs::path base = fs::weakly_canonical(fs::absolute(RutaBase.empty() ? "." : RutaBase), ec);
  if (ec) Raise(err::PathFileAccess, "The base path \"" + RutaBase + "\" cannot be resolved");
  // Resolves links too: a link below the base path that points elsewhere is refused.
  const fs::path file = fs::weakly_canonical(base / rel, ec);
  if (ec)
    Raise(err::PathFileAccess,
          "The resource \"" + std::string(Nombre) + "\" cannot be resolved: " + ec.message());
  if (!Below(base, file)) Refuse(Nombre, "its file lies outside the base path");

  const auto status = fs::status(file, ec);
  if (ec || status.type() == fs::file_type::not_found) return {};
  if (status.type() != fs::file_type::regular)
    Raise(err::PathFileAccess, "The resource \"" + std::string(Nombre) + "\" is not a file");

  std::ifstream in(file, std::ios::binary);
  if (!in)
    Raise(err::PathFileAccess, "The resource \"" + std::string(Nombre) + "\" cannot be read");
  std::ostringstream content;
  content << in.rdbuf();
  if (in.bad())
    Raise(err::PathFileAccess, "The resource \"" + std::string(Nombre) + "\" cannot be read");
  std::string text = std::move(content).str();
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  return text;
}

}  // namespace lum
