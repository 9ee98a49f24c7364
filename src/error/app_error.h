#pragma once
#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>
#include <string_view>

namespace tavorin {

using Json = nlohmann::ordered_json;

// The one error type of the backend. Handlers throw it; the command layer turns
// it into {kind, message} for the page. The five kinds that wrap an internal
// failure (Database, Migration, Io, Json, Shell) hide their detail from the page.
class AppError : public std::exception {
 public:
  enum class Kind {
    NotFound,
    Validation,
    Database,
    Migration,
    Io,
    Json,
    Shell,
    Conflict,
    Xml,
    Pdf,
    Xlsx,
    Archive,
    Other,
    SessionExpired,
  };

  AppError(Kind kind, std::string text);

  static AppError not_found() { return {Kind::NotFound, {}}; }
  static AppError validation(std::string t) { return {Kind::Validation, std::move(t)}; }
  static AppError database(std::string t) { return {Kind::Database, std::move(t)}; }
  static AppError migration(std::string t) { return {Kind::Migration, std::move(t)}; }
  static AppError io(std::string t) { return {Kind::Io, std::move(t)}; }
  static AppError json(std::string t) { return {Kind::Json, std::move(t)}; }
  static AppError shell(std::string t) { return {Kind::Shell, std::move(t)}; }
  static AppError conflict(std::string t) { return {Kind::Conflict, std::move(t)}; }
  static AppError other(std::string t) { return {Kind::Other, std::move(t)}; }
  static AppError session_expired(std::string t) { return {Kind::SessionExpired, std::move(t)}; }

  Kind kind() const { return kind_; }
  const std::string& text() const { return text_; }
  bool masked() const;

  // The Romanian sentence of the kind with the wrapped text inside.
  std::string display() const;
  // What the page may see.
  std::string client_message() const;
  // Kind name and payload, for log lines that record the error for diagnosis.
  std::string debug() const;
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  Kind kind_;
  std::string text_;
  std::string what_;
};

std::string_view kind_name(AppError::Kind k);

// {kind, message}; logs the detail of a masked kind at error level first.
Json serialize_app_error(const AppError& e);

// Compact JSON text: no blanks, UTF-8 written as is.
std::string compact(const Json& j);

}  // namespace tavorin
