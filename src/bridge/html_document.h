#pragma once
// A complete HTML document shown by the system's default program (a browser),
// for the screens that print: the page hands over the document's text, the
// program writes it under the data folder and opens the file.
#include <filesystem>
#include <string_view>

#include "state/app.h"

namespace tavorin::bridge {

// The folder under the data folder that holds the written documents.
std::filesystem::path html_documents_dir(const App& app);

// Writes `html` as `file_name` (".html" added unless it ends so) in
// html_documents_dir (0700 folder, 0600 file), opens it with the app's opener
// and answers its path. A name that is empty or names a folder is refused
// (Validation); a failed write is Io; a failed opener is Other with its reason.
std::filesystem::path open_doc_in_browser(App& app, std::string_view html, std::string_view file_name);

}  // namespace tavorin::bridge
