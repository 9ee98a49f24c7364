/*
 * Turns a failure kind and its text into the different wordings that the page, the log and what()
 * need. The kind chooses the wording in each switch, and serialize_app_error combines them: it
 * logs the full detail of a masked kind, then returns only the client sentence. The kinds in
 * masked() and those with a fixed sentence in client_message() must stay the same set, or a detail
 * would reach the page or be replaced without a log entry.
 */
#include "error/app_error.h"

#include "support/log.h"

namespace tavorin {

namespace {
// Indexed by the numeric value of Kind, so the order must follow the enum; a kind added in the
// middle of one list needs the same place here.
constexpr std::string_view kNames[] = {
    "NotFound", "Validation", "Database", "Migration", "Io",     "Json",  "Shell",
    "Conflict", "Xml",        "Pdf",      "Xlsx",      "Archive", "Other", "SessionExpired",
};
}  // namespace

std::string_view kind_name(AppError::Kind k) { return kNames[static_cast<int>(k)]; }

AppError::AppError(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {
  // Built once, after kind_ and text_ are set, so what() can hand out a pointer that needs no
  // allocation and stays valid as long as the object.
  what_ = display();
}

bool AppError::masked() const {
  switch (kind_) {
    case Kind::Database:
    case Kind::Migration:
    case Kind::Io:
    case Kind::Json:
    case Kind::Shell:
      return true;
    default:
      return false;
  }
}

std::string AppError::display() const {
  switch (kind_) {
    case Kind::NotFound: return "Înregistrare inexistentă";
    case Kind::Validation: return "Date invalide: " + text_;
    case Kind::Database: return "Eroare bază de date: " + text_;
    case Kind::Migration: return "Migrație eșuată: " + text_;
    case Kind::Io: return "Eroare I/O: " + text_;
    case Kind::Json: return "Serializare JSON: " + text_;
    case Kind::Shell: return "Shell: " + text_;
    case Kind::Conflict: return "Conflict: " + text_;
    case Kind::Xml: return "XML: " + text_;
    case Kind::Pdf: return "PDF: " + text_;
    case Kind::Xlsx: return "Excel: " + text_;
    case Kind::Archive: return "Arhivă: " + text_;
    case Kind::Other:
    case Kind::SessionExpired: return text_;
  }
  return text_;
}

std::string AppError::client_message() const {
  switch (kind_) {
    case Kind::Database:
    case Kind::Migration: return "Eroare la accesarea bazei de date.";
    case Kind::Io: return "Eroare de intrare/ieșire.";
    case Kind::Json: return "Eroare la procesarea datelor.";
    case Kind::Shell: return "Eroare internă a aplicației.";
    default: return display();
  }
}

std::string AppError::debug() const {
  if (kind_ == Kind::NotFound) return "NotFound";
  // Dumping the text as a JSON string adds quotes and escapes line breaks, so an entry stays on
  // one line: Conflict("a\nb"). The replace handler substitutes invalid UTF-8, where the default
  // one would throw.
  return std::string(kind_name(kind_)) + "(" + Json(text_).dump(-1, ' ', false, Json::error_handler_t::replace) + ")";
}

Json serialize_app_error(const AppError& e) {
  if (e.masked()) {
    log::error("rovendra_desktop_lib::error", "internal error (masked for client)",
               {{"kind", std::string(kind_name(e.kind()))}, {"detail", e.display()}});
  }
  Json j = Json::object();
  j["kind"] = std::string(kind_name(e.kind()));
  j["message"] = e.client_message();
  return j;
}

std::string compact(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace tavorin
