// The check of a path the user chose for an export: every refusal with its
// message, in the order that decides which one is shown, and the places that
// pass.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "error/app_error.h"
#include "support/app_fixture.h"
#include "support/dest_path.h"

using namespace tavorin;
namespace fs = std::filesystem;

namespace {

// Turns the outcome into one text that a table can compare: the message of a refusal, or an empty
// string for an accepted path. A wrong error kind is recorded as a failure, yet the text is still
// returned and compared.
std::string refusal(std::string_view path, const fs::path& data_dir) {
  try {
    support::validate_dest_path(path, data_dir);
  } catch (const AppError& e) {
    EXPECT_EQ(e.kind(), AppError::Kind::Validation) << path;
    return e.text();
  }
  return "";
}

}  // namespace

TEST(DestPath, RefusesEachKindOfPlaceWithItsMessage) {
  fixture::TempDir tmp;
  const fs::path out = tmp.path() / "out";
  const fs::path data = tmp.path() / "data";
  fs::create_directories(out / "sub");
  fs::create_directories(data / "invoices");
  std::ofstream(out / "real.xml") << "x";
  // The link points at real.xml, which is itself accepted, so the refusal of link.xml has to come
  // from the link and not from its target.
  fs::create_symlink(out / "real.xml", out / "link.xml");
  // Through this link the path's text lies under "out" while the file would land in the data
  // folder. Comparing the texts alone would let it pass.
  fs::create_directory_symlink(data, out / "to-data");
  // The allowed extension carries this folder past the extension check, so the row reaches the
  // check of what the target is.
  fs::create_directory(out / "folder.xml");
  // Without the pipe, "pipe.xml" would be a free name in an existing folder and would be accepted
  // like d300.xml, so the test stops if it cannot be made.
  ASSERT_EQ(::mkfifo((out / "pipe.xml").c_str(), 0600), 0);
  const std::string o = out.string();

  struct Case {
    std::string path;
    std::string message;  // empty: accepted
  } cases[] = {
      {"d300.xml", "Calea trebuie să fie absolută."},
      {"./d300.xml", "Calea trebuie să fie absolută."},
      {"../x/..", "Calea trebuie să fie absolută."},  // absoluteness is asked first
      {"//server/share/d300.xml", "Locațiile de rețea (UNC/SMB) nu sunt permise."},
      {"//?/x/d300.pdf", "Locațiile de rețea (UNC/SMB) nu sunt permise."},
      {o + "/sub/../d300.xml", "Calea nu poate conține componente '..'."},
      {o + "/..", "Calea nu poate conține componente '..'."},
      {o + "/D300.XML", "Extensie fișier nepermisă: .XML. Permise: csv, xlsx, xml, txt, zip."},
      {o + "/d300.pdf", "Extensie fișier nepermisă: .pdf. Permise: csv, xlsx, xml, txt, zip."},
      {o + "/d300", "Extensie fișier nepermisă: .. Permise: csv, xlsx, xml, txt, zip."},
      {o + "/.xml", "Extensie fișier nepermisă: .. Permise: csv, xlsx, xml, txt, zip."},
      {o + "/d300.xml/", "Extensie fișier nepermisă: .. Permise: csv, xlsx, xml, txt, zip."},
      {o + "/d300.x\xFF", "Extensie fișier nepermisă: .. Permise: csv, xlsx, xml, txt, zip."},
      {o + "/missing/d300.xml", "Directorul țintă nu există."},
      {o + "/real.xml/d300.xml", "Directorul țintă nu există."},  // a file as the folder
      {data.string() + "/d300.xml", "Nu se poate scrie în dosarul de date al aplicației."},
      {data.string() + "/invoices/d300.xml", "Nu se poate scrie în dosarul de date al aplicației."},
      {o + "/to-data/d300.xml", "Nu se poate scrie în dosarul de date al aplicației."},  // through a link
      {o + "/link.xml", "Ținta nu este un fișier obișnuit."},
      {o + "/folder.xml", "Ținta nu este un fișier obișnuit."},
      {o + "/pipe.xml", "Ținta nu este un fișier obișnuit."},
      {o + "/d300.xml", ""},
      {o + "/real.xml", ""},  // an existing file is replaced
      {o + "/./sub/Raport.2026.xlsx", ""},
      {o + "/a.csv", ""},
      {o + "/a.txt", ""},
      {o + "/a.zip", ""},
      {(tmp.path() / "database.xml").string(), ""},  // beside the data folder, not in it
  };
  for (const auto& c : cases) EXPECT_EQ(refusal(c.path, data), c.message) << c.path;
  // The accepted path comes back as it was given. Paths compare component by component, so a
  // result with the "." removed would not be equal.
  EXPECT_EQ(support::validate_dest_path(o + "/./d300.xml", data), fs::path(o + "/./d300.xml"));
}
