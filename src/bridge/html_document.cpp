/*
 * Turns a page's HTML text into a file under the app's data folder and has the system show it.
 * open_doc_in_browser first reduces the proposed name to a plain file name, then makes the folder
 * and writes the file, and only then calls the opener, which so gets a path that is already
 * written.
 */
#include "bridge/html_document.h"

#include <algorithm>
#include <system_error>

#include "error/app_error.h"
#include "support/private_files.h"
#include "support/text.h"

namespace tavorin::bridge {

namespace fs = std::filesystem;

fs::path html_documents_dir(const App& app) { return app.app_data_dir() / "documents"; }

std::string html_document_file_name(std::string_view proposed) {
  std::string name;
  name.reserve(proposed.size() + 5);
  // One "_" per character, whatever its length in bytes: no separator, drive
  // letter, blank or control character can remain, so the file always lands
  // in the documents folder. Bytes that are not valid UTF-8 count one each.
  for (std::size_t i = 0; i < proposed.size();) {
    // Plain char may be signed, and the lead-byte ranges below would then never match.
    const unsigned char c = static_cast<unsigned char>(proposed[i]);
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                      c == '-' || c == '.';
    name += keep ? static_cast<char>(c) : '_';
    std::size_t len = 1;
    if (c >= 0xC2 && c <= 0xDF) len = 2;
    else if (c >= 0xE0 && c <= 0xEF) len = 3;
    else if (c >= 0xF0 && c <= 0xF4) len = 4;
    if (len > 1) {
      const std::size_t n = std::min(len, proposed.size() - i);
      // substr stops at the end of the text, so n < len means a cut-off sequence. That, or an
      // invalid one, drops back to one byte: C3 41 gives "_A", while C3 A9 is skipped whole and
      // gives one "_".
      if (!text::valid_utf8(proposed.substr(i, n)) || n < len) len = 1;
    }
    i += len;
  }
  const bool has_suffix =
      name.size() >= 5 && text::ascii_lower(std::string_view(name).substr(name.size() - 5)) == ".html";
  if (!has_suffix) name += ".html";
  return name;
}

fs::path open_doc_in_browser(App& app, std::string_view html, std::string_view file_name) {
  const std::string name = html_document_file_name(file_name);
  const fs::path dir = html_documents_dir(app);
  const fs::path file = dir / name;
  try {
    support::make_private_dir(dir);
    support::write_private_file(file, html);
  } catch (const std::exception& e) {
    throw AppError::io("Nu se poate scrie fișierul " + file.string() + ": " + e.what());
  }
  try {
    app.opener()->open(file.string());
  } catch (const std::exception& e) {
    throw AppError::other(std::string("deschidere document: ") + e.what());
  }
  return file;
}

}  // namespace tavorin::bridge
