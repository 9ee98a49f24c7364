/*
 * Builds a company's books by sending commands to a TestApp and throwing as soon as one is
 * refused. Construction signs in an admin and creates the company whose id the later commands
 * carry; default partners, the warehouse and the two fake services are made on first use and kept.
 * Starting a fake changes process-wide environment variables, so their earlier values are saved
 * first and restored by the destructor once the owned program and the fakes are gone.
 */
#include "support/books/books.h"

#include <cstdlib>
#include <stdexcept>

#include "anaf/token_keychain.h"
#include "fakes/anaf_fake.h"
#include "fakes/bnr_fake.h"
#include "platform/credentials.h"
#include "support/clock.h"
#include "support/fiscal_codes.h"

namespace tavorin::books {

namespace {

// anaf() saves these before the fake changes the environment. It passes the entries by index, so a
// name added here is saved only once its index is added there too.
constexpr const char* kAnafEnv[] = {"TAVORIN_ANAF_TIMEOUT_MS", "TAVORIN_ANAF_API_ROOT",   "TAVORIN_ANAF_OAUTH_ROOT",
                                    "TAVORIN_ANAF_SPVWS_ROOT", "TAVORIN_ANAF_CA_FILE",    "TAVORIN_ANAF_DOMAIN",
                                    "TAVORIN_ANAF_ETVA_BASE",  "TAVORIN_ANAF_ETVA_TEST_BASE"};

}  // namespace

// owned_ is declared ahead of t in the class, so the TestApp exists by the time t is bound to it;
// swapping the two members would dereference owned_ before it is set.
Books::Books(CompanyOptions company) : owned_(std::make_unique<fixture::TestApp>()), t(*owned_) { start(company); }

Books::Books(fixture::TestApp& app, CompanyOptions company) : t(app) { start(company); }

Books::~Books() {
  if (!anaf_ && !bnr_) return;
  // The program goes first: nothing may reach a fake once it has stopped.
  owned_.reset();
  if (anaf_) {
    anaf_.reset();
    platform::set_credential_store(nullptr);
  }
  bnr_.reset();
  for (const auto& [name, before] : saved_env_) {
    if (before) setenv(name.c_str(), before->c_str(), 1);
    else unsetenv(name.c_str());
  }
}

// The first value saved for a name wins: a later call finds the name and leaves it, since by then
// the variable may already hold a fake's setting. An unset variable is kept as nullopt, so the
// destructor removes it instead of leaving an empty string behind.
void Books::save_env(std::initializer_list<const char*> names) {
  for (const char* n : names) {
    bool seen = false;
    for (const auto& s : saved_env_) seen = seen || s.first == n;
    if (seen) continue;
    const char* v = std::getenv(n);
    saved_env_.emplace_back(n, v ? std::optional<std::string>(v) : std::nullopt);
  }
}

fakes::FakeBnr& Books::bnr() {
  if (bnr_) return *bnr_;
  bnr_ = std::make_unique<fakes::FakeBnr>();
  save_env({"TAVORIN_BNR_BASE_URL", "TAVORIN_BNR_CA_FILE", "TAVORIN_BNR_TIMEOUT_MS"});
  setenv("TAVORIN_BNR_BASE_URL", bnr_->base().c_str(), 1);
  setenv("TAVORIN_BNR_CA_FILE", bnr_->ca_file().c_str(), 1);
  setenv("TAVORIN_BNR_TIMEOUT_MS", "3000", 1);
  return *bnr_;
}

void Books::start(const CompanyOptions& o) {
  t.sign_in("admin");
  company_options = o;
  co = company(o);
}

Json Books::ok(const std::string& command, const Json& args) {
  auto r = t.call(command, args);
  if (!r.ok) throw std::runtime_error(command + " refused: " + compact(r.value) + "\n  arguments: " + compact(args));
  return r.value;
}

std::string Books::company(const CompanyOptions& o) { return make_company(t, o); }

// Takes only a TestApp, so Companies::add can use it without a Books. The legal representative
// goes in through a second command, which needs the id the first one returned.
std::string make_company(fixture::TestApp& t, const CompanyOptions& o) {
  auto ok = [&](const std::string& command, const Json& args) {
    auto r = t.call(command, args);
    if (!r.ok) throw std::runtime_error(command + " refused: " + compact(r.value) + "\n  arguments: " + compact(args));
    return r.value;
  };
  Json in = {{"cui", o.cui}, {"legalName", o.name}, {"address", "Str. Memorandumului 28"}, {"city", "Cluj-Napoca"},
             {"county", "Cluj"}, {"country", "RO"}, {"vatPayer", o.vat_payer}, {"iban", o.iban}, {"bankName", o.bank},
             {"email", "contabil@firma.ro"}, {"phone", "0264123456"}};
  if (!o.tax_regime.empty()) in["taxRegime"] = o.tax_regime;
  const std::string id = ok("create_company", {{"input", in}})["id"];
  ok("update_company", {{"id", id},
                        {"input",
                         {{"legalRepLastName", o.rep_last},
                          {"legalRepFirstName", o.rep_first},
                          {"legalRepFunction", o.rep_function}}}});
  // An inactive company is created in full and then deleted; its id is still returned, so a test
  // can refer to it.
  if (!o.active) ok("delete_company", {{"id", id}});
  return id;
}

const std::string& Companies::add(fixture::TestApp& t, const std::string& label, const std::string& name,
                                  bool active) {
  // A valid fiscal code of its own for each company: a number and its control digit.
  CompanyOptions o;
  // The count of labels so far picks the number: 100001 for the first company, 100002 for the
  // second. Give each company its own label, as reusing one does not raise the count.
  o.cui = "RO" + fixture::valid_cui(100001 + static_cast<long>(ids_.size()));
  o.name = name;
  o.active = active;
  t.sign_in("admin");
  const std::string id = make_company(t, o);
  labels_[id] = label;
  return ids_[label] = id;
}

std::string Companies::label(const std::string& id) const {
  auto it = labels_.find(id);
  return it == labels_.end() ? id : it->second;
}

std::set<std::string> Companies::of(std::initializer_list<std::string> labels) const {
  std::set<std::string> out;
  // at() throws on a label that add() was never given, so a mistyped label cannot quietly shrink
  // the set.
  for (const auto& l : labels) out.insert(ids_.at(l));
  return out;
}

const std::string& Books::customer() {
  if (customer_.empty()) customer_ = partner().make();
  return customer_;
}

const std::string& Books::supplier() {
  if (supplier_.empty())
    supplier_ = partner().supplier().name("Furnizor SRL").cui("RO16341004").iban("RO49AAAA1B31007593840000").make();
  return supplier_;
}

const std::string& Books::warehouse() {
  if (warehouse_.empty()) warehouse_ = WarehouseBuilder(*this).make();
  return warehouse_;
}

// anaf_ is set before sign_in_anaf() runs, because that method calls anaf() again and the early
// return is what ends the recursion. The variables are saved before apply_env() and the timeout is
// set after it, so 5000 ms is the value that stands.
fakes::FakeAnaf& Books::anaf() {
  if (anaf_) return *anaf_;
  anaf_ = std::make_unique<fakes::FakeAnaf>();
  save_env({kAnafEnv[0], kAnafEnv[1], kAnafEnv[2], kAnafEnv[3], kAnafEnv[4], kAnafEnv[5], kAnafEnv[6], kAnafEnv[7]});
  anaf_->apply_env();
  setenv("TAVORIN_ANAF_TIMEOUT_MS", "5000", 1);
  platform::set_credential_store(std::make_shared<platform::RecordingCredentialStore>());
  sign_in_anaf(co);
  return *anaf_;
}

void Books::sign_in_anaf(const std::string& company_id) {
  anaf();
  // Valid for years of the virtual clock: a test that moves time never signs out.
  const std::string refresh = "books-ref-" + company_id;
  // Expiry is counted from the virtual clock, not the real one: 10 × 366 × 86400 = 316,224,000
  // seconds ahead.
  anaf::store_token_bundle({"books-tok-" + company_id, refresh, to_unix(t.clock().now()) + 10LL * 366 * 86400},
                           company_id);
  anaf_->accept_refresh_token(refresh);
  signed_in_.insert(company_id);
}

void Books::on(const std::string& date) {
  const int y = std::stoi(date.substr(0, 4));
  const unsigned m = std::stoul(date.substr(5, 2)), d = std::stoul(date.substr(8, 2));
  const auto day = std::chrono::sys_days(std::chrono::year(y) / std::chrono::month(m) / std::chrono::day(d));
  // 08:00 UTC is 10:00 or 11:00 in Bucharest: the same day either way.
  t.clock().set(Clock::time_point(day) + std::chrono::hours(8));
}

void Books::cash_box(const std::string& date, const std::string& amount) {
  ok("seed_standard_accounts", {{"companyId", co}});
  ok("create_manual_journal", {{"companyId", co}, {"date", date}, {"description", "Numerar din bancă"},
                               {"lines", {{{"accountCode", "5311"}, {"debit", amount}, {"credit", ""}},
                                          {{"accountCode", "5121"}, {"debit", ""}, {"credit", amount}}}}});
}

Json Books::payroll(const std::string& month) {
  const int y = std::stoi(month.substr(0, 4)), m = std::stoi(month.substr(5, 2));
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int last = days[m - 1];
  // February gets 29 days in leap years: 2028 divides by 4 and not by 100, so 2028-02 ends on the
  // 29th, while 2100-02 ends on the 28th.
  if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) last = 29;
  return ok("run_payroll",
            {{"companyId", co}, {"periodFrom", month + "-01"}, {"periodTo", month + "-" + std::to_string(last)}});
}

