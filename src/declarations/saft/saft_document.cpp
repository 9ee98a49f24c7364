/*
 * Builds a company's SAF-T audit file for one period, or just its counts and totals, by passing
 * the same request through one routine with or without a writer. The header comes first, then the
 * master files, the ledger entries and the source documents; an annual request fills the accounts,
 * assets and asset transactions and leaves the other sections empty. Sections state their totals
 * ahead of their rows, so documents are read twice, first to count and sum, then to write, with
 * one shared conversion to lei in both passes. Results travel between steps in the figures
 * structure, and the ledger totals gathered with the accounts are stated later by the ledger
 * entries, which fixes that order. A missing legal representative or exchange rate stops the run
 * before the first element is written.
 */
#include "declarations/saft/saft_document.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "assets/fixed_assets.h"
#include "assets/schedules.h"
#include "bank/saft_reads.h"
#include "contacts/saft_reads.h"
#include "dividends/dividend_declarations.h"
#include "error/app_error.h"
#include "invoices/purchase_accounts.h"
#include "invoices/saft_reads.h"
#include "invoices/vat_reads.h"
#include "ledger/fx_vat.h"
#include "ledger/gl_journals.h"
#include "ledger/journal_documents.h"
#include "ledger/partner_ids.h"
#include "ledger/saft_reads.h"
#include "support/code_lists.h"
#include "ledger/saft_tax_codes.h"
#include "ledger/vat_aggregates.h"
#include "payments/saft_reads.h"
#include "production/saft_reads.h"
#include "products/saft_reads.h"
#include "state/app.h"
#include "stock/saft_reads.h"
#include "stock_documents/saft_reads.h"
#include "support/dates.h"
#include "support/log.h"
#include "support/test_hooks.h"
#include "support/text.h"
#include "ubl/primitives.h"

