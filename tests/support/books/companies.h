#pragma once
// Namespace: tavorin::books. The company, its partners (see books.h).
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/app_fixture.h"

namespace tavorin::books {

class Books;

// The company a Books starts with (or adds with company()).
struct CompanyOptions {
  std::string cui = "RO12345674";
  std::string name = "Firma Mea SRL";
  bool vat_payer = true;
  std::string tax_regime = "";  // "" keeps the program's default
  std::string iban = "RO49AAAA1B31007593840000";
  std::string bank = "Banca Transilvania";
  std::string rep_last = "Popescu", rep_first = "Ana", rep_function = "Administrator";
  bool active = true;  // false: removed by delete_company after it is made
};

// A company made by create_company and update_company in a program of its
// own (the signed-in user must be an administrator): its id. For a test
// that needs companies alone, without the rest of a Books.
std::string make_company(fixture::TestApp& t, const CompanyOptions& o = {});

// The economic activity a declaration carries: the program stores none,
// each declaration's submission names it.
inline constexpr const char* kCaen = "6201";

class PartnerBuilder {
 public:
  explicit PartnerBuilder(Books& b) : b_(b) {}
  PartnerBuilder& customer() { type_ = "CUSTOMER"; return *this; }
  PartnerBuilder& supplier() { type_ = "SUPPLIER"; return *this; }
  PartnerBuilder& both() { type_ = "BOTH"; return *this; }
  PartnerBuilder& name(std::string n) { name_ = std::move(n); return *this; }
  PartnerBuilder& cui(std::string c) { cui_ = std::move(c); return *this; }
  PartnerBuilder& no_cui() { cui_.reset(); return *this; }
  PartnerBuilder& country(std::string c) { country_ = std::move(c); return *this; }
  PartnerBuilder& address(std::string street, std::string city, std::string county);
  PartnerBuilder& vat_payer(bool v) { vat_payer_ = v; return *this; }
  PartnerBuilder& individual() { individual_ = true; return *this; }
  PartnerBuilder& cash_vat() { cash_vat_ = true; return *this; }
  PartnerBuilder& iban(std::string i, std::string bank = "Banca X") { iban_ = std::move(i); bank_ = std::move(bank); return *this; }
  PartnerBuilder& currency(std::string c) { currency_ = std::move(c); return *this; }
  // Any other key of create_contact's input.
  PartnerBuilder& set(const std::string& key, Json v) { extra_[key] = std::move(v); return *this; }
  std::string make();

 private:
  Books& b_;
  std::string type_ = "CUSTOMER", name_ = "Client SRL";
  std::optional<std::string> cui_ = "RO18547290";
  std::string country_ = "RO", street_ = "Bd. Independenței 12", city_ = "Iași", county_ = "Iași";
  std::optional<bool> vat_payer_;
  bool individual_ = false, cash_vat_ = false;
  std::optional<std::string> iban_, bank_, currency_;
  Json extra_ = Json::object();
};

// Companies made by make_company for a test that names them by labels of its
// own ("c1"): label(id) answers the label of a program's id (the id itself
// for one it did not make), so a record of ids reads as the test wrote it.
class Companies {
 public:
  // A company of this name (active unless `active` is false), signed in as administrator.
  const std::string& add(fixture::TestApp& t, const std::string& label, const std::string& name, bool active = true);
  const std::string& operator[](const std::string& label) const { return ids_.at(label); }
  std::string label(const std::string& id) const;
  std::set<std::string> of(std::initializer_list<std::string> labels) const;

 private:
  std::map<std::string, std::string> ids_, labels_;
};

}  // namespace tavorin::books
