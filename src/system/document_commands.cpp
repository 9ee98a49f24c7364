// Showing a document the page composed (a register, a report) in the
// system's browser, where the user prints it or saves it as PDF.
#include "commands/families.h"
#include "bridge/html_document.h"

namespace tavorin::cmd {

namespace {

Json open_doc_in_browser(Ctx& cx, std::string html, std::string file_name) {
  bridge::open_doc_in_browser(cx.app, html, file_name);
  return nullptr;
}

void register_document_commands(CommandTable& t) {
  t.add("open_doc_in_browser", Mode::Async, open_doc_in_browser, {"html", "fileName"});
}

}  // namespace

const FamilyRegistrar kDocumentFamily("documents", register_document_commands);

}  // namespace tavorin::cmd
