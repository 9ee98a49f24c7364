#pragma once
// ANAF's validator (DUKIntegrator) run on a declaration before it is filed.
// The kit is not shipped with the program: the user chooses, on the settings
// page, the folder holding its "duk" folder ("duk_root") and, when the first
// "java" on the PATH is not the one, the Java program ("duk_java_path").
// Both are this machine's settings (db/machine_settings.h), never the
// books': a restored backup cannot name a program to run. Without a kit the
// validation is "not available" and exports go on without it.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/pool.h"
#include "declarations/decl_forms.h"
#include "declarations/duk_report.h"

namespace tavorin::decl {

// Where the kit and Java are, read from the settings. Empty paths (none set,
// or a path that is not absolute) make every validation "not available".
struct DukSetup {
  std::filesystem::path root;
  std::filesystem::path java;
  std::chrono::seconds timeout{120};
  // The program's data folder: each run works in a private folder of its own
  // below it ("duk-runs"), removed whole afterwards.
  std::filesystem::path data_dir;
};
inline constexpr const char* kDukRootSetting = "duk_root";
inline constexpr const char* kDukJavaSetting = "duk_java_path";
inline constexpr const char* kDukTimeoutSetting = "duk_timeout_s";
inline constexpr const char* kDefaultJava = "/usr/lib/jvm/default-java/bin/java";
// Reads the three settings and lets go of the connection before any run. A
// kit or a Java inside a folder a restore unpacks into (the archive, the
// invoices, the receipts) is never run: the validation is then "not
// available".
DukSetup load_duk_setup(db::Pool& pool, const std::filesystem::path& data_dir);

// The first "java" of the PATH's absolute folders that is an executable file,
// else the system's default Java when it is there; empty when neither is.
std::filesystem::path java_on_path();

// A kit as the settings page shows it, checked on disk: its launcher
// (duk/DUKIntegrator.jar, a Java archive whose manifest may declare a
// version), the forms whose validator (duk/lib/<FORM>Validator.jar) is there,
// and the Java that runs it (the one chosen, else java_on_path()).
struct DukKit {
  std::filesystem::path root;          // empty: none chosen
  std::filesystem::path java;          // what would run; empty: none found
  bool java_chosen = false;
  std::string version;                 // the launcher's declared version; empty: none
  std::vector<std::string> forms;      // in the program's order of forms
  std::optional<std::string> problem;  // the first reason it cannot run; none: usable
};
DukKit check_duk_kit(db::Pool& pool, const std::filesystem::path& root,
                     const std::optional<std::filesystem::path>& java, const std::filesystem::path& data_dir);
// {"configured", "usable", "root", "java", "javaChosen", "version", "forms", "problem"}.
Json duk_kit_json(const DukKit& kit);

// Runs the validator of `form` on the XML text, or on a file already written
// (a SAF-T file too large to hold as text), and classifies its report. At
// most two runs at a time; the caller's worker waits. The process is started
// by its absolute path with exactly seven arguments ("-Djava.awt.headless=true",
// "-jar", <root>/duk/DUKIntegrator.jar, "-v", the form's code, the XML, the
// result file), no input, its output captured up to a cap, in a process
// group of its own that is killed after `timeout`.
// Errors: AppError Other "Nu s-a putut scrie temp D300: ..." (the run folder
// or the copy cannot be written), "Nu pot porni DUKIntegrator: ..." and
// "DUKIntegrator nu a răspuns în 120 s.".
DukValidation run_duk_validation(const DukSetup& setup, DeclFormKind form, std::string_view xml);
DukValidation run_duk_validation_file(const DukSetup& setup, DeclFormKind form, const std::filesystem::path& xml);
}  // namespace tavorin::decl
