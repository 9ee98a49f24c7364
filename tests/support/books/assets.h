/*
 * Gathers the fields of one fixed asset through chained setters, each returning the builder, until
 * make() ends the chain; the named fields other than the method start with a default.
 */
#pragma once
// Namespace: tavorin::books. Fixed assets (see books.h).
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/app_fixture.h"

namespace tavorin::books {

class Books;

class FixedAssetBuilder {
 public:
  explicit FixedAssetBuilder(Books& b) : b_(b) {}
  FixedAssetBuilder& code(std::string c) { code_ = std::move(c); return *this; }
  FixedAssetBuilder& name(std::string n) { name_ = std::move(n); return *this; }
  FixedAssetBuilder& cost(std::string v) { cost_ = std::move(v); return *this; }
  FixedAssetBuilder& date(std::string d) { date_ = std::move(d); return *this; }
  FixedAssetBuilder& months(int m) { months_ = m; return *this; }
  FixedAssetBuilder& account(std::string a) { account_ = std::move(a); return *this; }
  FixedAssetBuilder& method(std::string m) { method_ = std::move(m); return *this; }  // "liniara", "degresiva", ...
  // Any other key of create_fixed_asset's input.
  FixedAssetBuilder& set(const std::string& key, Json v) { extra_[key] = std::move(v); return *this; }
  std::string make();

 private:
  // A reference, so the builder must not outlive the Books that handed it out.
  Books& b_;
  std::string code_ = "MF-1", name_ = "Laptop", cost_ = "6000.00", date_ = "2026-01-15", account_ = "2131";
  int months_ = 36;
  // Empty until method() is called, which keeps "no method chosen" apart from any text a test
  // passes, even an empty one.
  std::optional<std::string> method_;
  Json extra_ = Json::object();
};

}  // namespace tavorin::books
