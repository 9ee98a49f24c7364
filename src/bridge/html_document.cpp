#include "bridge/html_document.h"

#include <system_error>

#include "error/app_error.h"
#include "support/private_files.h"
#include "support/text.h"

namespace tavorin::bridge {

namespace fs = std::filesystem;

fs::path html_documents_dir(const App& app) { return app.app_data_dir() / "documents"; }

fs::path open_doc_in_browser(App& app, std::string_view html, std::string_view file_name) {
  std::string name(file_name);
  // Only a plain name: the page never chooses where the file goes.
  const bool plain = !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
                     name.find('\\') == std::string::npos && name.find('\0') == std::string::npos &&
                     text::valid_utf8(name);
  if (!plain) throw AppError::validation("Numele documentului nu este valid: „" + text::utf8_lossy_per_byte(name) + "”.");
  if (name.size() < 5 || name.compare(name.size() - 5, 5, ".html") != 0) name += ".html";
  const fs::path dir = html_documents_dir(app);
  const fs::path file = dir / name;
  try {
    support::make_private_dir(dir);
    support::write_private_file(file, html);
  } catch (const std::exception& e) {
    throw AppError::io("cannot write " + file.string() + ": " + e.what());
  }
  try {
    app.opener()->open(file.string());
  } catch (const AppError&) {
    throw;
  } catch (const std::exception& e) {
    throw AppError::other(e.what());
  }
  return file;
}

}  // namespace tavorin::bridge
