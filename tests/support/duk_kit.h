#pragma once
// Namespace: tavorin::fixture (StandInKit, fake_java).
// A validator kit laid out as ANAF ships it, for the stand-in of
// tests/fakes/duk: duk/DUKIntegrator.jar (a real JAR whose manifest declares
// a version) and duk/lib/<FORM>Validator.jar for each form given. The
// stand-in, named as the kit's Java, notes each run in <root>/argv.log.
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

#include "support/app_fixture.h"
#include "support/test_paths.h"
#include "support/zip_writer.h"

namespace tavorin::fixture {

inline std::filesystem::path fake_java() {
  return std::filesystem::path(test_paths::program).parent_path() / "tavorin_fake_duk";
}

struct StandInKit {
  std::filesystem::path root;
  StandInKit(const std::filesystem::path& folder, std::initializer_list<const char*> forms = {"D300"},
             const std::string& version = "1.4.7")
      : root(folder) {
    std::filesystem::create_directories(root / "duk" / "lib");
    {
      support::ZipWriter jar(root / "duk" / "DUKIntegrator.jar", kStartUnix);
      jar.add_bytes("META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\nImplementation-Version: " + version +
                                                "\r\nMain-Class: dec.DUKIntegrator\r\n\r\n");
      jar.close();
    }
    for (auto f : forms) std::ofstream(root / "duk" / "lib" / (std::string(f) + "Validator.jar")) << "jar";
  }
  void scenario(const std::string& s) const { std::ofstream(root / "scenario") << s; }
  // How many times the stand-in ran on this kit.
  int runs() const {
    const std::string log = slurp(root / "argv.log");
    int n = 0;
    for (std::size_t at = log.find("-jar\n"); at != std::string::npos; at = log.find("-jar\n", at + 1)) ++n;
    return n;
  }
};

}  // namespace tavorin::fixture
