/*
 * Collects the values of a product through chained setters that return the builder itself, so that
 * calls can be strung together and end in make(). Each setter overwrites what an earlier call
 * stored.
 */
#pragma once
// Namespace: tavorin::books. Products of each type (see books.h).
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/app_fixture.h"

namespace tavorin::books {

class Books;

class ProductBuilder {
 public:
  explicit ProductBuilder(Books& b) : b_(b) {}
  ProductBuilder& name(std::string n) { name_ = std::move(n); return *this; }
  // "marfa", "produs_finit", "materie_prima", "material_consumabil" or "serviciu".
  ProductBuilder& type(std::string t) { type_ = std::move(t); return *this; }
  ProductBuilder& price(std::string p) { price_ = std::move(p); return *this; }
  ProductBuilder& vat(std::string rate, std::string category = "S") { vat_ = std::move(rate); cat_ = std::move(category); return *this; }
  ProductBuilder& unit(std::string u) { unit_ = std::move(u); return *this; }
  ProductBuilder& code(std::string c) { code_ = std::move(c); return *this; }
  ProductBuilder& set(const std::string& key, Json v) { extra_[key] = std::move(v); return *this; }
  std::string make();

 private:
  // Held by reference, so the Books must outlive the builder.
  Books& b_;
  std::string name_ = "Marfă", type_ = "marfa";
  // Empty until their setter runs, which keeps "not given" apart from an empty string. vat() fills
  // the rate and the category together.
  std::optional<std::string> price_, vat_, cat_, unit_, code_;
  Json extra_ = Json::object();
};

}  // namespace tavorin::books
