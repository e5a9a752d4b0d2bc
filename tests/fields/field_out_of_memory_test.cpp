// The field builders when the new field itself cannot be allocated: the failure is reported, and
// answered with Ignore the builder ends without a field instead of building on nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "fields/fields_fixture.h"
#include "lumapp/base/Failure.h"
#include "lumapp/base/Text.h"
#include "lumapp/contracts/Connection.h"
#include "lumapp/contracts/Recordset.h"
#include "lumapp/fields/cCampos.h"

namespace {

// Armed, the next allocation big enough to hold a cCampo (make_shared puts the field and its
// control block in one) fails once; everything else is the plain heap.
std::atomic<bool> failNextField{false};

void* Allocate(std::size_t n) {
  if (n >= sizeof(lum::cCampo) && n <= sizeof(lum::cCampo) + 64 && failNextField.exchange(false))
    throw std::bad_alloc();
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t n) { return Allocate(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace lum::test {
namespace {

class FieldOutOfMemoryTest : public FieldsTest {};

TEST_F(FieldOutOfMemoryTest, IgnoredAllocationFailureEndsTheBuildWithoutAField) {
  const std::string sep = Utf8(kNot);
  ConnectionPtr cn = Connection::Open("sqlite::memory:");
  struct Case {
    const char* name;
    std::function<cCampoPtr()> build;
  };
  const Case cases[] = {
      {"text", [&] { return campos->AddCampoRes("CODIGO" + sep + "t" + sep + "c",
                                                "NOMCAMPO" + sep + "TABLA" + sep + "CAMPO"); }},
      {"catalogue", [&] {
         auto rs = std::make_shared<Recordset>();
         rs->Open("SELECT 'CLI-CODIGO' AS LlaveComb, 'CODIGO' AS NomCampo", cn);
         return campos->AddCampo(*rs);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    campos = std::make_shared<cCampos>();
    campos->IdForm("CLI");
    dialogs->messageBoxes.clear();
    dialogs->Answer(MsgBoxResult::Ignore);
    failNextField = true;
    const cCampoPtr f = c.build();
    failNextField = false;
    EXPECT_FALSE(f);
    EXPECT_EQ(campos->Count(), 0);
    ASSERT_EQ(dialogs->messageBoxes.size(), 1u);
    EXPECT_EQ(dialogs->messageBoxes[0].text.rfind(Reporte(7), 0), 0u)
        << dialogs->messageBoxes[0].text;
    EXPECT_EQ(CurrentFailure().Number, 7);
  }
  // The collection builds the next field as usual.
  const cCampoPtr next = campos->AddCampoRes("NOMBRE", "NOMCAMPO");
  ASSERT_TRUE(next);
  EXPECT_EQ(next->Nombre, "NOMBRE");
  EXPECT_EQ(campos->Count(), 1);
}

}  // namespace
}  // namespace lum::test
