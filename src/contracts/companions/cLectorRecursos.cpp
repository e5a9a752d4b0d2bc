#include "lumapp/contracts/companions/cLectorRecursos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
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

// Closes a file descriptor when it goes.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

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
  auto unreadable = [&](const std::string& why) {
    Raise(err::PathFileAccess, "The resource \"" + std::string(Nombre) + "\" " + why);
  };

  // Opened once (without waiting on a FIFO), then what was opened is checked: a link swapped in
  // after any check of the name could not lead outside the base path.
  const Descriptor fd(::open((base / rel).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (fd.get() < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return {};
    unreadable("cannot be read: " + std::generic_category().message(errno));
  }
  // The kernel's name of the open file: absolute, every link resolved.
  const fs::path opened = fs::read_symlink("/proc/self/fd/" + std::to_string(fd.get()), ec);
  if (ec) unreadable("cannot be checked: " + ec.message());
  if (!Below(base, opened)) Refuse(Nombre, "its file lies outside the base path");
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) unreadable("cannot be read");
  if (!S_ISREG(st.st_mode)) unreadable("is not a file");

  // Read straight into the text, sized for the file as it is now (one read for the whole file
  // and one to see its end); a file that grows meanwhile is still read whole.
  std::string text(st.st_size > 0 ? static_cast<size_t>(st.st_size) + 1 : 16384, '\0');
  size_t have = 0;
  for (;;) {
    if (have == text.size()) text.resize(text.size() + text.size() / 2);
    const ssize_t n = ::read(fd.get(), text.data() + have, text.size() - have);
    if (n > 0) {
      have += static_cast<size_t>(n);
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      unreadable("cannot be read");
    }
  }
  text.resize(have);
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  return text;
}

}  // namespace lum