namespace tavorin::decl::saft {

namespace {

using support::Rounding;

// Limits of the schema, in characters.
constexpr std::size_t kId = 35, kDesc = 256, kName70 = 70, kJournalId = 18, kTxId = 70, kAccountId = 70,
                      kCity = 35, kShort = 9, kPostal = 18;

// Text that is no number counts as zero here. Code that must tell an unreadable amount from a real
// zero calls Decimal::parse instead, as write_asset does for register amounts and fair values.
Decimal dec(std::string_view t) { return support::parse_decimal_or_zero(t); }

// Returns an owned string, so the result stays valid after the row behind the view has moved on.
std::string trim(std::string_view s) { return std::string(text::trim(s)); }

// The two characters of a country code as stored; "RO" for a shorter text
// or one whose second byte starts a multi-byte character.
std::string country_code(std::string_view country) {
  // The length is in bytes: an empty text or a single letter falls back to Romania.
  if (country.size() < 2) return "RO";
  const auto b = static_cast<unsigned char>(country[1]);
  // Plain two-letter codes skip this branch. It handles text with a byte above 0x7F near the
  // front, where a blind cut after two bytes could split a character and put invalid UTF-8 in the
  // file.
  if ((static_cast<unsigned char>(country[0]) & 0x80) || (b & 0x80)) {
    const std::size_t n = text::utf8_floor(country, 2);
    if (n == 0) return "RO";
    return std::string(country.substr(0, n));
  }
  // The first two bytes are taken as they are, without trimming or a change of case: "ROU" gives
  // "RO", and "ro" stays "ro".
  return std::string(country.substr(0, 2));
}

// Documents in another currency without a usable rate, met by the passes.
struct MissingRates {
  // Invoice numbers, and for payments the document they are known by, in the order the passes meet
  // them: sales, purchases, payments.
  std::vector<std::string> refs;
  // Called once after the three figure passes, so a single error names every document concerned
  // and the user need not fix them one run at a time.
  void check() const {
    if (!refs.empty()) throw AppError::validation(ledger::missing_rate_text(refs));
  }
};

// ---- header ---------------------------------------------------------------------

void write_header(Writer& w, const SaftRequest& r, const dividends::LegalRepresentative& rep) {
  const db::Company& co = r.company;
  w.start("Header");
  w.text("AuditFileVersion", kAuditFileVersion);
  w.text("AuditFileCountry", "RO");
  // The local calendar day, so the same period exported on another day differs in this element.
  w.text("AuditFileDateCreated", dates::local_today_text());
  w.text("SoftwareCompanyName", kSoftwareCompanyName);
  w.text("SoftwareID", App::kName);
  w.text("SoftwareVersion", App::kVersion);
  w.start("Company");
  w.text("RegistrationNumber", cut(registration_number(co.cui), kId));
  w.text("Name", cut(co.legal_name, kDesc));
  w.start("Address");
  if (!co.address.empty()) w.text("StreetName", cut(co.address, kName70));
  // City is written even when unknown, with "N/A" in its place, while the street, postal code and
  // region are left out when empty.
  w.text("City", co.city.empty() ? std::string("N/A") : cut(co.city, kCity));
  if (co.postal_code && !co.postal_code->empty()) w.text("PostalCode", cut(*co.postal_code, kPostal));
  if (!co.county.empty()) w.text("Region", cut(region_of(co.county), kId));
  w.text("Country", country_code(co.country));
  w.text("AddressType", "StreetAddress");
  w.end("Address");
  w.start("Contact");
  w.start("ContactPerson");
  w.text("FirstName", cut(rep.first_name, kId));
  w.text("LastName", cut(rep.last_name, kName70));
  w.end("ContactPerson");
  // A company without a phone gets ten zeros, which keeps the element present.
  w.text("Telephone", co.phone && !co.phone->empty() ? cut(*co.phone, kPostal) : std::string("0000000000"));
  w.end("Contact");
  // The tax registration is stated for a VAT payer alone, and repeats the fiscal code of
  // RegistrationNumber in the same form, without its "RO" prefix.
  if (co.vat_payer) {
    w.start("TaxRegistration");
    w.text("TaxRegistrationNumber", cut(registration_number(co.cui), kId));
    w.text("TaxType", "100010");
    w.text("TaxAuthority", "ANAF");
    w.end("TaxRegistration");
  }
  w.start("BankAccount");
  // Exactly one of the two elements is written: the IBAN when there is one, else an account number
  // of "N/A".
  if (co.iban && !co.iban->empty())
    w.text("IBANNumber", cut(*co.iban, kId));
  else
    w.text("BankAccountNumber", "N/A");
  w.end("BankAccount");
  w.end("Company");
  w.text("DefaultCurrencyCode", "RON");
  w.start("SelectionCriteria");
  w.text("SelectionStartDate", r.first);
  w.text("SelectionEndDate", r.last);
  w.end("SelectionCriteria");
  // Tells the two kinds of file apart by the same flag that decides in run and master_files which
  // sections are filled.
  w.text("HeaderComment", r.annual ? "A" : "L");
  // The whole file is written as one segment, hence number 1 of 1.
  w.text("SegmentIndex", "1");
  w.text("TotalSegmentsInsequence", "1");
  w.text("TaxAccountingBasis", "A");
  w.end("Header");
}

// ---- master files ---------------------------------------------------------------

const char* account_type(const std::optional<std::int64_t>& cls) {
  // An account whose class is unknown, and one of a class not listed in the switch, is
  // bifunctional. For example 5121 has class 5 and gives "Activ", while 4111 has class 4 and gives
  // "Bifunctional".
  if (!cls) return "Bifunctional";
  switch (*cls) {
    case 1:
    case 7: return "Pasiv";
    case 2:
    case 3:
    case 5:
    case 6: return "Activ";
    default: return "Bifunctional";
  }
}

// The accounts of the master file: the company's active accounts, and every
// account the file names that the chart does not hold as active (a ledger
// line on it up to the period's end, a stock movement, an asset), named as
// the chart or the plan of accounts names it.
std::vector<ledger::SaftAccount> listed_accounts(db::Connection& c, const SaftRequest& r,
                                                 const std::unordered_map<std::string, ledger::AccountNets>& nets) {
  // Keyed by code and ordered, so the list comes out sorted with one entry per code.
  std::map<std::string, ledger::SaftAccount> by_code;
  std::unordered_map<std::string, ledger::SaftAccount> inactive;
  for (auto& a : ledger::saft_chart_accounts(c, r.company.id)) {
    if (a.active)
      by_code.try_emplace(a.code, std::move(a));
    else
      inactive.try_emplace(a.code, std::move(a));
  }
  // Does nothing for an empty code or one already listed, so it may be called for the same account
  // from several sources. The chart's own inactive record is preferred; failing that the plan's
  // name is used, and "Cont " with the code comes last.
  auto add = [&](const std::string& code) {
    if (code.empty() || by_code.count(code)) return;
    if (auto it = inactive.find(code); it != inactive.end()) {
      by_code.emplace(code, it->second);
      return;
    }
    ledger::SaftAccount a;
    a.code = code;
    a.name = ledger::plan_account_name(code).value_or("Cont " + code);
    // The class is read from the first digit, so 371 gets class 3 and is later written as "Activ".
    // A code that starts with anything else keeps no class and becomes bifunctional.
    if (code[0] >= '1' && code[0] <= '9') a.account_class = code[0] - '0';
    by_code.emplace(code, std::move(a));
  };
  for (const auto& [code, n] : nets) add(code);
  // The annual file carries assets and no goods movements, the periodic one the reverse, so each
  // adds the accounts its own sections name.
  if (r.annual) {
    for (const auto& a : assets::list_fixed_assets(c, r.company.id)) add(a.account_id);
  } else {
    // Covers the accounts on which stock moved in the period, even when the ledger has no line on
    // them.
    for (const auto& code : stock::saft_stock_accounts(c, r.company.id, r.first, r.last)) add(code);
  }
  std::vector<ledger::SaftAccount> out;
  out.reserve(by_code.size());
  for (auto& [code, a] : by_code) out.push_back(std::move(a));
  return out;
}

// Fills fig.accounts and fig.ledger with or without a writer. It has to run before ledger_entries,
// which states fig.ledger without computing it.
void general_ledger_accounts(db::Connection& c, const SaftRequest& r, Writer* w, SaftFigures& fig) {
  const auto nets = ledger::saft_account_nets(c, r.company.id, r.first, r.last);
  const auto accounts = listed_accounts(c, r, nets);
  fig.accounts = accounts.size();
  // The ledger entries' count and totals, which the file states before the
  // entries: the period's turnover of every account, read with the nets.
  SectionFigures ledger;
  // An annual file has no ledger entries, so its ledger figures stay at zero.
  if (!r.annual)
    for (const auto& [code, n] : nets) {
      // Turnover is summed over the period's lines, debit and credit apart; opening and closing
      // balances play no part in it.
      ledger.count += static_cast<std::uint64_t>(n.lines);
      ledger.debit += n.debit;
      ledger.credit += n.credit;
    }
  fig.ledger = ledger;
  // The figures are complete at this point, so a run without a writer can leave here.
  if (!w) return;
  w->start("GeneralLedgerAccounts");
  for (const auto& a : accounts) {
    // An account with no entry in the nets, such as an active one never used, is still listed,
    // with zero for both balances.
    Decimal opening, closing;
    if (auto it = nets.find(a.code); it != nets.end()) {
      opening = it->second.opening;
      closing = it->second.closing;
    }
    w->start("Account");
    w->text("AccountID", cut(a.code, kAccountId));
    w->text("AccountDescription", cut(a.name, kDesc));
    w->text("AccountType", account_type(a.account_class));
    write_balance(*w, "Opening", opening);
    write_balance(*w, "Closing", closing);
    w->end("Account");
  }
  w->end("GeneralLedgerAccounts");
}

// Accepts the type bare or wrapped in double quotes, so both CUSTOMER and "CUSTOMER" match. The
// length test comes first and requires at least two characters, which keeps front() and back() off
// an empty text.
bool type_matches(std::string_view stored, std::string_view type) {
  if (stored == type) return true;
  return stored.size() == type.size() + 2 && stored.front() == '"' && stored.back() == '"' &&
         stored.substr(1, type.size()) == type;
}

// Serves both a partner's address and an invoice's billing address, which differ in element name
// and address type. The country is written as given, so callers pass it through country_code first
// or give a fixed code.
void write_address(Writer& w, std::string_view street, std::string_view city, std::string_view postal_code,
                   std::string_view county, const std::string& country, const char* element = "Address",
                   const char* type = "StreetAddress") {
  w.start(element);
  if (!street.empty()) w.text("StreetName", cut(street, kName70));
  w.text("City", city.empty() ? std::string("N/A") : cut(city, kCity));
  // Trimmed before the test, so a postal code made of spaces is left out and not written as an
  // empty element.
  if (const std::string code = trim(postal_code); !code.empty()) w.text("PostalCode", cut(code, kPostal));
  if (!county.empty()) w.text("Region", cut(region_of(county), kId));
  w.text("Country", country);
  w.text("AddressType", type);
  w.end(element);
}

// A blank IBAN gives "N/A", so the element that holds it always has text.
std::string bank_account_number(std::string_view iban) {
  const std::string t = trim(iban);
  return t.empty() ? std::string("N/A") : cut(t, kId);
}

// Customers or suppliers: the contacts of the side's types or with lines on
// that side, then (suppliers) the issuers of received invoices; one record per
// partner id.
void partners(db::Connection& c, const SaftRequest& r, Writer* w, bool suppliers, std::uint64_t& count) {
  // Balances of one side only, keyed by the id that saft_partner_id gives, which is the key used
  // for every lookup below.
  const auto nets = ledger::saft_partner_nets(c, r.company.id, r.first, r.last, suppliers);
  const char* section = suppliers ? "Suppliers" : "Customers";
  const char* record = suppliers ? "Supplier" : "Customer";
  const char* id_element = suppliers ? "SupplierID" : "CustomerID";
  const char* own_type = suppliers ? "SUPPLIER" : "CUSTOMER";
  // Ids already written on this side. Contacts that resolve to the same id share one record, taken
  // from the first listed, since their balances are held under that id and would otherwise be
  // stated twice.
  std::unordered_set<std::string> seen;
  count = 0;
  if (w) w->start(section);
  // Counts before looking at the writer, so the figure is the same whether or not the file is
  // written.
  auto write_record = [&](const std::string& id, std::string_view name, std::string_view street,
                          std::string_view city, std::string_view postal_code, std::string_view county,
                          const std::string& country, std::string_view iban) {
    ++count;
    if (!w) return;
    w->start(record);
    w->start("CompanyStructure");
    w->text("RegistrationNumber", cut(id, kId));
    w->text("Name", cut(name, kDesc));
    write_address(*w, street, city, postal_code, county, country);
    w->start("BankAccount");
    w->text("BankAccountNumber", bank_account_number(iban));
    w->end("BankAccount");
    w->end("CompanyStructure");
    w->text(id_element, cut(id, kId));
    // The control account is fixed per side and does not depend on the accounts the partner's
    // lines were booked on.
    w->text("AccountID", suppliers ? "401" : "4111");
    ledger::PartnerNets n;
    // A partner without ledger lines on this side keeps the default record, so its balances are
    // zero.
    if (auto it = nets.find(id); it != nets.end()) n = it->second;
    write_balance(*w, "Opening", n.opening);
    write_balance(*w, "Closing", n.closing);
    w->end(record);
  };
  contacts::for_each_saft_contact(c, r.company.id, [&](const contacts::SaftContactRow& k) {
    const std::string id = ledger::saft_partner_id(k.cui, k.id);
    // The type alone is not enough: a contact marked as a customer may have supplier lines, and
    // those lines need a partner in this section to refer to.
    const bool listed = type_matches(k.contact_type, own_type) || type_matches(k.contact_type, "BOTH") ||
                        nets.count(id) != 0;
    // The listed test comes before the insert on purpose. Reversed, a contact that is not listed
    // would claim the id and hide a later one with the same id that should be.
    if (!listed || !seen.insert(id).second) return;
    write_record(id, k.legal_name, k.address, k.city, k.postal_code, k.county, country_code(k.country), k.iban);
  });
  if (suppliers) {
    // Someone who issued an invoice to the company need not be among its contacts. Such an issuer
    // gets a record with its name alone, where the city becomes "N/A" and the country "RO".
    for (const auto& i : invoicing::saft_received_issuers(c, r.company.id)) {
      // An issuer without a fiscal code gets no record from this loop.
      if (i.cui.empty()) continue;
      const std::string id = ledger::saft_partner_id(i.cui, i.first_id);
      if (!seen.insert(id).second) continue;
      write_record(id, i.name, "", "", "", "", "RO", "");
    }
  }
  // The lines, payments and movements without a partner on this side name
  // "0", which must be a partner of the file as every other one is.
  if (seen.insert("0").second) write_record("0", "Fără partener", "", "", "", "", "RO", "");
  if (w) w->end(section);
}

// Fixed texts ignore the rate. Category S at 19 gives "TVA cotă 19%", while S at zero falls
// through to the last line and gives "TVA 0%", as does an unknown category.
std::string tax_table_description(std::string_view category, const Decimal& rate) {
  if (category == "E") return "Scutit de TVA";
  if (category == "G") return "Livrare scutită (guvernamentală)";
  if (category == "K") return "Livrare intracomunitară scutită";
  if (category == "O") return "În afara sferei TVA";
  if (category == "Z") return "Zero-rated (export/intracomunitar)";
  if (category == "AE") return "TVA autolichidare (taxare inversă)";
  if ((category == "S" || category == "AA") && rate > Decimal())
    return "TVA cotă " + rate.to_string() + "%";
  return "TVA " + rate.to_string() + "%";
}

void tax_table(db::Connection& c, const SaftRequest& r, Writer* w, SaftFigures& fig) {
  auto pairs = invoicing::saft_sales_tax_pairs(c, r.company.id, r.first, r.last);
  // A period without sales still gets one entry, for the standard category at 19, so the table is
  // not empty.
  if (pairs.empty()) pairs.emplace("S", "19");
  fig.tax_entries = pairs.size();
  if (!w) return;
  w->start("TaxTable");
  for (const auto& [category, rate_text] : pairs) {
    const Decimal rate = dec(rate_text);
    w->start("TaxTableEntry");
    w->text("TaxType", "300");
    w->text("Description", cut(tax_table_description(category, rate), kDesc));
    w->start("TaxCodeDetails");
    // The last argument is false here and on sales invoice lines, and true on purchase lines. The
    // table is built from sales pairs, so it has to ask for codes in the same way as the sales
    // lines that refer to it.
    w->text("TaxCode", ledger::saft_tax_code(category, rate, false));
    // The rate as a number: a stored text that is none writes 0.
    w->text("TaxPercentage", rate.to_string());
    w->text("BaseRate", "1.0000");
    w->text("Country", "RO");
    w->end("TaxCodeDetails");
    w->end("TaxTableEntry");
  }
  w->end("TaxTable");
}

const char* uom_description(std::string_view code) {
  // Matched exactly, in upper case as ubl::unit_code is expected to deliver them; a code not in
  // the table is described as a generic unit and does not stop the export.
  static const std::pair<const char*, const char*> kTable[] = {
      {"H87", "piece (bucată)"},
      {"HUR", "hour (oră)"},
      {"KGM", "kilogram"},
      {"GRM", "gram"},
      {"LTR", "litre (litru)"},
      {"MLT", "millilitre (mililitru)"},
      {"MTR", "metre (metru)"},
      {"MTK", "square metre (metru pătrat)"},
      {"MTQ", "cubic metre (metru cub)"},
      {"KMT", "kilometre (kilometru)"},
      {"TNE", "tonne (tonă)"},
      {"SET", "set"},
      {"MON", "month (lună)"},
      {"DAY", "day (zi)"},
      {"PR", "pair (pereche)"},
  };
  for (const auto& [k, v] : kTable)
    if (code == k) return v;
  return "unit (unitate)";
}

// The description is looked up with the full code, and only the text written is cut to nine
// characters.
void uom_entry(Writer& w, std::string_view code) {
  w.start("UOMTableEntry");
  w.text("UnitOfMeasure", cut(code, kShort));
  w.text("Description", cut(uom_description(code), kDesc));
  w.end("UOMTableEntry");
}

void uom_table(db::Connection& c, const SaftRequest& r, Writer& w) {
  w.start("UOMTable");
  // The piece code is written first and marked as done, so the table has an entry even without
  // products, and a product sold by the piece does not add it again.
  std::set<std::string> done{"H87"};
  uom_entry(w, "H87");
  for (const auto& unit : db::saft_product_units(c, r.company.id)) {
    const std::string t = trim(unit);
    if (t.empty()) continue;
    // Duplicates are judged after the mapping, because differently spelled stored units can lead
    // to one code, which may appear in the table once.
    const std::string code(ubl::unit_code(t));
    if (!done.insert(code).second) continue;
    uom_entry(w, code);
  }
  w.end("UOMTable");
}

// Every product read is counted, with or without a writer, and the count starts from zero on each
// call.
void products(db::Connection& c, const SaftRequest& r, Writer* w, SaftFigures& fig) {
  fig.products = 0;
  if (w) w->start("Products");
  db::for_each_saft_product(c, r.company.id, [&](const db::SaftProductRow& p) {
    ++fig.products;
    if (!w) return;
    // A product stored without a unit is taken as sold by the piece ("buc").
    const std::string code(ubl::unit_code(p.unit.empty() ? std::string_view("buc") : p.unit));
    w->start("Product");
    // A product without a code of its own is identified by its id.
    w->text("ProductCode", cut(p.code && !p.code->empty() ? *p.code : p.id, kName70));
    w->text("Description", cut(p.name, kDesc));
    w->text("ProductCommodityCode", "00000000");
    // Base and standard unit are the same code, which is why the conversion factor below is 1.
    w->text("UOMBase", code);
    w->text("UOMStandard", code);
    w->text("UOMToUOMBaseConversionFactor", "1");
    w->end("Product");
  });
  if (w) w->end("Products");
}

// ---- assets (annual file) -------------------------------------------------------

struct AssetBooks {
  // Assets acquired by the end of the period that are either active or were disposed of within it.
  std::vector<assets::FixedAsset> listed;
  std::map<std::string, std::vector<assets::DepreciationRow>> depreciation;  // by asset id, by period
  std::map<std::string, std::vector<assets::AssetRevaluation>> revaluations;  // by asset id, by date
};

// Keeps book values and charges from going below zero when more was depreciated than the asset
// cost.
Decimal max0(const Decimal& v) { return v.is_negative() ? Decimal() : v; }

struct Estimate {
  // Accumulated depreciation up to the month before the period, accumulated depreciation at its
  // last month, and the difference between them.
  Decimal before, at_end, charge;
};

// Estimates depreciation from cost and life, starting the month after start-up. With a cost of
// 1200, a life of 12 months, start-up in March 2024 and the year 2025, nine months fall before the
// period (900). By December 2025 the life is over (1200), so the charge is 300.
Estimate estimate_straight_line(const Decimal& cost, std::int64_t life, std::string_view start_up,
                                const std::optional<std::string>& disposal, std::string_view first,
                                std::string_view last) {
  Estimate e;
  // Without a life of at least one month and a positive cost all three results stay zero; the test
  // also guards the division by the life below.
  if (life < 1 || !(cost > Decimal())) return e;
  const Decimal monthly = Decimal::divide(cost, Decimal::from_int(life), 2);
  const std::int64_t s = assets::month_number(start_up);
  std::optional<std::int64_t> limit;
  // Depreciation stops with the month before the disposal. Start-up in January and disposal in
  // June give 6 - 1 - 1 = 4 months, February to May.
  if (disposal) limit = assets::month_number(*disposal) - s - 1;
  auto months = [&](std::int64_t n) {
    if (limit && *limit < n) n = *limit;
    return n;
  };
  // Counts the months up to the one before the period starts, so the period's first month belongs
  // to the charge.
  const std::int64_t n_before = months(assets::month_number(first) - 1 - s);
  const std::int64_t n_end = months(assets::month_number(last) - s);
  // Returns the cost itself once the life is over, because the monthly amount is rounded: 1000
  // over 3 months is 333.33 a month, and three of those would leave 0.01 undepreciated. A count of
  // zero or less, as for an asset started after the period, gives zero.
  auto acc = [&](std::int64_t n) {
    if (n <= 0) return Decimal();
    if (n >= life) return cost;
    return monthly * Decimal::from_int(n);
  };
  e.before = acc(n_before);
  e.at_end = acc(n_end);
  e.charge = max0(e.at_end - e.before);
  return e;
}

AssetBooks load_asset_books(db::Connection& c, const SaftRequest& r) {
  AssetBooks b;
  for (auto& a : assets::list_fixed_assets(c, r.company.id)) {
    // Dates are compared as text, which orders them correctly because they are written year first
    // with fixed widths.
    if (a.date_of_acquisition > r.last) continue;
    const bool disposed_in = a.disposal_date && *a.disposal_date >= r.first && *a.disposal_date <= r.last;
    // An inactive asset normally drops out, but one disposed of during the period stays in, since
    // write_asset has to state its disposal.
    if (!a.active && !disposed_in) continue;
    b.listed.push_back(std::move(a));
  }
  // The period's last day is shortened to year and month, the form in which the register keeps its
  // periods.
  for (auto& d : assets::list_asset_depreciation(c, r.company.id, "", r.last.substr(0, 7)))
    b.depreciation[d.asset_id].push_back(std::move(d));
  // Read without a date limit; write_asset leaves out those outside the period.
  for (auto& v : assets::list_asset_revaluations(c, r.company.id, std::nullopt))
    b.revaluations[v.asset_id].push_back(std::move(v));
  // Sorted by date because write_asset takes the last revaluation of the period as the asset's
  // final value. The sort is stable, so those of one day keep the order they were read in.
  for (auto& [id, list] : b.revaluations)
    std::stable_sort(list.begin(), list.end(),
                     [](const auto& x, const auto& y) { return x.revaluation_date < y.revaluation_date; });
  return b;
}

// Works out all the amounts first and writes them afterwards. Depreciation comes either wholly
// from the register or wholly from the estimate, never from a mix of both.
void write_asset(Writer& w, const SaftRequest& r, const assets::FixedAsset& a, const AssetBooks& b) {
  const std::string start_month = r.first.substr(0, 7), end_month = r.last.substr(0, 7);
  const Decimal cost = dec(a.acquisition_cost);
  const bool acquired_in = a.date_of_acquisition >= r.first && a.date_of_acquisition <= r.last;
  const bool disposed_in = a.disposal_date && *a.disposal_date >= r.first && *a.disposal_date <= r.last;
  // The register's amounts split at the period's first month: booked within the period, and booked
  // earlier.
  Decimal reg_charge, reg_before;
  bool has_register = false;
  if (auto it = b.depreciation.find(a.id); it != b.depreciation.end()) {
    for (const auto& d : it->second) {
      if (d.period > end_month) continue;
      // Set before the amount is parsed: one register row up to the period's end is enough to rule
      // out the estimate, even if its amount cannot be read.
      has_register = true;
      const auto v = Decimal::parse(text::trim(d.amount));
      if (!v) continue;
      if (d.period >= start_month)
        reg_charge += *v;
      else
        reg_before += *v;
    }
  }
  // Earlier depreciation counts up to the asset's cost and no further.
  reg_before = std::min(reg_before, cost);
  // Without a start-up date the asset counts as started when acquired. The same date feeds the
  // estimate and the StartUpDate element.
  const std::string start_up = a.start_up_date.empty() ? a.date_of_acquisition : a.start_up_date;
  const Estimate est = estimate_straight_line(cost, a.life_months, start_up, a.disposal_date, r.first, r.last);
  const Decimal charge = has_register ? reg_charge : est.charge;
  const Decimal before = has_register ? reg_before : est.before;
  // The value the asset is carried at: its cost, unless a revaluation within the period replaces
  // it.
  Decimal appreciation, extraordinary, base = cost;
  std::string method;
  if (auto it = b.revaluations.find(a.id); it != b.revaluations.end()) {
    const assets::AssetRevaluation* lastrow = nullptr;
    for (const auto& v : it->second) {
      // Revaluations of other periods are skipped altogether, both for the amounts and for the
      // carried value.
      if (v.revaluation_date < r.first || v.revaluation_date > r.last) continue;
      lastrow = &v;
      const Decimal reserve = dec(text::trim(v.reserve_movement));
      const Decimal expense = dec(text::trim(v.expense_amount));
      appreciation += dec(text::trim(v.income_amount));
      // A positive movement of the reserve adds to the income as appreciation; a negative one is
      // not deducted here, and the loss taken as expense goes to extraordinary depreciation.
      if (reserve > Decimal()) appreciation += reserve;
      extraordinary += expense;
      // When several revaluations carry an expense, the method of the earliest with a method set
      // is the one written.
      if (expense > Decimal() && method.empty()) method = v.method;
    }
    // The last revaluation of the period decides the carried value. If its fair value cannot be
    // read, the cost stays.
    if (lastrow)
      if (auto fv = Decimal::parse(text::trim(lastrow->fair_value))) base = *fv;
  }
  // An asset acquired within the period starts at zero and shows its cost as an addition; an older
  // one starts at its cost with no addition. The cost is thus stated on one side only.
  const Decimal cost_begin = acquired_in ? Decimal() : cost;
  const Decimal addition = acquired_in ? cost : Decimal();
  // Nothing adds to this, so it is written as zero; it stays in the sum for the closing value to
  // keep that formula whole.
  const Decimal transfers;
  Decimal disposal, book_begin, book_end, accumulated, cost_end;
  // A disposed asset ends with nothing, so its closing cost, closing book value and accumulated
  // depreciation keep their zeros. With a cost of 1000, 600 depreciated before and 100 in the
  // period, it opens at 400 and 300 is written off.
  if (disposed_in) {
    disposal = max0(cost - before - charge);
    book_begin = max0(cost - before);
  } else {
    // For an older asset of cost 1000 with 400 depreciated before and 100 in the period, the
    // opening value is 600 and the closing value 500. Accumulated depreciation is derived last, as
    // the carried value less the closing one: 1000 - 500 = 500.
    book_begin = max0(cost_begin - before);
    book_end = max0(book_begin + addition + transfers - charge + appreciation - extraordinary);
    accumulated = max0(base - book_end);
    cost_end = base;
  }
  // The stored percentage is used when positive, else a yearly rate is derived from the life: 1200
  // / 60 months gives 20. With neither, it stays zero.
  Decimal pct;
  if (auto p = Decimal::parse(text::trim(a.depreciation_pct)); p && *p > Decimal())
    pct = *p;
  else if (a.life_months >= 1)
    pct = Decimal::divide(Decimal::from_int(1200), Decimal::from_int(a.life_months), 4);
  // A subgroup, when filled in, is the finer class and takes the place of the asset's valuation
  // class.
  const std::string subgroup = a.subgroup ? trim(*a.subgroup) : std::string();
  const std::string valuation_class = subgroup.empty() ? a.valuation_class : subgroup;

  w.start("Asset");
  w.text("AssetID", cut(a.asset_code, kId));
  w.text("AccountID", cut(a.account_id, kId));
  w.text("Description", cut(a.description, kDesc));
  // An id of "0" stands for no supplier, as elsewhere in the file, so the block is left out. When
  // it is written, the address holds fixed placeholders, since the asset record read here supplies
  // just an id and a name.
  if (!a.supplier_id.empty() && a.supplier_id != "0") {
    w.start("AssetSupplier");
    w.text("SupplierName", a.supplier_name.empty() ? std::string("N/A") : cut(a.supplier_name, kName70));
    w.text("SupplierID", cut(a.supplier_id, kId));
    w.start("PostalAddress");
    w.text("City", "N/A");
    w.text("Country", "RO");
    w.text("AddressType", "StreetAddress");
    w.end("PostalAddress");
    w.end("AssetSupplier");
  }
  w.text("DateOfAcquisition", a.date_of_acquisition);
  w.text("StartUpDate", start_up);
  w.start("Valuations");
  w.start("Valuation");
  w.text("AssetValuationType", "Contabil");
  w.text("ValuationClass", cut(valuation_class, kShort));
  w.money("AcquisitionAndProductionCostsBegin", cost_begin);
  w.money("AcquisitionAndProductionCostsEnd", cost_end);
  w.text("InvestmentSupport", "0.00");
  w.text("AssetLifeMonth", std::to_string(a.life_months));
  w.money("AssetAddition", addition);
  w.money("Transfers", transfers);
  w.money("AssetDisposal", disposal);
  w.money("BookValueBegin", book_begin);
  w.text("DepreciationMethod", cut(a.depreciation_method, kId));
  w.text("DepreciationPercentage", fixed_cut(pct, 4));
  w.money("DepreciationForPeriod", charge);
  w.money("AppreciationForPeriod", appreciation);
  // Written for every asset, including those without extraordinary depreciation, which show method
  // "0" and a zero amount.
  w.start("ExtraordinaryDepreciationsForPeriod");
  w.start("ExtraordinaryDepreciationForPeriod");
  w.text("ExtraordinaryDepreciationMethod",
         extraordinary > Decimal() && !method.empty() ? cut(method, kId) : std::string("0"));
  w.money("ExtraordinaryDepreciationAmountForPeriod", extraordinary);
  w.end("ExtraordinaryDepreciationForPeriod");
  w.end("ExtraordinaryDepreciationsForPeriod");
  w.money("AccumulatedDepreciation", accumulated);
  w.money("BookValueEnd", book_end);
  w.end("Valuation");
  w.end("Valuations");
  w.end("Asset");
}

void assets_section(db::Connection& c, const SaftRequest& r, Writer* w, SaftFigures& fig) {
  // A periodic file has an empty element here, and fig.assets keeps its initial value.
  if (!r.annual) {
    if (w) w->empty("Assets");
    return;
  }
  const AssetBooks b = load_asset_books(c, r);
  fig.assets = b.listed.size();
  if (!w) return;
  w->start("Assets");
  for (const auto& a : b.listed) write_asset(*w, r, a, b);
  w->end("Assets");
}

// Both branches produce the same elements in the same order. The sections a kind of file does not
// use appear as empty elements rather than being dropped.
void master_files(db::Connection& c, const SaftRequest& r, Writer* w, SaftFigures& fig) {
  if (w) w->start("MasterFiles");
  general_ledger_accounts(c, r, w, fig);
  if (r.annual) {
    if (w) {
      for (const char* e : {"Customers", "Suppliers", "TaxTable", "UOMTable", "AnalysisTypeTable",
                            "MovementTypeTable", "Products", "Owners"})
        w->empty(e);
    }
  } else {
    // Two calls of one function: the flag chooses the side, and the count goes straight into that
    // side's figure.
    partners(c, r, w, false, fig.customers);
    partners(c, r, w, true, fig.suppliers);
    tax_table(c, r, w, fig);
    // The unit table has no figure of its own, so a run without a writer skips it completely.
    if (w) {
      uom_table(c, r, *w);
      w->empty("AnalysisTypeTable");
      w->empty("MovementTypeTable");
    }
    products(c, r, w, fig);
    if (w) w->empty("Owners");
  }
  assets_section(c, r, w, fig);
  if (w) w->end("MasterFiles");
}

// ---- general ledger entries -----------------------------------------------------

std::pair<unsigned, int> period_of_date(std::string_view date) {
  // An unreadable date does not stop the export: the note is placed in month 1 of 1970 and a
  // warning records the date.
  auto bad = [&] {
    log::warn("tavorin::declarations::saft", "SAF-T: transaction_date invalid — perioada cade pe (1, 1970)",
              {{"date", std::string(date)}});
    return std::pair<unsigned, int>{1, 1970};
  };
  const auto d1 = date.find('-');
  if (d1 == std::string_view::npos) return bad();
  const auto d2 = date.find('-', d1 + 1);
  if (d2 == std::string_view::npos) return bad();
  // Accepts at most ten digits, which cannot overflow a long long. A leading plus is allowed in
  // both numbers, a minus in the year alone, where the range check below then rejects it.
  auto digits = [](std::string_view s, bool sign_ok, long long& out) {
    bool neg = false;
    if (!s.empty() && (s[0] == '+' || (sign_ok && s[0] == '-'))) {
      neg = s[0] == '-';
      s.remove_prefix(1);
    }
    if (s.empty() || s.size() > 10) return false;
    long long v = 0;
    for (char ch : s) {
      if (ch < '0' || ch > '9') return false;
      v = v * 10 + (ch - '0');
    }
    out = neg ? -v : v;
    return true;
  };
  long long y = 0, m = 0;
  if (!digits(date.substr(0, d1), true, y) || !digits(date.substr(d1 + 1, d2 - d1 - 1), false, m)) return bad();
  // The day is not looked at: "2025-03-xx" still gives month 3 of 2025.
  if (m < 1 || m > 12 || y < 1900 || y > 9999) return bad();
  return {static_cast<unsigned>(m), static_cast<int>(y)};
}

// A code without a name of its own is its own description.
std::string journal_description(const std::string& code) {
  if (code == "VANZARI") return "Jurnal vanzari";
  if (code == "CUMPARARI") return "Jurnal cumparari";
  if (code == "BANCA") return "Jurnal banca";
  return code;
}

// A line's stored amount written as stored when it is already in the file's
// form (nearly every line the program posts), else read and formatted; the
// file is the same either way, without a Decimal read and printed for each of
// a million lines.
struct LineAmount {
  // A view into the row's text, so an object of this type must not be kept beyond the row it was
  // made from.
  std::string_view text;
  bool as_stored = false;
  // Stays zero when the text is used as stored, so it may be read only if as_stored is false;
  // is_zero and the two write functions check that first.
  Decimal value;
  explicit LineAmount(std::string_view stored) : text(stored), as_stored(money_as_stored(stored)) {
    if (!as_stored) value = dec(stored);
  }
  bool is_zero() const { return as_stored ? zero_money_text(text) : value.is_zero(); }
};

// Pairs amount_text with amount, as write_money below pairs money_text with money. The element
// decides which of the two functions is needed, not the value.
void write_amount(Writer& w, std::string_view name, const LineAmount& a) {
  if (a.as_stored)
    w.amount_text(name, a.text);
  else
    w.amount(name, a.value);
}

void write_money(Writer& w, std::string_view name, const LineAmount& a) {
  if (a.as_stored)
    w.money_text(name, a.text);
  else
    w.money(name, a.value);
}

// The note's own columns as its lines use them: a note without a partner
// names "0".
struct NoteParties {
  // Copies rather than views, because they are used again for the note's later rows, when the row
  // they came from is gone.
  std::string customer, supplier;
};

// Opens the Transaction element and leaves it open: ledger_entries adds the lines and closes it
// when the next note or the end of the rows comes. The parties are filled here for write_note_line
// to fall back on.
void write_note_start(Writer& w, const ledger::SaftLedgerRow& n, NoteParties& parties) {
  const auto [month, year] = period_of_date(n.date);
  parties.customer.assign(n.customer_id.empty() ? std::string_view("0") : n.customer_id);
  parties.supplier.assign(n.supplier_id.empty() ? std::string_view("0") : n.supplier_id);
  w.start("Transaction");
  w.text_cut("TransactionID", n.transaction_id, kTxId);
  w.text("Period", std::to_string(month));
  w.text("PeriodYear", std::to_string(year));
  w.text("TransactionDate", n.date);
  w.text_cut("Description", n.description, kDesc);
  w.text("SystemEntryDate", n.date);
  w.text("GLPostingDate", n.date);
  w.text_cut("CustomerID", parties.customer, kId);
  w.text_cut("SupplierID", parties.supplier, kId);
}

void write_note_line(Writer& w, const ledger::SaftLedgerRow& l, const NoteParties& note, std::string& scratch) {
  // The line's own partner wins, and an empty one is taken from the note.
  std::string_view customer = !l.line_customer.empty() ? l.line_customer : std::string_view(note.customer);
  std::string_view supplier = !l.line_supplier.empty() ? l.line_supplier : std::string_view(note.supplier);
  // A line that names nobody on either side takes both partners from the note. With "0" and "0" on
  // the line and a supplier on the note, the line is written with that supplier. A line with one
  // real partner is left as it is.
  if (customer == "0" && supplier == "0") {
    customer = note.customer;
    supplier = note.supplier;
  }
  w.start("TransactionLine");
  w.text("RecordID", std::to_string(l.record_id));
  w.text_cut("AccountID", l.account_code, kAccountId);
  w.text_cut("CustomerID", customer, kId);
  w.text_cut("SupplierID", supplier, kId);
  // The caller's buffer is reused for every line, which spares an allocation per line in a large
  // ledger.
  scratch.assign("Cont ");
  scratch.append(l.account_code);
  w.text_cut("Description", scratch, kDesc);
  // A line with a debit (negative ones included, as the totals count them)
  // is a debit line; only a line without one states its credit.
  const LineAmount debit(l.debit);
  if (!debit.is_zero())
    write_amount(w, "DebitAmount", debit);
  else
    write_amount(w, "CreditAmount", LineAmount(l.credit));
  w.start("TaxInformation");
  w.text("TaxType", l.tax_type);
  w.text("TaxCode", l.tax_code);
  // Percentage and base are written when the line has them; the tax amount is written on every
  // line, as 0.00 when there is none.
  if (l.tax_percentage) write_money(w, "TaxPercentage", LineAmount(*l.tax_percentage));
  if (l.tax_base) write_money(w, "TaxBase", LineAmount(*l.tax_base));
  write_amount(w, "TaxAmount", LineAmount(l.tax_amount ? *l.tax_amount : std::string_view("0.00")));
  w.end("TaxInformation");
  w.end("TransactionLine");
}

void ledger_entries(db::Connection& c, const SaftRequest& r, Writer* w, SaftFigures& fig) {
  if (r.annual) {
    if (w) w->empty("GeneralLedgerEntries");
    return;
  }
  // The count and totals come with the accounts' nets (general_ledger_accounts).
  const SectionFigures& f = fig.ledger;
  if (!w) return;
  w->start("GeneralLedgerEntries");
  w->text("NumberOfEntries", std::to_string(f.count));
  w->money("TotalDebit", f.debit);
  w->money("TotalCredit", f.credit);
  // Journals are grouped by the first 18 characters of their code (the
  // schema's limit), so closings of different months keep apart only when
  // their codes differ within it; a note without lines is left out. Each
  // note is written as its rows come: a note's lines follow it, and a note
  // without lines is a single row without one.
  std::optional<std::string> open_journal;
  // Kept as copies, since they are compared with rows that arrive after the one they came from.
  std::string note_pk, open_code, scratch;
  NoteParties parties;
  bool have_note = false, note_open = false;
  // Expects a note's rows next to each other and the notes ordered by journal. An element is
  // opened when the key changes, so a journal code that came back later would open a second
  // Journal.
  ledger::for_each_saft_ledger_row(c, r.company.id, r.first, r.last, [&](const ledger::SaftLedgerRow& row) {
    if (!have_note || note_pk != row.journal_pk) {
      // The previous Transaction is closed before anything else, because the Journal around it may
      // have to be closed next.
      if (note_open) w->end("Transaction");
      note_open = false;
      have_note = true;
      note_pk.assign(row.journal_pk);
      // Leaves before any element is opened, so a note without lines neither appears itself nor
      // opens a journal that would stay empty.
      if (!row.has_line) return;
      // The journal's code read again only when it differs from the last
      // note's (two codes may still cut to one id).
      if (!open_journal || row.journal_code != open_code) {
        open_code.assign(row.journal_code);
        const std::string id = cut(open_code, kJournalId);
        // Compared in cut form: two codes with the same first 18 characters stay in one Journal,
        // described by the code that opened it.
        if (!open_journal || *open_journal != id) {
          if (open_journal) w->end("Journal");
          open_journal = id;
          w->start("Journal");
          w->text("JournalID", id);
          w->text("Description", cut(journal_description(open_code), kDesc));
          // A journal without a type is written with its code as the type.
          w->text("Type", cut(row.journal_type.empty() ? std::string_view(open_code) : row.journal_type, kShort));
        }
      }
      write_note_start(*w, row, parties);
      note_open = true;
    }
    if (!row.has_line) return;
    write_note_line(*w, row, parties, scratch);
  });
  // Elements are closed in the loop only when a following note arrives, so the last Transaction
  // and Journal are closed here. With no rows, neither is open.
  if (note_open) w->end("Transaction");
  if (open_journal) w->end("Journal");
  w->end("GeneralLedgerEntries");
}

// ---- documents in lei -----------------------------------------------------------

// The lines of one document turned into lei: per (category, rate) group, the
// group's sums converted once and split back over its lines, so the lines add
// up to what the ledger booked.
struct LeiLines {
  // Both run parallel to the input: entry i belongs to line i, whatever group the line was in.
  std::vector<Decimal> base, vat;
  Decimal total_base, total_vat;
};
// Rounding is the reason for the groups. Three lines of 0.10 at a rate of 4.97 would each round to
// 0.50 and give 1.50, while their sum of 0.30 gives 1.49. Converting the sum and splitting it
// keeps the total at 1.49.
LeiLines lines_in_ron(const std::vector<ledger::VatGroupLine>& lines, std::string_view currency,
                      const std::optional<Decimal>& rate) {
  LeiLines out;
  out.base.resize(lines.size());
  out.vat.resize(lines.size());
  // Holds indexes and not amounts, so the converted parts can be put back at their lines' original
  // places.
  std::map<ledger::VatGroupKey, std::vector<std::size_t>> groups;
  for (std::size_t i = 0; i < lines.size(); ++i)
    groups[ledger::VatGroupKey{lines[i].category, ledger::vat_rate_key(lines[i].rate)}].push_back(i);
  for (const auto& [key, idx] : groups) {
    std::vector<Decimal> b, v;
    for (auto i : idx) {
      b.push_back(lines[i].base);
      v.push_back(lines[i].vat);
    }
    // Base and VAT are converted and split separately, each against its own group sum.
    const auto bl = ledger::split_in_ron(b, currency, rate), vl = ledger::split_in_ron(v, currency, rate);
    for (std::size_t k = 0; k < idx.size(); ++k) {
      out.base[idx[k]] = bl[k];
      out.vat[idx[k]] = vl[k];
      out.total_base += bl[k];
      out.total_vat += vl[k];
    }
  }
  return out;
}

// Amounts are in the document's currency; sales_in_ron gives their counterparts in lei by index.
struct SalesLine {
  std::int64_t position = 0;
  std::string description, category, revenue_kind;
  Decimal quantity, unit_price, rate, net, vat;
};
struct SalesDoc {
  std::string id, number, date, contact_id, contact_cui, city, country, currency;
  Decimal net, vat, total;
  // The rate as stored, which may be absent or unusable. Conversions go through
  // ledger::usable_rate and do not read it directly.
  std::optional<double> stored_rate;
  // Decides the invoice type code alone; the amounts are not negated here.
  bool storno = false;
  std::vector<SalesLine> lines;
};
// The result for sales and purchases alike, since purchase_in_ron converts through the same
// function.
struct SalesLei {
  Decimal net, gross, vat;
  LeiLines lines;
  std::optional<Decimal> rate;
  // Collected by the figure passes. The writing passes do not look at it, because run has already
  // refused the file if it was set anywhere.
  bool missing_rate = false;
};

// Turns a document's totals and lines into lei. Both the figure pass and the writing pass call it,
// which is what makes the stated section totals agree with the invoices below them.
SalesLei sales_in_ron(const SalesDoc& d) {
  SalesLei s;
  s.rate = ledger::usable_rate(d.stored_rate);
  s.missing_rate = ledger::lacks_usable_rate(d.currency, s.rate);
  // A document in lei, or one without lines, keeps its own header totals.
  if (d.lines.empty() || ledger::is_ron_currency(d.currency)) {
    s.net = ledger::amount_in_ron(d.net, d.currency, s.rate);
    s.gross = ledger::amount_in_ron(d.total, d.currency, s.rate);
    s.vat = ledger::amount_in_ron(d.vat, d.currency, s.rate);
  }
  std::vector<ledger::VatGroupLine> g;
  for (const auto& l : d.lines) g.push_back({l.category, l.rate, l.net, l.vat});
  // Needed for documents in lei as well, because the writers take the line amounts from here.
  s.lines = lines_in_ron(g, d.currency, s.rate);
  // A foreign document's totals are the sums of its converted lines, not a conversion of its
  // header, and the gross is net plus VAT. Converted on their own, the three could differ by a ban
  // from the lines or from one another.
  if (!d.lines.empty() && !ledger::is_ron_currency(d.currency)) {
    s.net = s.lines.total_base;
    s.vat = s.lines.total_vat;
    s.gross = s.net + s.vat;
  }
  return s;
}

// Gathers rows into documents: start makes one from its first row, add appends a line, and f
// receives it once a row with another id arrives. Rows of one document must therefore be adjacent.
// The document is reused, so f may not keep a reference to it.
template <class Doc, class Row, class Start, class Add>
void for_each_doc(const std::function<void(const std::function<void(const Row&)>&)>& rows, Start start, Add add,
                  const std::function<void(const Doc&)>& f) {
  Doc doc;
  bool have = false;
  rows([&](const Row& r) {
    if (!have || doc.id != r.id) {
      if (have) f(doc);
      doc = start(r);
      have = true;
    }
    // A document without lines arrives as a row without one; it still reaches f, with an empty
    // list.
    if (r.has_line) add(doc, r);
  });
  // The last document has no row after it to trigger its delivery. With no rows at all, f is not
  // called.
  if (have) f(doc);
}

// Reads the period's sales invoices anew on each call; the figure pass and the section each make
// one such read. Text is copied into the document because a document lives longer than the row it
// starts from.
void for_each_sales_doc(db::Connection& c, const SaftRequest& r, const std::function<void(const SalesDoc&)>& f) {
  for_each_doc<SalesDoc, invoicing::SaftSalesRow>(
      [&](const auto& cb) { invoicing::for_each_saft_sales_row(c, r.company.id, r.first, r.last, cb); },
      [](const invoicing::SaftSalesRow& x) {
        SalesDoc d;
        d.id = x.id;
        d.number = x.full_number;
        d.date = x.issue_date;
        d.contact_id = x.contact_id;
        d.contact_cui = x.contact_cui;
        d.city = x.client_city;
        d.country = x.client_country;
        d.currency = x.currency;
        d.net = x.net;
        d.vat = x.vat;
        d.total = x.total;
        d.stored_rate = x.exchange_rate;
        d.storno = x.storno;
        return d;
      },
      [](SalesDoc& d, const invoicing::SaftSalesRow& x) {
        d.lines.push_back({x.position, std::string(x.line_description), std::string(x.vat_category),
                           std::string(x.revenue_kind), x.quantity, x.unit_price, x.vat_rate, x.line_net,
                           x.line_vat});
      },
      f);
}

// An empty or unknown kind is booked as goods sold, 707. Surrounding spaces are ignored, but the
// case of the letters matters.
const char* revenue_account(std::string_view kind) {
  const std::string k = text::trim(kind);
  if (k == "product") return "701";
  if (k == "service") return "704";
  if (k == "reduction") return "709";
  return "707";
}

// Writes one line for sales and purchases; callers tell them apart by account, tax code and
// indicator, "C" for sales and "D" for purchases. Amounts must already be in lei. The base appears
// twice, as the line amount and as the tax base.
void write_invoice_line(Writer& w, std::int64_t number, std::string_view account, const Decimal& qty,
                        const Decimal& price, std::string_view date, std::string_view description,
                        const char* tax_code, const Decimal& pct, const Decimal& base, const Decimal& vat,
                        const char* indicator) {
  w.start("InvoiceLine");
  w.text("LineNumber", std::to_string(number));
  w.text("AccountID", account);
  w.text("Quantity", fixed_cut(qty, 6));
  w.money("UnitPrice", price);
  w.text("TaxPointDate", date);
  w.text("Description", cut(description, kDesc));
  w.amount("InvoiceLineAmount", base);
  w.text("DebitCreditIndicator", indicator);
  // Type "300" is the one tax_table gives its entries, so a line's code is looked up under the
  // same type.
  w.tax_information("300", tax_code, pct, base, vat);
  w.end("InvoiceLine");
}

// The customer's side is the debit, with VAT, and revenue the credit, without it. An invoice of
// 100 plus 19 VAT adds 119 and 100, so the two totals are not meant to be equal.
SectionFigures sales_figures(db::Connection& c, const SaftRequest& r, MissingRates& missing) {
  SectionFigures f;
  for_each_sales_doc(c, r, [&](const SalesDoc& d) {
    const SalesLei s = sales_in_ron(d);
    if (s.missing_rate) missing.refs.push_back(d.number);
    ++f.count;
    f.debit += s.gross;
    f.credit += s.net;
  });
  return f;
}

// The section (into a writer), its figures already counted (sales_figures).
void sales_invoices(db::Connection& c, const SaftRequest& r, Writer* w, const SectionFigures& f) {
  w->start("SalesInvoices");
  w->text("NumberOfEntries", std::to_string(f.count));
  w->money("TotalDebit", f.debit);
  w->money("TotalCredit", f.credit);
  // A second read of the same invoices. The totals above come from the first, so the data must not
  // change in between, or they would no longer match the entries.
  for_each_sales_doc(c, r, [&](const SalesDoc& d) {
    const SalesLei s = sales_in_ron(d);
    w->start("Invoice");
    w->text("InvoiceNo", cut(d.number, kName70));
    w->start("CustomerInfo");
    // Built by the same function as the ids in the Customers section, so the reference finds its
    // record there.
    w->text("CustomerID", cut(ledger::saft_partner_id(d.contact_cui, d.contact_id), kId));
    w->start("BillingAddress");
    w->text("City", d.city.empty() ? std::string("N/A") : cut(d.city, kCity));
    w->text("Country", country_code(d.country));
    w->text("AddressType", "BillingAddress");
    w->end("BillingAddress");
    w->end("CustomerInfo");
    w->text("AccountID", "4111");
    w->text("InvoiceDate", d.date);
    // A storno is stated as type 381, any other sales invoice as 380.
    w->text("InvoiceType", d.storno ? "381" : "380");
    w->text("SelfBillingIndicator", "0");
    if (d.lines.empty()) {
      // An invoice stored without lines gets one line with the whole net and VAT: quantity 1, and
      // the net as its unit price.
      write_invoice_line(*w, 1, "707", Decimal::from_int(1), s.net, d.date, "Servicii",
                         ledger::saft_tax_code("S", Decimal(), false), Decimal(), s.net, s.vat, "C");
    }
    for (std::size_t i = 0; i < d.lines.size(); ++i) {
      const SalesLine& l = d.lines[i];
      // The unit price is converted by itself, while the line amount is a share of its group. In a
      // foreign currency, quantity times price can therefore differ slightly from the line amount.
      write_invoice_line(*w, l.position, revenue_account(l.revenue_kind), l.quantity,
                         ledger::amount_in_ron(l.unit_price, d.currency, s.rate), d.date, l.description,
                         ledger::saft_tax_code(l.category, l.rate, false), l.rate, s.lines.base[i], s.lines.vat[i],
                         "C");
    }
    w->start("InvoiceDocumentTotals");
    w->money("NetTotal", s.net);
    w->money("GrossTotal", s.gross);
    w->end("InvoiceDocumentTotals");
    w->end("Invoice");
  });
  w->end("SalesInvoices");
}

// One group of the VAT breakdown, per category and rate, and not an article line;
// purchase_file_lines matches the article lines to these groups.
struct PurchaseLine {
  std::string category;
  Decimal rate, base, vat;
};
struct PurchaseDoc {
  std::string id, cui, date, currency, number;
  Decimal net, vat, total;
  std::optional<double> stored_rate;
  std::vector<PurchaseLine> lines;
};

// A rate strictly between 0 and 1 is taken as a fraction: 0.19 becomes 19.00. Zero, 1 and larger
// values stay as they are, so 19 remains 19.
Decimal normalised_rate(const Decimal& r) {
  if (r > Decimal() && r < Decimal::from_int(1)) return (r * Decimal::from_int(100)).round_dp(2);
  return r;
}

// Series "AB" and number "12" give "AB-12". One of them alone is used when the other is null; in
// the remaining cases, such as an empty text in one of them, the invoice's id takes the place of a
// number.
std::string received_number(const invoicing::SaftPurchaseRow& x) {
  const bool s = x.series && !x.series->empty(), n = x.number && !x.number->empty();
  if (s && n) return std::string(*x.series) + "-" + std::string(*x.number);
  if (s && !x.number) return std::string(*x.series);
  if (!x.series && n) return std::string(*x.number);
  return std::string(x.id);
}

// The received invoices of the period the books hold: one held back for
// review (its payable at odds with its lines, still waiting) has no purchase
// journal, so the section leaves it out as the general ledger does.
void for_each_purchase_doc(db::Connection& c, const SaftRequest& r,
                           const std::function<void(const PurchaseDoc&)>& each) {
  // Read for all dates rather than for the period, as the set serves only to look up the ids of
  // the invoices that the period's read delivers.
  std::unordered_set<std::string> held;
  for (const auto& h : invoicing::received_held_for_review(c, r.company.id, "0000-01-01", "9999-12-31"))
    held.insert(h.id);
  // The filter sits behind the grouping, so it decides on whole invoices. Figures and section both
  // go through it and leave out the same ones.
  const std::function<void(const PurchaseDoc&)> f = [&](const PurchaseDoc& d) {
    if (held.count(d.id) == 0) each(d);
  };
  for_each_doc<PurchaseDoc, invoicing::SaftPurchaseRow>(
      [&](const auto& cb) { invoicing::for_each_saft_purchase_row(c, r.company.id, r.first, r.last, cb); },
      [](const invoicing::SaftPurchaseRow& x) {
        PurchaseDoc d;
        d.id = x.id;
        d.cui = x.issuer_cui;
        d.date = x.issue_date;
        d.currency = x.currency;
        d.number = received_number(x);
        d.net = x.net;
        d.vat = x.vat;
        d.total = x.total;
        d.stored_rate = x.exchange_rate;
        return d;
      },
      [](PurchaseDoc& d, const invoicing::SaftPurchaseRow& x) {
        // The rate is brought to percent as the line is read, so tax codes, group keys and the
        // match with article lines all see one form.
        d.lines.push_back({std::string(x.vat_category), normalised_rate(x.vat_rate), x.base, x.line_vat});
      },
      f);
}

// Fills just what sales_in_ron reads; the number, partner and date stay empty, so the temporary
// document is of no use beyond the conversion.
SalesLei purchase_in_ron(const PurchaseDoc& d) {
  SalesDoc s;
  s.currency = d.currency;
  s.net = d.net;
  s.vat = d.vat;
  s.total = d.total;
  s.stored_rate = d.stored_rate;
  for (const auto& l : d.lines) {
    SalesLine x;
    x.category = l.category;
    x.rate = l.rate;
    x.net = l.base;
    x.vat = l.vat;
    s.lines.push_back(std::move(x));
  }
  return sales_in_ron(s);
}

// The mirror of the sales side: the net is the debit and the amount owed to the supplier, VAT
// included, the credit.
SectionFigures purchase_figures(db::Connection& c, const SaftRequest& r, MissingRates& missing) {
  SectionFigures f;
  for_each_purchase_doc(c, r, [&](const PurchaseDoc& d) {
    const SalesLei s = purchase_in_ron(d);
    if (s.missing_rate) missing.refs.push_back(d.number);
    ++f.count;
    f.debit += s.net;
    f.credit += s.gross;
  });
  return f;
}

// A supplier's address as its partner record holds it.
struct PartnerAddress {
  // The country is already reduced by country_code, so write_address can take it unchanged.
  std::string street, city, postal_code, county, country;
};

// The address of each supplier by its id in the file: that of the first of
// its partner records, by name, that is a supplier (or both), else of the
// first of any kind, as the suppliers' section lists them.
std::unordered_map<std::string, PartnerAddress> supplier_addresses(db::Connection& c, const SaftRequest& r) {
  std::unordered_map<std::string, PartnerAddress> out;
  std::unordered_set<std::string> of_supplier;
  contacts::for_each_saft_contact(c, r.company.id, [&](const contacts::SaftContactRow& k) {
    const std::string id = ledger::saft_partner_id(k.cui, k.id);
    const bool supplier = type_matches(k.contact_type, "SUPPLIER") || type_matches(k.contact_type, "BOTH");
    // An address found on a supplier's contact is final. One from another kind of contact only
    // fills a gap and gives way when a supplier with the same id comes later.
    if (of_supplier.count(id) || (out.count(id) && !supplier)) return;
    out[id] = PartnerAddress{std::string(k.address), std::string(k.city), std::string(k.postal_code),
                             std::string(k.county), country_code(k.country)};
    if (supplier) of_supplier.insert(id);
  });
  return out;
}

// `total` in parts weighed by `weights`, each to the ban, adding up to it
// exactly: each part is the rounded running share less the ones before it.
std::vector<Decimal> split_by_weight(const Decimal& total, const std::vector<Decimal>& weights) {
  // A total of 10.00 over weights 1, 1 and 1 has running shares 3.33, 6.67 and 10.00, hence parts
  // 3.33, 3.34 and 3.33. The weights must not sum to zero, which purchase_file_lines checks before
  // calling.
  Decimal sum;
  for (const auto& w : weights) sum += w;
  std::vector<Decimal> out;
  Decimal running, given;
  for (const auto& w : weights) {
    running += w;
    const Decimal upto = Decimal::divide(total * running, sum, 2);
    out.push_back(upto - given);
    given = upto;
  }
  return out;
}

// One document line of a purchase as the file states it, in lei.
struct PurchaseFileLine {
  // The number the line has on the invoice, while the fallback by VAT groups counts from 1.
  std::int64_t position = 0;
  std::string description, account, category;
  Decimal quantity, unit_price, rate, base, vat;
};

// The invoice's own lines, each with the account the books debit, its share
// of its VAT group's base and VAT in lei, when they account for the VAT
// breakdown exactly: every line of a group the breakdown has, every group's
// base the sum of its lines. None otherwise: the file then states the
// breakdown's groups, all that is known.
std::optional<std::vector<PurchaseFileLine>> purchase_file_lines(invoicing::PurchaseAccounts& accounts,
                                                                 const PurchaseDoc& d, const SalesLei& s) {
  if (d.lines.empty()) return std::nullopt;
  const auto booked = accounts.lines(d.id, d.cui);
  if (booked.empty()) return std::nullopt;
  // Makes the breakdown's groups and the article lines comparable: category without surrounding
  // spaces, rate as its integer key.
  auto key = [](std::string_view category, const Decimal& rate) {
    return std::pair<std::string, std::int64_t>{trim(category), ledger::vat_rate_key(rate)};
  };
  std::map<std::pair<std::string, std::int64_t>, std::size_t> group_of;
  // Two groups with the same key would leave it open which one a line belongs to, so the invoice
  // falls back to its breakdown.
  for (std::size_t i = 0; i < d.lines.size(); ++i)
    if (!group_of.emplace(key(d.lines[i].category, d.lines[i].rate), i).second) return std::nullopt;
  std::vector<std::vector<std::size_t>> members(d.lines.size());
  std::vector<Decimal> amounts(booked.size()), quantities(booked.size());
  for (std::size_t n = 0; n < booked.size(); ++n) {
    const auto& l = booked[n].line;
    const auto amount = Decimal::parse(trim(l.line_amount));
    const auto qty = Decimal::parse(trim(l.quantity));
    // One unreadable amount or quantity gives up the article lines of the whole invoice, since a
    // list with a gap would not add up to the base.
    if (!amount || !qty) return std::nullopt;
    amounts[n] = *amount;
    quantities[n] = *qty;
    // A line without a category counts as standard, and one without a rate as zero percent. These
    // defaults can lead to a group the breakdown lacks, and then the fallback applies.
    const std::string category = trim(l.vat_category.value_or("S"));
    const Decimal rate = normalised_rate(dec(l.vat_rate.value_or("0")));
    auto g = group_of.find(key(category.empty() ? "S" : category, rate));
    if (g == group_of.end()) return std::nullopt;
    members[g->second].push_back(n);
  }
  for (std::size_t i = 0; i < d.lines.size(); ++i) {
    Decimal sum;
    for (auto n : members[i]) sum += amounts[n];
    // Compared at two decimals in the invoice's own currency: lines of 60.00 and 40.00 match a
    // base of 100.00, but not one of 99.99. A zero sum is refused too, because it becomes the
    // divisor in split_by_weight.
    if (members[i].empty() || sum.round_dp(2) != d.lines[i].base.round_dp(2) || sum.is_zero()) return std::nullopt;
  }
  // Sized in advance and filled by index, so the lines keep their order on the invoice although
  // they are worked through group by group.
  std::vector<PurchaseFileLine> out(booked.size());
  for (std::size_t i = 0; i < d.lines.size(); ++i) {
    std::vector<Decimal> weights;
    for (auto n : members[i]) weights.push_back(amounts[n]);
    // Splits the amounts already converted to lei, so the lines of a group add up to the group
    // exactly. VAT is shared out by the net amounts as well, which is proportionate because a
    // group has a single rate.
    const auto bases = split_by_weight(s.lines.base[i], weights);
    const auto vats = split_by_weight(s.lines.vat[i], weights);
    for (std::size_t k = 0; k < members[i].size(); ++k) {
      const auto n = members[i][k];
      const auto& b = booked[n];
      PurchaseFileLine& f = out[n];
      f.position = b.line.position;
      f.description = trim(b.line.name).empty() ? std::string("Achiziție") : trim(b.line.name);
      f.account = b.account;
      // Category and rate come from the group, so all its lines get the same tax code.
      f.category = d.lines[i].category;
      f.rate = d.lines[i].rate;
      f.quantity = quantities[n];
      f.base = bases[k];
      f.vat = vats[k];
      // A readable stored price is converted. Otherwise the price is derived from the line's
      // share: a base of 100 over quantity 4 gives 25.00, and a zero quantity gives the base
      // itself.
      const auto price = b.line.unit_price ? Decimal::parse(trim(*b.line.unit_price)) : std::nullopt;
      if (price)
        f.unit_price = ledger::amount_in_ron(*price, d.currency, s.rate);
      else
        f.unit_price = quantities[n].is_zero() ? f.base : Decimal::divide(f.base, quantities[n], 2);
    }
  }
  return out;
}

// The section (into a writer), its figures already counted (purchase_figures).
void purchase_invoices(db::Connection& c, const SaftRequest& r, Writer* w, const SectionFigures& f) {
  w->start("PurchaseInvoices");
  w->text("NumberOfEntries", std::to_string(f.count));
  w->money("TotalDebit", f.debit);
  w->money("TotalCredit", f.credit);
  // Built once before the invoices are read, so the contacts are not gone through again for each
  // of them.
  const auto addresses = supplier_addresses(c, r);
  invoicing::PurchaseAccounts accounts(c, r.company.id);
  for_each_purchase_doc(c, r, [&](const PurchaseDoc& d) {
    const SalesLei s = purchase_in_ron(d);
    w->start("Invoice");
    w->text("InvoiceNo", cut(d.number, kName70));
    w->start("SupplierInfo");
    const std::string supplier = ledger::saft_partner_id(d.cui, d.id);
    w->text("SupplierID", cut(supplier, kId));
    // A supplier without a contact has no address here; its billing address then holds just the
    // city "N/A" and the country "RO".
    if (auto a = addresses.find(supplier); a != addresses.end())
      write_address(*w, a->second.street, a->second.city, a->second.postal_code, a->second.county, a->second.country,
                    "BillingAddress", "BillingAddress");
    else
      write_address(*w, "", "", "", "", "RO", "BillingAddress", "BillingAddress");
    w->end("SupplierInfo");
    w->text("AccountID", "401");
    w->text("InvoiceDate", d.date);
    w->text("InvoiceType", "380");
    w->text("SelfBillingIndicator", "0");
    // With no breakdown, one line carries the whole invoice, and its rate is derived as a whole
    // percent: VAT of 190 on a net of 1000 gives 19. A net of zero or less leaves the rate at zero
    // and avoids the division.
    if (d.lines.empty()) {
      Decimal rate;
      if (s.net > Decimal()) rate = Decimal::divide(s.vat * Decimal::from_int(100), s.net, 0);
      write_invoice_line(*w, 1, "607", Decimal::from_int(1), s.net, d.date, "Achiziție",
                         ledger::saft_tax_code("S", rate, true), rate, s.net, s.vat, "D");
    } else if (const auto lines = purchase_file_lines(accounts, d, s)) {
      // The invoice's own lines, with the accounts the books debit, when they account for the
      // breakdown.
      for (const auto& l : *lines)
        write_invoice_line(*w, l.position, l.account, l.quantity, l.unit_price, d.date, l.description,
                           ledger::saft_tax_code(l.category, l.rate, true), l.rate, l.base, l.vat, "D");
    } else {
      // Otherwise there is one line per VAT group: quantity 1, the group's base as the price, and
      // account 607.
      for (std::size_t i = 0; i < d.lines.size(); ++i) {
        const PurchaseLine& l = d.lines[i];
        write_invoice_line(*w, static_cast<std::int64_t>(i + 1), "607", Decimal::from_int(1), s.lines.base[i],
                           d.date, "Achiziție", ledger::saft_tax_code(l.category, l.rate, true), l.rate,
                           s.lines.base[i], s.lines.vat[i], "D");
      }
    }
    w->start("InvoiceDocumentTotals");
    w->money("NetTotal", s.net);
    w->money("GrossTotal", s.gross);
    w->end("InvoiceDocumentTotals");
    w->end("Invoice");
  });
  w->end("PurchaseInvoices");
}

// ---- payments -------------------------------------------------------------------

const char* payment_method_code(std::string_view method) {
  // Whole words are compared, in lower case and without trimming: "OP" gives "03", while "transfer
  // bancar" matches nothing and gives "99".
  const std::string m = text::ascii_lower(method);
  for (const char* x : {"cash", "numerar"})
    if (m == x) return "01";
  for (const char* x : {"comp", "offset", "netting", "compensare"})
    if (m == x) return "02";
  for (const char* x : {"op", "cec", "bank", "card", "check", "bancar", "cheque", "transfer", "virament"})
    if (m == x) return "03";
  return "99";
}

struct PaymentLei {
  Decimal amount;
  bool missing_rate = false;
};
PaymentLei payment_in_ron(const payments::SaftPaymentRow& p, std::string_view currency,
                          const std::optional<double>& invoice_rate) {
  // The rate noted on the payment comes before the invoice's, since the money may have moved on
  // another day. The payment is reported as lacking a rate only when neither can be used.
  auto rate = ledger::usable_rate(p.payment_rate);
  if (!rate) rate = ledger::usable_rate(invoice_rate);
  return {ledger::amount_in_ron(p.amount, currency, rate), ledger::lacks_usable_rate(currency, rate)};
}

// Declared ahead because the payments need it, while its definition stands with the goods
// movements.
std::string movement_partner(std::string_view stored);

// One payment as the section lists it: a customer's receipt (the bank or cash
// debited) or a payment to a supplier (credited), with the document it is
// known by and its partner.
struct PaymentEntry {
  // Points at the row being read, so an entry is valid only during the callback that receives it.
  const payments::SaftPaymentRow* row = nullptr;
  // Decides the side of the totals, the indicator, which partner element is filled and which
  // journal the account is looked up in.
  bool to_supplier = false;
  std::string currency, partner, document;
  std::optional<double> invoice_rate;
};

// The number of the document a payment is known by: the reference it was
// entered with (the payment order's or the receipt's number); for one made
// from a bank statement line, that statement's number; without either, the
// number of the invoice it settles. Never an id of the program's own.
std::string payment_document(db::Connection& c, const SaftRequest& r, const payments::SaftPaymentRow& p,
                             const std::string& invoice_number) {
  if (p.reference) {
    const std::string ref = trim(*p.reference);
    // The text after the prefix leads to the statement's number. If no statement is found, the
    // prefixed reference itself is not written, and the invoice's number is used below.
    if (ref.starts_with(bank::kPaymentReferencePrefix)) {
      if (auto n = bank::saft_statement_number(c, r.company.id, ref.substr(bank::kPaymentReferencePrefix.size())))
        return *n;
    } else if (!ref.empty()) {
      // Returned as it was entered; the trimmed copy serves only the tests above.
      return std::string(*p.reference);
    }
  }
  // The payment's own id is the last resort, for an invoice whose number is empty.
  return invoice_number.empty() ? std::string(p.id) : invoice_number;
}

// The period's payments, the receipts first, then the payments to suppliers,
// each with the invoice it pays; one whose invoice is gone is not listed.
void for_each_payment(db::Connection& c, const SaftRequest& r, const std::function<void(const PaymentEntry&)>& f) {
  payments::for_each_saft_payment(c, r.company.id, r.first, r.last, [&](const payments::SaftPaymentRow& p) {
    const auto inv = invoicing::saft_invoice_party(c, p.invoice_id);
    if (!inv) return;
    // The entry carries the invoice's currency and rate, because the payment row supplies only its
    // amount and possibly a rate of its own.
    f(PaymentEntry{&p, false, inv->currency, ledger::saft_partner_id(inv->contact_cui, inv->contact_id),
                   payment_document(c, r, p, inv->number), inv->exchange_rate});
  });
  payments::for_each_saft_supplier_payment(c, r.company.id, r.first, r.last, [&](const payments::SaftPaymentRow& p) {
    const auto inv = invoicing::saft_received_party(c, r.company.id, p.invoice_id);
    if (!inv) return;
    // An issuer without a fiscal code becomes "0", the record that the Suppliers section adds for
    // lines without a partner.
    f(PaymentEntry{&p, true, inv->currency, movement_partner(inv->issuer_cui), payment_document(c, r, p, inv->number),
                   inv->exchange_rate});
  });
}

// Receipts on the debit side, payments to suppliers on the credit side.
SectionFigures payment_figures(db::Connection& c, const SaftRequest& r, MissingRates& missing) {
  SectionFigures f;
  for_each_payment(c, r, [&](const PaymentEntry& e) {
    const PaymentLei a = payment_in_ron(*e.row, e.currency, e.invoice_rate);
    if (a.missing_rate) missing.refs.push_back(e.document);
    ++f.count;
    (e.to_supplier ? f.credit : f.debit) += a.amount;
  });
  return f;
}

// The section (into a writer), its figures already counted (payment_figures).
void payments_section(db::Connection& c, const SaftRequest& r, Writer* w, const SectionFigures& f) {
  w->start("Payments");
  w->text("NumberOfEntries", std::to_string(f.count));
  w->money("TotalDebit", f.debit);
  w->money("TotalCredit", f.credit);
  // Goes through the same entries and conversion as payment_figures, so the lines add up to the
  // totals written above.
  for_each_payment(c, r, [&](const PaymentEntry& e) {
    const payments::SaftPaymentRow& p = *e.row;
    const Decimal amount = payment_in_ron(p, e.currency, e.invoice_rate).amount;
    // A payment without a method text is treated as a transfer, which gives code "03".
    const std::string_view method = p.method_text ? p.method : std::string_view("transfer");
    const char* code = payment_method_code(method);
    w->start("Payment");
    w->text("PaymentRefNo", cut(e.document, kId));
    // Keeps the date part and drops a time that may follow it.
    w->text("TransactionDate", std::string(p.paid_at.substr(0, 10)));
    w->text("PaymentMethod", code);
    w->text("Description", cut(std::string("Plată ") + code + " " + e.document, kDesc));
    // The account the payment's journal moved; before the ledger has it,
    // the one its posting would use.
    std::string account =
        ledger::saft_treasury_account(c, r.company.id, e.to_supplier ? "RECEIVED_PAYMENT" : "PAYMENT", p.id)
            .value_or("");
    if (account.empty()) {
      const bool cash = ledger::is_cash_method(method);
      const bool foreign = !ledger::is_ron_currency(e.currency);
      // Four accounts from two questions: cash in lei 5311, cash in another currency 5314, bank in
      // lei 5121, bank in another currency 5124.
      account = cash ? (foreign ? "5314" : "5311") : (foreign ? "5124" : "5121");
    }
    const std::string partner = cut(e.partner, kId);
    w->start("PaymentLine");
    w->text("AccountID", cut(account, kAccountId));
    // The partner goes on the side the payment belongs to, and the other side names "0".
    w->text("CustomerID", e.to_supplier ? std::string("0") : partner);
    w->text("SupplierID", e.to_supplier ? partner : std::string("0"));
    w->text("DebitCreditIndicator", e.to_supplier ? "C" : "D");
    w->amount("PaymentLineAmount", amount);
    // A payment carries no tax: the rate and the tax amount are zero, and the payment itself
    // stands as the base.
    w->tax_information("000", "000000", Decimal(), amount, Decimal());
    w->end("PaymentLine");
    w->end("Payment");
  });
  w->end("Payments");
}

// ---- movement of goods ----------------------------------------------------------

std::string conv_factor(std::string_view stored) {
  // A missing or unreadable factor becomes 1, which leaves quantities as they are.
  const auto v = Decimal::parse(text::trim(stored));
  return v ? v->to_string() : std::string("1");
}

// A movement line's partner: the form's "0" where the line names none (the
// table's default "0" included), else the partner's SAF-T id.
std::string movement_partner(std::string_view stored) {
  const std::string t = trim(stored);
  if (t.empty() || t == "0") return "0";
  // No contact id is at hand here, so the second argument is empty and the id rests on the stored
  // text alone.
  return ledger::saft_partner_id(t, "");
}

struct MovementLine {
  std::int64_t number = 1;
  std::string product, account, customer, supplier, unit, factor, subtype;
  std::optional<std::string> comments;
  Decimal qty, value;
  // Decides whether the quantity counts as received or as issued in the section's totals.
  bool receipt = true;
};
struct Movement {
  std::string id, ref, date, type, direction;
  std::optional<std::string> posting_date, document_type, document_number;
  std::vector<MovementLine> lines;
};

// Delivers movements from two sources in turn, the recorded ones first and then those made from
// stock documents. Both loops share one movement object and one set of references, so a stock
// document can see which references are taken.
void for_each_movement(db::Connection& c, const SaftRequest& r, const std::function<void(const Movement&)>& f) {
  Movement m;
  bool have = false;
  auto opt = [](const std::optional<std::string_view>& v) {
    return v ? std::optional<std::string>(std::string(*v)) : std::nullopt;
  };
  // The references the file has given, each movement's its own.
  std::unordered_set<std::string> refs;
  stock::for_each_saft_movement_row(c, r.company.id, r.first, r.last, [&](const stock::SaftMovementRow& x) {
    if (!have || m.id != x.id) {
      if (have) f(m);
      // Stored in cut form, because two references that differ only after 35 characters would look
      // the same in the file.
      refs.insert(cut(std::string(x.ref), kId));
      m = Movement{std::string(x.id),        std::string(x.ref), std::string(x.date), std::string(x.movement_type),
                   std::string(x.direction), opt(x.posting_date), opt(x.document_type), opt(x.document_number),
                   {}};
      have = true;
    }
    // A movement without lines is still passed on, and movement_of_goods decides what to do with
    // it.
    if (!x.has_line) return;
    MovementLine l;
    l.number = x.line_number;
    l.product = x.product_code;
    l.account = x.account;
    l.customer = movement_partner(x.customer);
    l.supplier = movement_partner(x.supplier);
    l.unit = x.unit;
    l.factor = conv_factor(x.conv_factor);
    l.subtype = x.subtype;
    l.comments = opt(x.comments);
    l.qty = x.quantity;
    l.value = x.book_value;
    // Direction is read without regard to case, and anything other than "in" counts as an issue.
    l.receipt = text::ascii_lower(x.direction) == "in";
    m.lines.push_back(std::move(l));
  });
  // Delivers the last recorded movement. The flag is cleared right after, or the second loop would
  // deliver it again when its first row arrives.
  if (have) f(m);
  // The stock documents: each document's card rows as one movement; a
  // delivery note names its number and its customer.
  have = false;
  std::string key;
  const auto notes = stock_documents::saft_delivery_notes(c, r.company.id, r.first, r.last);
  std::unordered_map<std::string, std::string> cui_of;  // contact id → fiscal code
  // The contacts are read only if the period has delivery notes, the one kind of document that
  // needs a customer's fiscal code.
  if (!notes.empty())
    contacts::for_each_saft_contact(c, r.company.id, [&](const contacts::SaftContactRow& k) {
      cui_of.emplace(std::string(k.id), std::string(k.cui));
    });
  const auto orders = production::saft_order_numbers(c, r.company.id, r.first, r.last);
  // A reception note's supplier is the issuer of its received invoice, the
  // partner the file's suppliers hold; "0" for a note without one.
  std::unordered_map<std::string, std::string> issuer_of;  // received invoice id → partner id
  // Remembers each answer, "0" for an unknown invoice included, so several notes for one invoice
  // cost a single lookup.
  auto supplier_of = [&](std::string_view invoice_id) {
    auto it = issuer_of.find(std::string(invoice_id));
    if (it == issuer_of.end()) {
      const auto inv = invoicing::saft_received_party(c, r.company.id, invoice_id);
      it = issuer_of.emplace(std::string(invoice_id), inv ? movement_partner(inv->issuer_cui) : std::string("0")).first;
    }
    return it->second;
  };
  // Set at a document's first row and given to all its lines, so they live outside the callback.
  std::string customer = "0", supplier = "0";
  stock::for_each_saft_stock_doc_row(c, r.company.id, r.first, r.last, [&](const stock::SaftStockDocRow& x) {
    // Kind, id and date together identify a movement, so a document that moved stock on two days
    // becomes two. The separator keeps the three parts from running into one another.
    const std::string k = std::string(x.kind) + "\x1f" + std::string(x.doc_id) + "\x1f" + std::string(x.date);
    const codes::StockMovementCodes& kind_codes = codes::saft_stock_movement_codes(x.kind);
    if (!have || key != k) {
      if (have) f(m);
      key = k;
      // The id without its dashes, which turns a 36-character id with four dashes into 32 and
      // leaves room for the prefix within the limit of 35.
      std::string compact;
      for (char ch : x.doc_id)
        if (ch != '-') compact += ch;
      // A movement typed by hand keeps its own document type and reference.
      const bool manual = x.kind == "MANUAL";
      // The id serves as the document number until something better is found below.
      std::string doc_type = kind_codes.document_type, doc_number(x.doc_id);
      if (manual && x.doc_type && !text::trim(*x.doc_type).empty()) doc_type = text::trim(*x.doc_type);
      // The document's number as the user sees it, where it has one.
      std::string shown;
      if (x.doc_number && !x.doc_number->empty()) shown = *x.doc_number;
      customer = "0";
      supplier = "0";
      if (x.kind == "AVIZ")
        if (auto it = notes.find(std::string(x.doc_id)); it != notes.end()) {
          // An empty number on the note does not replace the one the row already gave.
          if (!it->second.number.empty()) shown = it->second.number;
          const auto cui = cui_of.find(it->second.contact_id);
          // Works like the ids in the Customers section: the fiscal code comes first, with the
          // contact's id for a contact without one or one not found.
          customer = ledger::saft_partner_id(cui == cui_of.end() ? std::string() : cui->second, it->second.contact_id);
        }
      if (x.kind == "PRODUCTION")
        if (auto it = orders.find(std::string(x.doc_id)); it != orders.end()) shown = it->second;
      if (x.kind == "NIR" && x.received_invoice_id) supplier = supplier_of(*x.received_invoice_id);
      // A disassembly, a count and a sales invoice's discharge by the numbers they took when they moved stock.
      if (x.kind == "DEZMEMBRARE" || x.kind == "INVENTORY" || x.kind == "INVOICE") {
        const auto named = ledger::named_documents(c, r.company.id, {{std::string(x.kind), std::string(x.doc_id)}});
        if (auto it = named.begin(); it != named.end()) shown = it->second.number;
      }
      // A movement by hand by the reference it was written with (its number,
      // when none was typed); an opening stock's row names its product's id,
      // which no user reads: it is the product's opening stock, by the code
      // the file's product records carry.
      if (manual && x.doc_type.value_or("") == "STOC_INITIAL")
        shown = "Stoc inițial " + std::string(x.product_code);
      else if (manual && x.doc_ref && !text::trim(*x.doc_ref).empty())
        shown = text::trim(*x.doc_ref);
      if (!shown.empty()) doc_number = shown;
      // The movement is referred to by its document's number; should another
      // movement of the file hold that text already (a note and a delivery
      // note both numbered 7), the kind's prefix tells them apart, and only
      // then the document's id.
      std::string ref = kind_codes.prefix + compact;
      if (!shown.empty())
        for (const std::string& candidate : {shown, kind_codes.prefix + " " + shown})
          if (!refs.count(cut(candidate, kId))) {
            ref = candidate;
            break;
          }
      // Whichever reference was chosen is recorded, so later movements avoid it too.
      refs.insert(cut(ref, kId));
      // The posting date is left empty, so no separate posting date is written for these
      // movements.
      m = Movement{std::string(x.doc_id), ref, std::string(x.date), kind_codes.type,
                   "", std::nullopt, doc_type, doc_number, {}};
      have = true;
    }
    MovementLine l;
    // Numbers the lines from 1 in the order the rows arrive, starting again with every movement.
    l.number = static_cast<std::int64_t>(m.lines.size() + 1);
    l.product = x.product_code;
    l.account = x.stock_account;
    l.customer = customer;
    l.supplier = supplier;
    l.unit = ubl::unit_code(x.unit);
    l.factor = "1";
    l.subtype = x.receipt ? kind_codes.subtype_in : kind_codes.subtype_out;
    // Quantities are stated without a sign; the direction shows in the subtype and in which total
    // the line joins.
    l.qty = x.qty.abs();
    l.value = x.value;
    l.receipt = x.receipt;
    m.lines.push_back(std::move(l));
  });
  if (have) f(m);
}

// Goes through the movements twice when writing, since the line count and quantities stand before
// them. The first pass is the whole work of a run without a writer.
void movement_of_goods(db::Connection& c, const SaftRequest& r, Writer* w, SaftFigures& fig) {
  std::uint64_t movements = 0;
  fig.movement_lines = 0;
  // Reset before the sums, so the results do not depend on what the figures held before.
  fig.quantity_received = fig.quantity_issued = Decimal();
  for_each_movement(c, r, [&](const Movement& m) {
    ++movements;
    for (const auto& l : m.lines) {
      ++fig.movement_lines;
      (l.receipt ? fig.quantity_received : fig.quantity_issued) += l.qty;
    }
  });
  if (!w) return;
  // No movement at all gives an empty element, without the zero totals.
  if (movements == 0) {
    w->empty("MovementOfGoods");
    return;
  }
  w->start("MovementOfGoods");
  w->text("NumberOfMovementLines", std::to_string(fig.movement_lines));
  w->text("TotalQuantityReceived", fixed_cut(fig.quantity_received, 6));
  w->text("TotalQuantityIssued", fixed_cut(fig.quantity_issued, 6));
  for_each_movement(c, r, [&](const Movement& m) {
    // A movement without lines is left out of the output and adds nothing to the totals, though it
    // does count above when deciding whether the section is empty.
    if (m.lines.empty()) return;
    w->start("StockMovement");
    w->text("MovementReference", cut(m.ref, kId));
    w->text("MovementDate", m.date);
    // Stated only when it says something the movement's date does not.
    if (m.posting_date && !m.posting_date->empty() && *m.posting_date != m.date)
      w->text("MovementPostingDate", *m.posting_date);
    w->text("MovementType", m.type);
    // Needs both parts to be present and at least one of them to have text, which avoids a
    // reference made of two empty elements.
    if (m.document_type && m.document_number && (!m.document_type->empty() || !m.document_number->empty())) {
      w->start("DocumentReference");
      w->text("DocumentType", cut(*m.document_type, kShort));
      w->text("DocumentNumber", cut(*m.document_number, kId));
      w->end("DocumentReference");
    }
    for (const auto& l : m.lines) {
      w->start("StockMovementLine");
      w->text("LineNumber", std::to_string(l.number));
      w->text("AccountID", cut(l.account, kId));
      w->text("CustomerID", cut(l.customer, kId));
      w->text("SupplierID", cut(l.supplier, kId));
      w->text("ProductCode", cut(l.product, kName70));
      w->text("Quantity", fixed_cut(l.qty, 6));
      w->text("UnitOfMeasure", cut(l.unit, kShort));
      w->text("UOMToUOMPhysicalStockConversionFactor", l.factor);
      // A zero value is taken as not known, and the element is left out.
      if (!l.value.is_zero()) w->money("BookValue", l.value);
      w->text("MovementSubType", l.subtype);
      if (l.comments && !l.comments->empty()) w->text("MovementComments", cut(*l.comments, kDesc));
      w->end("StockMovementLine");
    }
    w->end("StockMovement");
  });
  w->end("MovementOfGoods");
}

// ---- asset transactions (annual file) ---------------------------------------------

const char* asset_transaction_type_code(std::string_view t) {
  // Numeric codes stand for themselves, and the words lead to the matching code. The comparison is
  // exact, so "Casare" with a capital is not found and gets 130 like any other unknown text.
  static const std::pair<const char*, const char*> kTable[] = {
      {"10", "10"}, {"acquisition", "10"}, {"achizitie", "10"}, {"achizitii", "10"},
      {"20", "20"}, {"sale", "20"},        {"vanzare", "20"},   {"vânzare", "20"},
      {"30", "30"}, {"amortizare", "30"},  {"depreciation", "30"}, {"amortissement", "30"},
      {"40", "40"}, {"transfer", "40"},    {"50", "50"},        {"scrap", "50"},
      {"casare", "50"}, {"60", "60"},      {"70", "70"},        {"80", "80"},
      {"90", "90"}, {"100", "100"},        {"110", "110"},      {"120", "120"},
      {"130", "130"}};
  for (const auto& [k, v] : kTable)
    if (t == k) return v;
  return "130";
}

struct AssetTx {
  // The code identifies the transaction and guards against listing it twice; tx_id links to the
  // ledger and repeats the code when there is no ledger transaction.
  std::string code, asset, description, date, tx_id, type;
  Decimal cost, book, amount;
};

// Joins the transactions entered by hand with those implied by acquisitions, disposals,
// revaluations and the depreciation register. The entered ones are read first, so a derived one
// with the same code is dropped.
std::vector<AssetTx> collect_asset_transactions(db::Connection& c, const SaftRequest& r) {
  std::vector<AssetTx> out;
  std::unordered_set<std::string> seen;
  std::unordered_map<std::string, std::string> code_of;
  const auto all = assets::list_fixed_assets(c, r.company.id);
  for (const auto& a : all) code_of[a.id] = a.asset_code;
  // The file names an asset by its code, as the assets master file does.
  auto asset_code = [&](const std::string& id) {
    // An id that belongs to no known asset is returned unchanged.
    auto it = code_of.find(id);
    return it == code_of.end() ? id : it->second;
  };
  // Days for the comparison with asset dates, months for the register, whose periods have no day.
  const std::string day_start = r.first.substr(0, 10), day_end = r.last.substr(0, 10);
  const std::string m_start = r.first.substr(0, 7), m_end = r.last.substr(0, 7);
  for (const auto& t : assets::list_asset_transactions(c, r.company.id, r.first, r.last)) {
    seen.insert(t.transaction_code);
    out.push_back({t.transaction_code, asset_code(t.asset_id), t.description, t.transaction_date,
                   t.gl_transaction_id && !t.gl_transaction_id->empty() ? *t.gl_transaction_id : t.transaction_code,
                   asset_transaction_type_code(text::trim(t.transaction_type)), dec(text::trim(t.acq_prod_cost)),
                   dec(text::trim(t.book_value)), dec(text::trim(t.amount))});
  }
  // Pointers into the asset list above, which must stay unchanged while they are used. An asset
  // bought and disposed of in the same period is in both.
  std::vector<const assets::FixedAsset*> by_acq, by_disp;
  for (const auto& a : all) {
    if (a.date_of_acquisition >= day_start && a.date_of_acquisition <= day_end) by_acq.push_back(&a);
    if (a.disposal_date && *a.disposal_date >= day_start && *a.disposal_date <= day_end) by_disp.push_back(&a);
  }
  // The final sort sets the order of the output. This one matters when two assets share a code:
  // the earlier acquisition is then the one kept.
  std::stable_sort(by_acq.begin(), by_acq.end(), [](auto* x, auto* y) {
    return std::tie(x->date_of_acquisition, x->asset_code) < std::tie(y->date_of_acquisition, y->asset_code);
  });
  std::stable_sort(by_disp.begin(), by_disp.end(), [](auto* x, auto* y) {
    return std::tie(*x->disposal_date, x->asset_code) < std::tie(*y->disposal_date, y->asset_code);
  });
  for (const auto* a : by_acq) {
    const std::string code = "ACQ-" + a->asset_code;
    if (!seen.insert(code).second) continue;
    const Decimal cost = dec(text::trim(a->acquisition_cost));
    out.push_back({code, a->asset_code, "Achiziție " + a->asset_code, a->date_of_acquisition, code, "10", cost, cost,
                   cost});
  }
  // Read once up to the period's last month, for both the disposals and the depreciation entries
  // below.
  const auto register_rows = assets::list_asset_depreciation(c, r.company.id, "", m_end);
  for (const auto* a : by_disp) {
    const std::string code = "DISP-" + a->asset_code;
    if (!seen.insert(code).second) continue;
    const Decimal cost = dec(text::trim(a->acquisition_cost));
    Decimal accumulated;
    // Depreciation counts up to and including the month of disposal, from the asset's beginning
    // and not just from this period.
    const std::string upto = a->disposal_date->substr(0, 7);
    for (const auto& d : register_rows)
      if (d.asset_id == a->id && d.period <= upto)
        if (auto v = Decimal::parse(text::trim(d.amount))) accumulated += *v;
    // With a cost of 1000 and 700 depreciated, 300 is left and is written as -300, since the value
    // leaves the books. Depreciation beyond the cost is capped, so the result cannot turn
    // positive.
    const Decimal net = max0(cost - std::min(accumulated, cost));
    out.push_back({code, a->asset_code, "Casare " + a->asset_code, *a->disposal_date, code, "50", cost, -net, -net});
  }
  auto revaluations = assets::list_asset_revaluations(c, r.company.id, std::nullopt);
  std::stable_sort(revaluations.begin(), revaluations.end(),
                   [](const auto& x, const auto& y) { return x.revaluation_date < y.revaluation_date; });
  for (const auto& v : revaluations) {
    if (v.revaluation_date < day_start || v.revaluation_date > day_end || !code_of.count(v.asset_id)) continue;
    const std::string acode = code_of[v.asset_id];
    // The code holds the month and not the day, so of several revaluations of one asset in a month
    // the earliest is listed.
    const std::string code = "REVAL-" + acode + "-" + v.revaluation_date.substr(0, 7);
    if (!seen.insert(code).second) continue;
    const Decimal surplus = dec(text::trim(v.surplus_or_deficit));
    // A deficit is type 60; a surplus, or no difference, is type 70.
    out.push_back({code, acode, "Reevaluare " + acode, v.revaluation_date, v.id.empty() ? code : v.id,
                   surplus.is_negative() && !surplus.is_zero() ? "60" : "70", dec(text::trim(v.fair_value)), surplus,
                   surplus});
  }
  std::vector<const assets::DepreciationRow*> in_period;
  // Rows of unknown assets are left out here, so the lookups by asset id in the sort and the loop
  // below find an entry and add none to the map.
  for (const auto& d : register_rows)
    if (d.period >= m_start && d.period <= m_end && code_of.count(d.asset_id)) in_period.push_back(&d);
  std::stable_sort(in_period.begin(), in_period.end(), [&](auto* x, auto* y) {
    return std::tie(x->period, code_of[x->asset_id]) < std::tie(y->period, code_of[y->asset_id]);
  });
  for (const auto* d : in_period) {
    const std::string acode = code_of[d->asset_id];
    const std::string code = "AMORT-" + acode + "-" + d->period;
    if (!seen.insert(code).second) continue;
    // The register knows only the month, so the transaction is dated on its first day: period
    // 2025-03 gives 2025-03-01.
    out.push_back({code, acode, "Amortizare " + acode + " " + d->period, d->period + "-01", code, "30", Decimal(),
                   dec(text::trim(d->book_value)), dec(text::trim(d->amount))});
  }
  // Puts the five sources into one sequence by date, then by code, so the order does not depend on
  // where an entry came from.
  std::stable_sort(out.begin(), out.end(),
                   [](const AssetTx& x, const AssetTx& y) { return std::tie(x.date, x.code) < std::tie(y.date, y.code); });
  return out;
}

void asset_transactions(db::Connection& c, const SaftRequest& r, Writer* w, SaftFigures& fig) {
  const auto list = collect_asset_transactions(c, r);
  // The same list gives both the figure and the entries, so this section needs no second read.
  fig.asset_transactions = list.size();
  if (!w) return;
  w->start("AssetTransactions");
  w->text("NumberOfAssetTransactions", std::to_string(list.size()));
  for (const auto& t : list) {
    w->start("AssetTransaction");
    w->text("AssetTransactionID", cut(t.code, kId));
    w->text("AssetID", cut(t.asset, kId));
    w->text("AssetTransactionType", t.type);
    // Left out when empty, which can happen only for entered transactions, as the derived ones get
    // a text.
    if (!t.description.empty()) w->text("Description", cut(t.description, kDesc));
    w->text("AssetTransactionDate", t.date.substr(0, 10));
    w->text("TransactionID", cut(t.tx_id, kTxId));
    w->start("AssetTransactionValuations");
    w->start("AssetTransactionValuation");
    w->text("AssetValuationType", "CONTABILA");
    w->money("AcquisitionAndProductionCostsOnTransaction", t.cost);
    w->money("BookValueOnTransaction", t.book);
    w->money("AssetTransactionAmount", t.amount);
    w->end("AssetTransactionValuation");
    w->end("AssetTransactionValuations");
    w->end("AssetTransaction");
  }
  w->end("AssetTransactions");
}

// Refuses with a validation error when the company has no legal representative, because the header
// must name a person.
dividends::LegalRepresentative representative(const SaftRequest& r) {
  auto rep = dividends::legal_representative_of(r.company);
  if (!rep) throw AppError::validation(dividends::kRepresentativeMissing);
  return *rep;
}

// The sections in the file's order; without a writer only the aggregate passes.
SaftFigures run(db::Connection& c, const SaftRequest& r, Writer* w) {
  // Asked before anything is read or written, so a run for the figures alone fails for the same
  // reason as the export would.
  const auto rep = representative(r);
  SaftFigures fig;
  MissingRates missing;
  if (!r.annual) {
    // The documents' counts and totals, which their sections state first;
    // those in another currency without a rate refuse the file before a byte
    // of it is written.
    fig.sales = sales_figures(c, r, missing);
    fig.purchases = purchase_figures(c, r, missing);
    fig.payments = payment_figures(c, r, missing);
    missing.check();
  }
  if (w) {
    w->declaration();
    w->start("AuditFile", kNamespace);
    write_header(*w, r, rep);
  }
  // Has to come before the ledger entries, whose count and totals it works out.
  master_files(c, r, w, fig);
  ledger_entries(c, r, w, fig);
  // A named stopping point for tests, reached with a writer only, between the ledger and the
  // source documents.
  if (w) test_hooks::pause_point("saft.export.streaming");
  if (w) w->start("SourceDocuments");
  if (r.annual) {
    if (w)
      for (const char* e : {"SalesInvoices", "PurchaseInvoices", "Payments", "MovementOfGoods"}) w->empty(e);
    // In the annual file this is the one filled part of the source documents, after the four empty
    // sections.
    asset_transactions(c, r, w, fig);
  } else {
    if (w) {
      sales_invoices(c, r, w, fig.sales);
      purchase_invoices(c, r, w, fig.purchases);
      payments_section(c, r, w, fig.payments);
    }
    // Called outside the writer's branch because it works out its own figures, unlike the three
    // sections above, whose figures were counted at the start.
    movement_of_goods(c, r, w, fig);
  }
  if (w) {
    w->end("SourceDocuments");
    w->end("AuditFile");
    w->finish();
  }
  return fig;
}

}  // namespace

std::string registration_number(std::string_view cui) {
  // Trims both before and after removing the prefix, so " RO 123" gives "123". The prefix is
  // recognised as "RO" or "ro".
  std::string t = text::trim(cui);
  if (t.rfind("RO", 0) == 0 || t.rfind("ro", 0) == 0) t.erase(0, 2);
  return text::trim(t);
}

// Both "CJ" and "ro-cj" give "RO-CJ", so a county stored with its prefix does not get a second
// one. The callers here test for an empty county first, as it would give a bare "RO-".
std::string region_of(std::string_view county) {
  const std::string up = text::upper(county);
  return up.rfind("RO-", 0) == 0 ? up : "RO-" + up;
}

// Runs the counting passes alone; it throws for a missing representative or exchange rate just as
// the export does.
SaftFigures saft_figures(db::Connection& c, const SaftRequest& r) { return run(c, r, nullptr); }

SaftFigures write_saft_document(db::Connection& c, const SaftRequest& r, Sink& sink) {
  // Lives for this one call over the caller's sink. The refusals in run come before its first use,
  // so a refused file has had nothing written to it.
  Writer w(sink);
  return run(c, r, &w);
}

}  // namespace tavorin::decl::saft
