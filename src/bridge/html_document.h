#pragma once
// A complete HTML document shown by the system's default program (a browser),
// for the screens that print: the page hands over the document's text, the
// program writes it under the data folder and opens the file.
#include <filesystem>
#include <string>
#include <string_view>

#include "state/app.h"

namespace tavorin::bridge {

// The folder under the data folder that holds the written documents.
std::filesystem::path html_documents_dir(const App& app);

// The file name of a proposed document name: every character but ASCII
// letters, digits, "_", "-" and "." becomes one "_", and ".html" is added
// unless the name, ASCII letters lower-cased, ends so ("" gives ".html",
// "../x" gives ".._x.html", "Raport.HTML" stays).
std::string html_document_file_name(std::string_view proposed);

// Writes `html` as html_document_file_name(file_name) in html_documents_dir
// (0700 folder, 0600 file), opens it with the app's opener and answers its
// path. A failed write is Io; a failed opener is Other "deschidere document: "
// with its reason (the file stays written).
std::filesystem::path open_doc_in_browser(App& app, std::string_view html, std::string_view file_name);

}  // namespace tavorin::bridge