Json Books::generate_ledger(const std::string& from, const std::string& to) {
  return ok("generate_gl_entries", {{"companyId", co}, {"periodFrom", from}, {"periodTo", to}});
}

// ---- partners and products ----------------------------------------------------------

PartnerBuilder& PartnerBuilder::address(std::string street, std::string city, std::string county) {
  street_ = std::move(street);
  city_ = std::move(city);
  county_ = std::move(county);
  return *this;
}

std::string PartnerBuilder::make() {
  Json in = {{"companyId", b_.co}, {"contactType", type_}, {"legalName", name_}, {"country", country_},
             {"address", street_}, {"city", city_}};
  if (!county_.empty()) in["county"] = county_;
  if (cui_) in["cui"] = *cui_;
  if (vat_payer_) in["vatPayer"] = *vat_payer_;
  if (individual_) in["isIndividual"] = true;
  if (cash_vat_) in["cashVat"] = true;
  if (iban_) in["iban"] = *iban_;
  if (bank_) in["bankName"] = *bank_;
  if (currency_) in["currency"] = *currency_;
  // Merged last, so a key in extra_ replaces the same key filled in above, companyId included.
  for (auto& [k, v] : extra_.items()) in[k] = v;
  return b_.ok("create_contact", {{"input", in}})["id"];
}

// companyId travels beside the input here, not inside it as in PartnerBuilder::make(), so extra_
// can change the product's own keys but not the company.
std::string ProductBuilder::make() {
  Json in = {{"name", name_}, {"productType", type_}};
  if (price_) in["unitPrice"] = *price_;
  if (vat_) in["vatRate"] = *vat_;
  if (cat_) in["vatCategory"] = *cat_;
  if (unit_) in["unit"] = *unit_;
  if (code_) in["code"] = *code_;
  for (auto& [k, v] : extra_.items()) in[k] = v;
  return b_.ok("create_product", {{"companyId", b_.co}, {"input", in}})["id"];
}

}  // namespace tavorin::books
