// cLectorRecursos: texts read by name below the base path; names that would leave it refused.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "lumapp/base/Failure.h"
#include "lumapp/contracts/companions/cLectorRecursos.h"

namespace lum {
namespace {

namespace fs = std::filesystem;

class LectorRecursos : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() /
           ("lum_lector_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root / "app" / "forms");
    Write(root / "app" / "FACTURA.cfg", "[GENERAL]\nFormPrg=FACT\n");
    Write(root / "app" / "forms" / "items.cfg", "\xEF\xBB\xBF[ITEMS]\nVistaLst=v\n");
    Write(root / "app" / "vacio.cfg", "");
    Write(root / "secreto.txt", "outside");
    lector.RutaBase = (root / "app").string();
  }
  void TearDown() override { fs::remove_all(root); }

  static void Write(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
  }

  fs::path root;
  cLectorRecursos lector;
};

// A file is read whole and nothing more, whatever its size against the reads that fill the text
// (holding NUL bytes too, and with a byte-order mark that is taken off).
TEST_F(LectorRecursos, ReadsEveryByteOfFilesOfAnySize) {
  for (const size_t size : {size_t{1}, size_t{2}, size_t{3}, size_t{4095}, size_t{16383},
                            size_t{16384}, size_t{16385}, size_t{24577}, size_t{200003}}) {
    for (const bool bom : {false, true}) {
      SCOPED_TRACE(testing::Message() << size << (bom ? " with a byte-order mark" : ""));
      std::string text;
      for (size_t i = 0; text.size() < size; ++i)
        text += static_cast<char>(i % 7 == 3 ? '\0' : 'a' + static_cast<char>(i % 26));
      Write(root / "app" / "grande.cfg", (bom ? "\xEF\xBB\xBF" : "") + text);
      EXPECT_EQ(lector.Texto("grande.cfg"), text);
    }
  }
}

TEST_F(LectorRecursos, ReadsFilesBelowTheBasePath) {
  struct Case {
    const char* name;
    const char* text;
  } cases[] = {
      {"FACTURA.cfg", "[GENERAL]\nFormPrg=FACT\n"},
      {"forms/items.cfg", "[ITEMS]\nVistaLst=v\n"},  // byte-order mark removed
      {"forms\\items.cfg", "[ITEMS]\nVistaLst=v\n"},
      {"./forms/./items.cfg", "[ITEMS]\nVistaLst=v\n"},
      {"vacio.cfg", ""},
      {"no_existe.cfg", ""},
      {"forms/no_existe.cfg", ""},
      {"", ""},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(lector.Texto(k.name), k.text);
  }
}

TEST_F(LectorRecursos, EmptyBasePathIsTheCurrentFolder) {
  const fs::path before = fs::current_path();
  fs::current_path(root / "app");
  lector.RutaBase.clear();
  const std::string text = lector.Texto("FACTURA.cfg");
  fs::current_path(before);
  EXPECT_EQ(text, "[GENERAL]\nFormPrg=FACT\n");
}

TEST_F(LectorRecursos, NamesOutsideTheBasePathAreRefused) {
  fs::create_symlink(root / "secreto.txt", root / "app" / "enlace.cfg");
  fs::create_directory_symlink(root, root / "app" / "arriba");
  struct Case {
    std::string name;
    const char* why;
  } cases[] = {
      {"../secreto.txt", "it reaches outside the base path with \"..\""},
      {"forms/../../secreto.txt", "it reaches outside the base path with \"..\""},
      {"forms/../FACTURA.cfg", "it reaches outside the base path with \"..\""},
      {"..\\secreto.txt", "it reaches outside the base path with \"..\""},
      {(root / "secreto.txt").string(), "it is an absolute path"},
      {"/etc/passwd", "it is an absolute path"},
      {"\\etc\\passwd", "it is an absolute path"},
      {"C:\\datos\\f.cfg", "it is an absolute path"},
      {"enlace.cfg", "its file lies outside the base path"},
      {"arriba/secreto.txt", "its file lies outside the base path"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    try {
      lector.Texto(k.name);
      ADD_FAILURE() << "not refused";
    } catch (const Failure& f) {
      EXPECT_EQ(f.Number(), err::InvalidArgument);
      EXPECT_EQ(f.Description(), "The resource name \"" + k.name + "\" is refused: " + k.why);
    }
  }
}

TEST_F(LectorRecursos, NulCharacterIsRefused) {
  try {
    lector.Texto(std::string("FACTURA.cfg\0.txt", 16));
    ADD_FAILURE() << "not refused";
  } catch (const Failure& f) {
    EXPECT_EQ(f.Number(), err::InvalidArgument);
    EXPECT_NE(f.Description().find("NUL"), std::string::npos);
  }
}

TEST_F(LectorRecursos, AFolderIsNotAText) {
  try {
    lector.Texto("forms");
    ADD_FAILURE() << "a folder was read";
  } catch (const Failure& f) {
    EXPECT_EQ(f.Number(), err::PathFileAccess);
    EXPECT_EQ(f.Description(), "The resource \"forms\" is not a file");
  }
}

TEST_F(LectorRecursos, LinksInsideTheBasePathAreFollowed) {
  fs::create_symlink(root / "app" / "FACTURA.cfg", root / "app" / "forms" / "alias.cfg");
  EXPECT_EQ(lector.Texto("forms/alias.cfg"), "[GENERAL]\nFormPrg=FACT\n");
}

// What was opened is checked, not the name: a name flipped over and over between a file inside
// the base path and a link to a file outside it never reads the outside file.
TEST_F(LectorRecursos, ALinkSwappedInWhileReadingIsNeverFollowedOut) {
  const fs::path app = root / "app";
  std::atomic<bool> stop{false};
  std::atomic<int> flips{0};
  Write(app / "x.cfg", "inside");
  std::thread swapper([&] {
    std::error_code ec;
    do {
      Write(app / ".file", "inside");
      fs::rename(app / ".file", app / "x.cfg", ec);
      fs::create_symlink(root / "secreto.txt", app / ".link", ec);
      fs::rename(app / ".link", app / "x.cfg", ec);
      ++flips;
    } while (!stop);
  });
  int outside = 0, other = 0;
  for (int i = 0; i < 20000; ++i) {
    try {
      const std::string text = lector.Texto("x.cfg");
      if (text == "outside") ++outside;
      if (text != "outside" && text != "inside") ++other;
    } catch (const Failure& f) {
      if (f.Number() != err::InvalidArgument) ++other;  // refused: its file lies outside
    }
  }
  stop = true;
  swapper.join();
  EXPECT_GT(flips, 0);
  EXPECT_EQ(outside, 0);
  EXPECT_EQ(other, 0);
}

}  // namespace
}  // namespace lum
