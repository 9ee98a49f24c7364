/*
 * The validator kit and its Java are found and checked here, without being run. load_duk_setup
 * gives a run its paths and timeout, blanking what may not be used, while check_duk_kit examines
 * the same kind of paths for display and records why they fail. Both compare the paths with
 * restored_folders through in_any, and both turn to java_on_path when no Java is chosen.
 * duk_kit_json then shapes the checked kit for the page.
 */
#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "archive/archive_root.h"
#include "db/settings.h"
#include "declarations/duk_runner.h"
#include "support/text.h"
#include "support/zip_reader.h"

namespace tavorin::decl {

namespace fs = std::filesystem;

namespace {

// The order here is the order in which check_duk_kit lists the forms; a form left out is not
// reported even when its validator is on disk.
constexpr DeclFormKind kForms[] = {DeclFormKind::D300, DeclFormKind::D394, DeclFormKind::D406, DeclFormKind::D112,
                                   DeclFormKind::D205, DeclFormKind::D301, DeclFormKind::D700, DeclFormKind::D710,
                                   DeclFormKind::D100, DeclFormKind::D101, DeclFormKind::D207};

bool executable_file(const fs::path& p) {
  std::error_code ec;
  // Folders usually carry the execute bit too, so the regular file test is needed beside access.
  return !p.empty() && p.is_absolute() && fs::is_regular_file(p, ec) && ::access(p.c_str(), X_OK) == 0;
}

// The folders a restore unpacks a backup's files into: the archive (the
// program's own and the one this machine moved it to), invoices, receipts.
// Nothing in them is ever run.
std::vector<fs::path> restored_folders(db::Pool* pool, const fs::path& data_dir) {
  std::vector<fs::path> out;
  if (data_dir.empty()) return out;
  for (const char* f : {"archive", "invoices", "receipts"}) out.push_back(data_dir / f);
  if (pool) {
    try {
      // The moved archive is added to the default one, not put in its place, so both locations
      // count.
      if (const auto moved = db::read_setting(*pool, "archive_path_override"); moved && !moved->empty())
        out.emplace_back(*moved);
    } catch (...) {
    }
  }
  return out;
}

// Whether `inner` lies in one of `folders`, compared as written and with
// links followed.
bool in_any(const fs::path& inner, const std::vector<fs::path>& folders) {
  if (inner.empty()) return false;
  std::error_code ec;
  // weakly_canonical also accepts a path whose last parts do not exist yet. Following links
  // matters when a kit at /opt/kit is a link into the archive: as written it lies outside,
  // resolved it lies inside.
  const fs::path real_inner = fs::weakly_canonical(inner, ec);
  for (const auto& f : folders) {
    if (archive::path_within(f, inner)) return true;
    std::error_code ec2;
    const fs::path real = fs::weakly_canonical(f, ec2);
    if (!ec && !ec2 && archive::path_within(real, real_inner)) return true;
  }
  return false;
}

// "Implementation-Version" (else "Specification-Version") of the JAR's
// manifest; empty when it declares none. Throws support::ZipError when the
// file is not a readable ZIP, std::runtime_error when it has no manifest.
std::string jar_version(const fs::path& jar) {
  support::ZipLimits limits;
  limits.max_entries = 200'000;
  limits.max_entry_bytes = 1 << 20;
  support::ZipReader zip(support::ZipFile{jar}, limits);
  for (std::size_t i = 0; i < zip.size(); ++i) {
    if (zip.name(i) != "META-INF/MANIFEST.MF") continue;
    const std::string text = zip.read(i);
    std::string impl, spec;
    std::size_t pos = 0;
    while (pos < text.size()) {
      std::size_t nl = text.find('\n', pos);
      if (nl == std::string::npos) nl = text.size();
      std::string line = text.substr(pos, nl - pos);
      pos = nl + 1;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // Both keys are collected in one pass, the first value of each winning, and the choice is
      // made after the loop. A manifest giving Specification-Version 1.2 and later
      // Implementation-Version 1.2.7 yields 1.2.7.
      for (auto [key, out] : {std::pair{"Implementation-Version:", &impl}, std::pair{"Specification-Version:", &spec}})
        if (line.rfind(key, 0) == 0 && out->empty()) *out = text::trim(line.substr(std::string_view(key).size()));
    }
    const std::string v = impl.empty() ? spec : impl;
    return text::valid_utf8(v) ? v.substr(0, 64) : std::string();
  }
  throw std::runtime_error("no manifest");
}

}  // namespace

fs::path java_on_path() {
  if (const char* path = std::getenv("PATH")) {
    std::string_view rest(path);
    while (true) {
      const auto colon = rest.find(':');
      // For the last entry colon is npos, and substr then takes all that remains. In
      // "/usr/bin:.:/opt/bin" the middle entry is skipped and the search goes on.
      const fs::path dir(std::string(rest.substr(0, colon)));
      // A relative entry ("", ".") would name a program of whatever folder the
      // program happens to run in.
      if (dir.is_absolute() && executable_file(dir / "java")) return dir / "java";
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  if (executable_file(kDefaultJava)) return kDefaultJava;
  return {};
}

DukSetup load_duk_setup(db::Pool& pool, const fs::path& data_dir) {
  DukSetup s;
  s.data_dir = data_dir;
  const auto root = db::read_setting(pool, kDukRootSetting);
  if (root && !root->empty() && fs::path(*root).is_absolute()) s.root = *root;
  const auto java = db::read_setting(pool, kDukJavaSetting);
  if (java && !java->empty()) {
    // A chosen Java with a relative path leaves the field empty instead of falling back to the
    // PATH, so the user's choice is not silently replaced.
    if (fs::path(*java).is_absolute()) s.java = *java;
  } else {
    s.java = java_on_path();
  }
  const auto restored = restored_folders(&pool, data_dir);
  // Clearing the root is enough even when only the Java is at fault, because run refuses an empty
  // root.
  if (in_any(s.root, restored) || in_any(s.java, restored)) s.root.clear();
  if (const auto t = db::read_setting(pool, kDukTimeoutSetting); t && !t->empty()) {
    try {
      std::size_t used = 0;
      const long v = std::stol(*t, &used);
      // The whole text must be a number from 1 to 3600. "60s" parses as 60 but uses two of three
      // characters, so the 120 seconds stay; "0" and "3601" are ignored too.
      if (used == t->size() && v > 0 && v <= 3600) s.timeout = std::chrono::seconds(v);
    } catch (const std::exception&) {
      // An unreadable value keeps the default.
    }
  }
  return s;
}

DukKit check_duk_kit(db::Pool& pool, const fs::path& root, const std::optional<fs::path>& java,
                     const fs::path& data_dir) {
  const auto restored = restored_folders(&pool, data_dir);
  DukKit kit;
  kit.root = root;
  kit.java_chosen = java.has_value();
  kit.java = java ? *java : java_on_path();
  // Only the first reason is kept, so the order of the checks below decides what the user reads.
  // They carry on after a problem, and the forms found are listed even when the launcher is
  // missing.
  auto problem = [&](std::string text) {
    if (!kit.problem) kit.problem = std::move(text);
  };
  if (root.empty()) {
    // The Java was already looked up, so it can be shown before a kit is chosen.
    problem("Validatorul DUKIntegrator nu este configurat.");
    return kit;
  }
  std::error_code ec;
  if (!root.is_absolute()) {
    problem("Dosarul validatorului trebuie dat printr-o cale absolută.");
  } else if (!fs::is_directory(root, ec)) {
    problem("Dosarul validatorului nu există: " + root.string());
  } else if (in_any(root, restored)) {
    problem("Validatorul nu poate sta în dosarul arhivei, al facturilor sau al chitanțelor aplicației.");
  } else {
    const fs::path launcher = root / "duk" / "DUKIntegrator.jar";
    if (!fs::is_regular_file(launcher, ec)) {
      problem("În dosarul ales lipsește duk/DUKIntegrator.jar.");
    } else {
      try {
        kit.version = jar_version(launcher);
      } catch (const std::exception&) {
        problem("duk/DUKIntegrator.jar nu este o arhivă Java (JAR) care poate fi citită.");
      }
    }
    for (auto f : kForms) {
      const std::string code(fmt_decl_form_kind(f));
      if (fs::is_regular_file(root / "duk" / "lib" / (code + "Validator.jar"), ec)) kit.forms.push_back(code);
    }
    // One form's validator is enough for a usable kit; run checks again for the form it is asked
    // to validate.
    if (kit.forms.empty())
      problem("În dosarul ales lipsește validatorul formularelor (duk/lib/D300Validator.jar și celelalte).");
  }
  if (kit.java_chosen) {
    if (!executable_file(kit.java))
      problem("Programul Java ales nu este un fișier executabil: " + kit.java.string());
    else if (in_any(kit.java, restored))
      problem("Programul Java nu poate sta în dosarul arhivei, al facturilor sau al chitanțelor aplicației.");
  } else if (kit.java.empty()) {
    problem("Java nu a fost găsit în PATH; alegeți programul java.");
  }
  return kit;
}

// "configured" and "usable" are separate: a chosen folder without its launcher is configured but
// not usable. Empty paths and an empty version become null, while forms stays a list even when
// empty.
Json duk_kit_json(const DukKit& kit) {
  auto text_or_null = [](const std::string& s) { return s.empty() ? Json(nullptr) : Json(s); };
  Json j = Json::object();
  j["configured"] = !kit.root.empty();
  j["usable"] = !kit.problem.has_value();
  j["root"] = text_or_null(kit.root.string());
  j["java"] = text_or_null(kit.java.string());
  j["javaChosen"] = kit.java_chosen;
  j["version"] = text_or_null(kit.version);
  j["forms"] = kit.forms;
  j["problem"] = kit.problem ? Json(*kit.problem) : Json(nullptr);
  return j;
}

}  // namespace tavorin::decl
