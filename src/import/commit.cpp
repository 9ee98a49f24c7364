#include "import/commit.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "companies/companies.h"
#include "contacts/partner_reads.h"
#include "contacts/partner_batch.h"
#include "contacts/partner_writes.h"
#include "db/period_locks.h"
#include "import/helpers.h"
#include "import/import_store.h"
#include "import/smartbill_rest.h"
#include "import/winmentor.h"
#include "import/xml_common.h"
#include "invoices/document_reads.h"
#include "invoices/issued.h"
#include "invoices/received_invoices.h"
#include "ledger/account_batch.h"
#include "ledger/accounts.h"
#include "ledger/chart_reads.h"
#include "ledger/posting.h"
#include "products/product_batch.h"
#include "products/products.h"
#include "stock/opening_stock.h"
#include "stock/stock_write.h"
#include "support/clock.h"
#include "support/dates.h"
#include "support/file_hash.h"
#include "support/fiscal_code.h"
#include "support/ids.h"
#include "support/log.h"
#include "support/test_hooks.h"
#include "support/text.h"

namespace tavorin::imports {

namespace {

using db::StagingTable;

constexpr std::string_view kLogTarget = "rovendra_desktop_lib::import";

const char* const kSources[] = {"SMARTBILL_XML", "SMARTBILL_REST", "SAGA_XML", "SAGA_DBF", "WINMENTOR_TXT"};

std::string trimmed(const std::optional<std::string>& s) { return s ? text::trim(*s) : std::string(); }

Json counts_json(const db::ResolutionCountsRow& r) {
  Json o = Json::object();
  o["new"] = r.new_;
  o["matched"] = r.matched;
  o["dupInBatch"] = r.dup;
  o["review"] = r.review;
  o["error"] = r.error;
  return o;
}

struct CommitCounts {
  std::uint32_t created = 0, matched = 0, skipped = 0, errors = 0;
  Json json() const {
    Json o = Json::object();
    o["created"] = created;
    o["matched"] = matched;
    o["skipped"] = skipped;
    o["errors"] = errors;
    return o;
  }
};

struct Report {
  std::string batch_id;
  CommitCounts contacts, products, accounts, invoices;
  std::vector<std::string> errors, warnings;
  // The products' opening stock: the names whose quantity does not read, those
  // entered, and those that could not be entered with why (a part each).
  std::vector<std::string> stock_unreadable, stock_opened;
  std::vector<std::pair<std::string, std::vector<std::string>>> stock_failed;
};

// ---- resolve -----------------------------------------------------------------

std::string invoice_key(const db::ResolveInvoice& r) {
  const std::string ext = trimmed(r.external_id);
  if (!ext.empty()) return "ext:" + ext;
  return text::trim(r.direction) + "|" + canonical_cui(r.partner_cui_canonical.value_or("")) + "|" +
         trimmed(r.series) + "|" + trimmed(r.number) + "|" + trimmed(r.issue_date);
}

struct VatOfProduct {
  std::optional<std::string> vat_rate, vat_category;
};

Decimal import_amount(const std::optional<std::string>& s, std::string_view label, const Decimal& fallback,
                      std::vector<std::string>& messages) {
  const std::string t = trimmed(s);
  if (t.empty()) return fallback;
  if (auto d = parse_source_decimal(t, label, messages)) return *d;
  return fallback;
}

// What an issued invoice takes when its source leaves it out.
constexpr const char* kNoIssueDate = "2000-01-01";
constexpr const char* kImportSeries = "IMP";

// The batch's articles by code: a line without a rate of its own takes its article's.
using VatByCode = std::unordered_map<std::string, VatOfProduct>;
VatByCode vat_by_code(db::Connection& c, std::string_view batch_id) {
  VatByCode out;
  for (const auto& p : db::commit_products(c, batch_id)) {
    const std::string code = trimmed(p.code);
    if (!code.empty()) out.emplace(code, VatOfProduct{p.vat_rate, p.vat_category});
  }
  return out;
}

std::optional<std::string> rate_text(const db::CommitLine& l, const VatByCode& vat,
                                     std::optional<std::string>& category_fallback) {
  if (!trimmed(l.vat_rate).empty()) return l.vat_rate;
  if (auto it = vat.find(trimmed(l.product_code)); it != vat.end() && it->second.vat_rate) {
    category_fallback = it->second.vat_category;
    return it->second.vat_rate;
  }
  return std::nullopt;
}

// The staged lines of an issued invoice as the commit creates them, their
// figures exact. `messages` gets what the report mentions without refusing;
// `refusals` (when given) every figure that does not read: such an invoice is
// not imported, since a price taken for 0 or a quantity for 1 is no longer
// the source's.
struct IssuedLines {
  std::vector<invoicing::DecimalLineInput> lines;
  std::vector<db::CommitLine> staged;  // the staged line of each, in the same order
};

std::optional<Decimal> line_figure(const std::optional<std::string>& s, std::string_view label, const Decimal& fallback,
                                   std::int64_t position, const std::string& name,
                                   std::vector<std::string>* refusals) {
  const std::string t = trimmed(s);
  if (t.empty()) return fallback;
  std::vector<std::string> ignored;
  if (auto d = parse_source_decimal(t, label, ignored)) return *d;
  if (refusals)
    refusals->push_back(fill("linia {} („{}”): {} „{}” nu este un număr", {std::to_string(position), name, label, t}));
  return std::nullopt;
}

IssuedLines issued_lines_of(std::vector<db::CommitLine> staged, const VatByCode& vat, std::vector<std::string>& messages,
                            std::vector<std::string>* refusals = nullptr) {
  IssuedLines out;
  for (auto& l : staged) {
    const std::string name = trimmed(l.name);
    if (name.empty()) continue;
    invoicing::DecimalLineInput in;
    in.name = name;
    const auto qty = line_figure(l.quantity, "cantitatea", Decimal::from_int(1), l.position, name, refusals);
    const auto price = line_figure(l.unit_price, "prețul", Decimal{}, l.position, name, refusals);
    in.quantity = qty.value_or(Decimal::from_int(1));
    in.unit_price = price.value_or(Decimal{});
    std::optional<std::string> category_fallback;
    const auto rate = rate_text(l, vat, category_fallback);
    if (!rate) messages.push_back(fill("cotă TVA necunoscută — verificați linia \"{}\"", {name}));
    const Decimal r =
        rate ? line_figure(rate, "cota TVA", Decimal{}, l.position, name, refusals).value_or(Decimal{}) : Decimal{};
    in.vat_rate = r;
    if (!trimmed(l.vat_category).empty()) in.vat_category = *l.vat_category;
    else if (!trimmed(category_fallback).empty()) in.vat_category = *category_fallback;
    else in.vat_category = r > Decimal{} ? "S" : "Z";
    in.unit = l.unit.value_or("buc");
    out.lines.push_back(std::move(in));
    out.staged.push_back(std::move(l));
  }
  return out;
}

IssuedLines issued_lines(db::Connection& c, std::string_view staged_id, const VatByCode& vat,
                         std::vector<std::string>& messages, std::vector<std::string>* refusals = nullptr) {
  return issued_lines_of(db::commit_invoice_lines(c, staged_id), vat, messages, refusals);
}

// The lines whose figures in the source are not those the invoice gets: a net
// other than quantity × price (as the program rounds it), a VAT more than a
// cent off the line's net at its rate. Empty when the source's figures are kept.
std::vector<std::string> differing_lines(const IssuedLines& in, const invoicing::DocumentTotals& totals) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < in.lines.size() && i < totals.lines.size(); ++i) {
    const auto& st = in.staged[i];
    const std::string pos = std::to_string(st.position);
    std::vector<std::string> ignored;
    const auto net = parse_source_decimal(trimmed(st.subtotal_amount), "", ignored);
    const auto ours = Decimal::parse(totals.lines[i].subtotal);
    if (net && ours && *net != *ours)
      out.push_back(fill("linia {} („{}”): valoarea din fișier {}, cantitate × preț = {}",
                         {pos, in.lines[i].name, money_text(*net), money_text(*ours)}));
    const auto vat = parse_source_decimal(trimmed(st.vat_amount), "", ignored);
    if (vat && net) {
      const Decimal rate = invoicing::effective_vat_rate(in.lines[i].vat_rate, in.lines[i].vat_category);
      const Decimal computed = (*net * rate).div100();
      const Decimal diff = *vat > computed ? *vat - computed : computed - *vat;
      if (diff > Decimal::parse("0.01").value_or(Decimal{}))
        out.push_back(fill("linia {} („{}”): TVA din fișier {}, calculat {}",
                           {pos, in.lines[i].name, money_text(*vat), support::two_decimals(computed)}));
    }
  }
  return out;
}

// The source's amounts of each line, for an invoice whose lines the user
// chose to keep as the file states them: the staged value and VAT where the
// source gives them, else the program's figure (a VAT from the kept value at
// the line's rate). `problems` gets what keeps even that from being the
// source's: an amount of more than two decimals, a stated total that is not
// the sum of the lines.
std::vector<invoicing::GivenNumberInvoiceInput::SourceAmounts> source_amounts(
    const IssuedLines& in, const invoicing::DocumentTotals& totals, const db::CommitInvoice& inv,
    std::vector<std::string>& problems) {
  std::vector<invoicing::GivenNumberInvoiceInput::SourceAmounts> out;
  Decimal sub_sum, vat_sum;
  auto money = [&](const std::optional<std::string>& staged, const std::string& label,
                   const std::string& where) -> std::optional<Decimal> {
    std::vector<std::string> ignored;
    const auto d = parse_source_decimal(trimmed(staged), "", ignored);
    if (!d) return std::nullopt;
    if (d->normalized().scale() > 2) problems.push_back(where + ": " + label + " " + d->to_string() + " are mai mult de două zecimale");
    return d->round_dp(2);
  };
  for (std::size_t i = 0; i < in.lines.size() && i < totals.lines.size(); ++i) {
    const auto& st = in.staged[i];
    const std::string where = fill("linia {} („{}”)", {std::to_string(st.position), in.lines[i].name});
    const Decimal net = money(st.subtotal_amount, "valoarea", where)
                            .value_or(Decimal::parse(totals.lines[i].subtotal).value_or(Decimal{}));
    const Decimal rate = invoicing::effective_vat_rate(in.lines[i].vat_rate, in.lines[i].vat_category);
    const Decimal vat = money(st.vat_amount, "TVA", where).value_or((net * rate).div100().round_dp(2));
    out.push_back({net, vat});
    sub_sum += net;
    vat_sum += vat;
  }
  auto stated = [&](const std::optional<std::string>& s, const char* label, const Decimal& sum) {
    std::vector<std::string> ignored;
    const auto d = parse_source_decimal(trimmed(s), "", ignored);
    if (d && *d != sum)
      problems.push_back(fill("{} din fișier {} nu este suma liniilor {}", {label, money_text(*d), money_text(sum)}));
  };
  stated(inv.subtotal_amount, "valoarea fără TVA", sub_sum);
  stated(inv.vat_amount, "TVA", vat_sum);
  stated(inv.total_amount, "totalul", sub_sum + vat_sum);
  return out;
}

// How the report names an invoice of the file: its place and its number.
std::string invoice_of_file(const db::CommitInvoice& inv) {
  std::string out = "factura " + std::to_string(inv.ordinal) + " din fișier";
  if (const std::string n = trimmed(inv.full_number); !n.empty()) out += " (" + n + ")";
  return out;
}

// A line of the commit's report about an invoice of the file: the text under
// the invoice's name, as the user finds it in the file (never the staged
// row's id), said once when the text names it already.
std::string invoice_report_line(const db::CommitInvoice& inv, const std::string& text) {
  const std::string name = invoice_of_file(inv);
  std::string out = text.starts_with(name) ? text : name + ": " + text;
  out[0] = 'F';
  return out;
}

unsigned date_forms_of(std::string_view source) {
  return source == "WINMENTOR_TXT" ? kWinMentorDateForms : kXmlDateForms;
}

// Every staged date that is no real day, each naming its invoice and the
// reason; the commit refuses the whole batch when there is one.
std::vector<std::string> date_problems(const std::vector<db::CommitInvoice>& invoices, unsigned forms) {
  std::vector<std::string> out;
  for (const auto& inv : invoices) {
    if (auto p = staged_date_problem(inv.issue_date, forms))
      out.push_back(invoice_of_file(inv) + ": data emiterii „" + *inv.issue_date + "” " + *p);
    if (auto p = staged_date_problem(inv.due_date, forms))
      out.push_back(invoice_of_file(inv) + ": data scadenței „" + *inv.due_date + "” " + *p);
  }
  return out;
}

// A live invoice of the same series, number and day is the staged one when
// no total is staged, when the staged total is its total, or when the total
// the commit makes of the staged lines is (a reader's sum of unrounded lines
// may be a cent off the invoice's own rounding of each line).
bool staged_total_agrees(const std::optional<std::string>& staged, const std::string& live) {
  const std::string s = trimmed(staged);
  if (s.empty()) return true;
  std::vector<std::string> ignored;
  const auto a = parse_source_decimal(s, "total", ignored);
  const auto b = Decimal::parse(text::trim(live));
  return a && b && *a == *b;
}

bool lines_total_agrees(const std::vector<invoicing::DecimalLineInput>& lines, std::string_view issue_date,
                        const std::string& live) {
  if (lines.empty()) return false;
  try {
    return Decimal::parse(invoicing::compute_document_totals(lines, issue_date).total) ==
           Decimal::parse(text::trim(live));
  } catch (const AppError& e) {
    if (e.kind() == AppError::Kind::Database) throw;
    return false;
  }
}

constexpr const char* kKeepHint =
    " Pentru a păstra sumele din fișier, alegeți „Păstrează sumele din fișier” în previzualizarea importului.";

std::string mismatch_text(std::string_view full_number) {
  return fill("Există deja factura {} cu altă dată sau alt total.", {full_number});
}

// The resolution of a batch's staged rows against the company's books, as
// update_staged_resolution would write it, row by row in the order resolved.
struct StagedResolution {
  StagingTable table;
  std::string id, key;
  std::optional<std::string> matched;
  std::string resolution;
  std::optional<std::string> error;
};
struct Resolution {
  std::string company_id;
  std::vector<StagedResolution> rows;
  std::unordered_map<std::string, std::size_t> invoices;  // staged invoice id -> its row
  // A new invoice's partner found by its code: live, or a new staged partner
  // (neither: none found).
  std::unordered_map<std::string, std::pair<std::optional<std::string>, std::optional<std::string>>> invoice_partners;
  // What was read of the books, for resolution_witness.
  std::set<std::string> cuis, account_codes;
  std::set<std::string> product_keys[3];
  std::vector<db::ResolveInvoice> received;
};

}  // namespace

std::string canonical_source(std::string_view source) {
  const std::string up = text::upper(source);
  for (const char* s : kSources)
    if (up == s) return s;
  throw AppError::validation("Sursă de import necunoscută: " + std::string(source));
}

Json count_batch(db::Connection& c, std::string_view batch_id) {
  return count_batch(c, batch_id, db::count_staged_resolutions(c, StagingTable::Invoice, batch_id));
}

Json count_batch(db::Connection& c, std::string_view batch_id, const db::ResolutionCountsRow& invoices) {
  Json o = Json::object();
  o["contacts"] = counts_json(db::count_staged_resolutions(c, StagingTable::Contact, batch_id));
  o["products"] = counts_json(db::count_staged_resolutions(c, StagingTable::Product, batch_id));
  o["accounts"] = counts_json(db::count_staged_resolutions(c, StagingTable::Account, batch_id));
  o["invoices"] = counts_json(invoices);
  return o;
}

namespace {

// The resolution of the batch's rows of `part` (the stage: all of them); `vat`
// the batch's articles by code when the caller has them.
Resolution plan_resolution(db::Connection& c, std::string_view batch_id, invoicing::GivenNumberBatch& numbers,
                           const db::CommitPart& part = db::kWholeBatch, const VatByCode* vat_known = nullptr) {
  const auto batch = db::load_import_batch(c, batch_id);
  if (!batch) throw AppError::not_found();
  const std::string& company_id = batch->company_id;
  const db::Company company = db::load_company(c, company_id);
  const std::string company_cui = canonical_cui(company.cui);
  const unsigned forms = date_forms_of(batch->source);
  Resolution out;
  out.company_id = company_id;
  auto update_staged_resolution = [&](db::Connection&, StagingTable t, std::string_view id, std::string_view key,
                                      const std::optional<std::string>& matched, std::string_view resolution,
                                      const std::optional<std::string>& error) {
    if (t == StagingTable::Invoice) out.invoices.emplace(std::string(id), out.rows.size());
    out.rows.push_back({t, std::string(id), std::string(key), matched, std::string(resolution), error});
  };
  auto set_staged_invoice_partner = [&](db::Connection&, std::string_view id, const std::optional<std::string>& matched,
                                        const std::optional<std::string>& staging) {
    out.invoice_partners[std::string(id)] = {matched, staging};
  };

  // The company's partners once per run: canonical code -> first partner.
  std::unordered_map<std::string, std::string> live_contacts;
  for (const auto& k : db::list_partner_keys(c, company_id))
    if (k.cui) live_contacts.emplace(canonical_cui(*k.cui), k.id);

  std::unordered_map<std::string, std::string> contact_map;
  std::unordered_map<std::string, std::string> new_staged_by_cui;  // as stored -> first NEW staged contact
  for (const auto& r : db::resolve_contacts(c, batch_id, part)) {
    const std::string cui = canonical_cui(r.cui_canonical.value_or(""));
    if (cui.empty()) {
      update_staged_resolution(c, StagingTable::Contact, r.id, "", std::nullopt, "REVIEW", std::nullopt);
    } else if (!fiscal::is_valid_cif(cui)) {
      update_staged_resolution(c, StagingTable::Contact, r.id, cui, std::nullopt, "REVIEW",
                                   std::string("codul fiscal nu este valid (cifra de control nu corespunde)"));
    } else if (cui == company_cui) {
      update_staged_resolution(c, StagingTable::Contact, r.id, cui, std::nullopt, "REVIEW",
                                   std::string("codul fiscal este chiar al companiei (autofacturare)"));
    } else if (auto it = contact_map.find(cui); it != contact_map.end()) {
      update_staged_resolution(c, StagingTable::Contact, r.id, cui, it->second, "DUP_IN_BATCH", std::nullopt);
    } else {
      contact_map.emplace(cui, r.id);
      out.cuis.insert(cui);
      if (auto live = live_contacts.find(cui); live != live_contacts.end()) {
        update_staged_resolution(c, StagingTable::Contact, r.id, cui, live->second, "MATCH", std::nullopt);
      } else {
        update_staged_resolution(c, StagingTable::Contact, r.id, cui, std::nullopt, "NEW", std::nullopt);
        if (r.cui_canonical) new_staged_by_cui.emplace(*r.cui_canonical, r.id);
      }
    }
  }

  std::unordered_map<std::string, std::string> by_barcode, by_code, by_name_unit;
  for (const auto& p : db::list_product_keys(c, company_id)) {
    if (p.barcode) by_barcode.emplace(*p.barcode, p.id);
    if (p.code) by_code.emplace(*p.code, p.id);
    by_name_unit.emplace(p.name + std::string(1, '\0') + p.unit, p.id);
  }
  std::unordered_map<std::string, std::string> staged_maps[3];
  for (const auto& r : db::resolve_products(c, batch_id, part)) {
    std::string key;
    int kind = -1;
    if (const std::string b = trimmed(r.barcode); !b.empty()) {
      key = b, kind = 0;
    } else if (const std::string code = trimmed(r.code); !code.empty()) {
      key = code, kind = 1;
    } else if (const std::string name = trimmed(r.name); !name.empty()) {
      key = name + std::string(1, '\0') + trimmed(r.unit), kind = 2;
    }
    if (kind < 0) {
      update_staged_resolution(c, StagingTable::Product, r.id, "", std::nullopt, "REVIEW",
                                   std::string("produsul nu are cod de bare, cod sau denumire după care să fie recunoscut"));
      continue;
    }
    auto& m = staged_maps[kind];
    if (auto it = m.find(key); it != m.end()) {
      update_staged_resolution(c, StagingTable::Product, r.id, key, it->second, "DUP_IN_BATCH", std::nullopt);
      continue;
    }
    m.emplace(key, r.id);
    out.product_keys[kind].insert(key);
    const auto& live = kind == 0 ? by_barcode : kind == 1 ? by_code : by_name_unit;
    if (auto it = live.find(key); it != live.end())
      update_staged_resolution(c, StagingTable::Product, r.id, key, it->second, "MATCH", std::nullopt);
    else
      update_staged_resolution(c, StagingTable::Product, r.id, key, std::nullopt, "NEW", std::nullopt);
  }

  std::unordered_map<std::string, std::string> account_map;
  for (const auto& r : db::resolve_accounts(c, batch_id, part)) {
    const std::string code = trimmed(r.account_code);
    if (code.empty()) {
      update_staged_resolution(c, StagingTable::Account, r.id, "", std::nullopt, "REVIEW",
                                   std::string("contul nu are cod"));
    } else if (auto it = account_map.find(code); it != account_map.end()) {
      update_staged_resolution(c, StagingTable::Account, r.id, code, it->second, "DUP_IN_BATCH", std::nullopt);
    } else {
      account_map.emplace(code, r.id);
      out.account_codes.insert(code);
      if (ledger::account_in_chart(c, company_id, code))
        update_staged_resolution(c, StagingTable::Account, r.id, code, std::nullopt, "MATCH", std::nullopt);
      else if (!trimmed(r.analytic_suffix).empty())
        update_staged_resolution(c, StagingTable::Account, r.id, code, std::nullopt, "REVIEW",
                                     std::string("contul analitic nu este în planul de conturi — verificați-l înainte de import"));
      else
        update_staged_resolution(c, StagingTable::Account, r.id, code, std::nullopt, "NEW", std::nullopt);
    }
  }

  const VatByCode own_vat = vat_known ? VatByCode{} : vat_by_code(c, batch_id);
  const VatByCode& vat = vat_known ? *vat_known : own_vat;
  std::unordered_map<std::string, std::string> invoice_map;
  for (const auto& r : db::resolve_invoices(c, batch_id, part)) {
    const std::string key = invoice_key(r);
    if (auto it = invoice_map.find(key); it != invoice_map.end()) {
      update_staged_resolution(c, StagingTable::Invoice, r.id, key, it->second, "DUP_IN_BATCH", std::nullopt);
      continue;
    }
    invoice_map.emplace(key, r.id);
    const std::string direction = text::upper(r.direction);
    std::optional<std::string> found;
    std::optional<std::string> review;
    if (direction == "ISSUED") {
      // The series and day the commit gives the invoice, the source's where it has them.
      const std::string series = r.series ? text::trim(*r.series) : std::string(kImportSeries);
      const std::string day = r.issue_date ? text::trim(*r.issue_date) : std::string(kNoIssueDate);
      if (r.number)
        if (auto n = invoice_number_digits(*r.number))
          if (auto live = numbers.by_number(series, *n)) {
            // The same series and number is the same invoice only when its day
            // (and its total, where the source gives one) agree.
            std::vector<std::string> ignored;
            if (text::trim(live->issue_date) == day &&
                (staged_total_agrees(r.total_amount, live->total_amount) ||
                 lines_total_agrees(issued_lines(c, r.id, vat, ignored).lines, day, live->total_amount)))
              found = live->id;
            else
              review = mismatch_text(live->full_number);
          }
    } else if (direction == "RECEIVED") {
      out.received.push_back(r);
      if (const std::string ext = trimmed(r.external_id); !ext.empty())
        found = db::received_id_by_download_id(c, company_id, ext);
      if (!found) found = db::received_id_by_download_id(c, company_id, import_download_id(company_id, r.raw_json));
      const std::string partner = trimmed(r.partner_cui_canonical);
      if (!found && !trimmed(r.number).empty() && !canonical_cui(partner).empty())
        found = db::find_same_received_invoice(c, company_id, partner, r.series, trimmed(r.number),
                                               trimmed(r.issue_date));
    }
    if (found) {
      update_staged_resolution(c, StagingTable::Invoice, r.id, key, found, "MATCH", std::nullopt);
      continue;
    }
    if (review) {
      update_staged_resolution(c, StagingTable::Invoice, r.id, key, std::nullopt, "REVIEW", review);
      continue;
    }
    // The invoice's partner by its code as the books are now (none found:
    // none, so a partner removed since an earlier resolution is not kept).
    std::optional<std::string> live_partner, staged_partner;
    if (const std::string p = canonical_cui(r.partner_cui_canonical.value_or("")); !p.empty()) {
      out.cuis.insert(p);
      if (auto live = live_contacts.find(p); live != live_contacts.end()) live_partner = live->second;
      else if (auto st = new_staged_by_cui.find(p); st != new_staged_by_cui.end()) staged_partner = st->second;
    }
    set_staged_invoice_partner(c, r.id, live_partner, staged_partner);
    // A date that is no real day is shown on the row: the commit refuses the batch for it.
    std::optional<std::string> date_note;
    if (auto p = staged_date_problem(r.issue_date, forms)) date_note = "data emiterii „" + *r.issue_date + "” " + *p;
    update_staged_resolution(c, StagingTable::Invoice, r.id, key, std::nullopt, "NEW", date_note);
  }
  return out;
}

void write_resolution(db::Connection& c, const Resolution& res, bool invoices) {
  for (const auto& r : res.rows)
    if (invoices || r.table != StagingTable::Invoice)
      db::update_staged_resolution(c, r.table, r.id, r.key, r.matched, r.resolution, r.error);
  if (invoices)
    for (const auto& [id, p] : res.invoice_partners) db::set_staged_invoice_partners(c, id, p.first, p.second);
}

// What the resolution read of the books that another writer could change: the
// company's code, its partners, products and accounts the batch's rows were
// matched against, the received invoices found for its rows.
std::string resolution_witness(db::Connection& c, std::string_view company_id, const Resolution& res) {
  std::string out = canonical_cui(db::load_company(c, company_id).cui) + "\n";
  if (!res.cuis.empty()) {
    std::unordered_map<std::string, std::string> live;
    for (const auto& k : db::list_partner_keys(c, company_id))
      if (k.cui) live.emplace(canonical_cui(*k.cui), k.id);
    for (const auto& cui : res.cuis)
      if (auto it = live.find(cui); it != live.end()) out += "partner " + cui + " " + it->second + "\n";
  }
  if (!res.product_keys[0].empty() || !res.product_keys[1].empty() || !res.product_keys[2].empty()) {
    std::unordered_map<std::string, std::string> live[3];
    for (const auto& p : db::list_product_keys(c, company_id)) {
      if (p.barcode) live[0].emplace(*p.barcode, p.id);
      if (p.code) live[1].emplace(*p.code, p.id);
      live[2].emplace(p.name + std::string(1, '\0') + p.unit, p.id);
    }
    for (int k = 0; k < 3; ++k)
      for (const auto& key : res.product_keys[k])
        if (auto it = live[k].find(key); it != live[k].end()) out += "product " + key + " " + it->second + "\n";
  }
  for (const auto& code : res.account_codes)
    out += "account " + code + (ledger::account_in_chart(c, company_id, code) ? " in\n" : " out\n");
  for (const auto& r : res.received) {
    out += "received " + r.id;
    if (const std::string ext = trimmed(r.external_id); !ext.empty())
      out += " " + db::received_id_by_download_id(c, company_id, ext).value_or("-");
    out += " " + db::received_id_by_download_id(c, company_id, import_download_id(company_id, r.raw_json)).value_or("-");
    const std::string partner = trimmed(r.partner_cui_canonical);
    if (!trimmed(r.number).empty() && !canonical_cui(partner).empty())
      out += " " + db::find_same_received_invoice(c, company_id, partner, r.series, trimmed(r.number),
                                                   trimmed(r.issue_date)).value_or("-");
    out += "\n";
  }
  return out;
}

}  // namespace

void resolve_batch(db::Connection& c, std::string_view batch_id) {
  const auto batch = db::load_import_batch(c, batch_id);
  if (!batch) throw AppError::not_found();
  invoicing::GivenNumberBatch numbers(c, batch->company_id);
  write_resolution(c, plan_resolution(c, batch_id, numbers), true);
  invoicing::GivenNumberBatch::discard(c);
}

// ---- stage -------------------------------------------------------------------

namespace {

// How many staged rows (an invoice counts with its lines) one write
// transaction of the stage holds: a file of 50,000 invoices written and
// resolved in one transaction held the write lock for two seconds, and every
// save of the other clients waited behind it.
constexpr std::size_t kStageRowsAtOnce = 10000;
// A batch still 'STAGING' this long after it began is one the program stopped
// writing; a stage under way takes seconds.
constexpr std::int64_t kUnfinishedStageAge = 24 * 60 * 60;

// The batch's rows in transactions of about kStageRowsAtOnce rows each.
void write_batch(db::Pool& pool, std::string_view batch_id, const StagedImport& in) {
  auto c = pool.acquire();
  std::optional<db::Transaction> tx;
  std::size_t rows = 0;
  auto room = [&](std::size_t n) {
    if (tx && rows + n > kStageRowsAtOnce) {
      tx->commit();
      tx.reset();
      test_hooks::pause_point("import.stage.between_parts");
    }
    if (!tx) {
      tx.emplace(*c);
      rows = 0;
    }
    rows += n;
  };
  for (const auto& r : in.contacts) room(1), db::insert_staged_contact(*c, batch_id, r);
  for (const auto& r : in.products) room(1), db::insert_staged_product(*c, batch_id, r);
  for (const auto& r : in.accounts) room(1), db::insert_staged_account(*c, batch_id, r);
  for (const auto& r : in.invoices) room(1 + r.lines.size()), db::insert_staged_invoice(*c, batch_id, r);
  if (tx) tx->commit();
}

// The resolution written in parts as the rows were: the rows are the batch's
// own, which nobody reads until the stage answers.
void write_resolution(db::Pool& pool, const Resolution& res) {
  auto c = pool.acquire_for_write();
  for (std::size_t at = 0; at < res.rows.size(); at += kStageRowsAtOnce)
    db::with_transaction(*c, [&](db::Connection& c) {
      for (std::size_t i = at; i < std::min(res.rows.size(), at + kStageRowsAtOnce); ++i) {
        const auto& r = res.rows[i];
        db::update_staged_resolution(c, r.table, r.id, r.key, r.matched, r.resolution, r.error);
      }
    });
  std::vector<const std::pair<const std::string, std::pair<std::optional<std::string>, std::optional<std::string>>>*>
      partners;
  partners.reserve(res.invoice_partners.size());
  for (const auto& p : res.invoice_partners) partners.push_back(&p);
  for (std::size_t at = 0; at < partners.size(); at += kStageRowsAtOnce)
    db::with_transaction(*c, [&](db::Connection& c) {
      for (std::size_t i = at; i < std::min(partners.size(), at + kStageRowsAtOnce); ++i)
        db::set_staged_invoice_partners(c, partners[i]->first, partners[i]->second.first, partners[i]->second.second);
    });
}

}  // namespace

Json stage_import(db::Pool& pool, std::string_view company_id, std::string_view source,
                  const std::vector<std::string>& paths, const std::optional<ColumnMap>& column_map) {
  const std::string kind = canonical_source(source);
  const db::Company company = db::load_company(pool, company_id);
  const std::string company_cui = canonical_cui(company.cui);
  StagedImport staged;
  if (kind == "SMARTBILL_REST") {
    staged = parse_smartbill_products(fetch_smartbill(pool, company_id, company_cui));
  } else {
    const std::string bytes = read_source_file(paths);
    if (kind == "SMARTBILL_XML") staged = read_smartbill_xml(bytes, company_cui);
    else if (kind == "SAGA_XML") staged = read_saga_xml(bytes, company_cui);
    else if (kind == "SAGA_DBF") staged = read_saga_dbf(bytes, column_map);
    else staged = read_winmentor_txt(bytes);
  }
  const std::string batch_id = new_id();
  // The batch is written in short transactions, each of its own, so that the
  // other clients' saves go on between them. Until the last one it is
  // 'STAGING', which no command takes (its id is not yet given to anyone); a
  // stage that fails removes what it wrote, and one that never finished (the
  // program stopped) is removed by a later stage of the company.
  db::with_transaction(pool, [&](db::Connection& c) {
    db::remove_unfinished_import_batches(c, company_id, now_unix() - kUnfinishedStageAge);
    db::insert_import_batch(c, batch_id, company_id, kind, kind + " import", now_unix(), "STAGING");
  });
  try {
    write_batch(pool, batch_id, staged);
    // The rows resolved against one moment of the books, read without the
    // write lock; the commit resolves them again under its own.
    Resolution res;
    {
      auto c = pool.acquire();
      db::Transaction snapshot(*c, db::Transaction::Mode::Deferred);
      invoicing::GivenNumberBatch numbers(*c, std::string(company_id));
      res = plan_resolution(*c, batch_id, numbers);
      invoicing::GivenNumberBatch::discard(*c);
      snapshot.commit();
    }
    write_resolution(pool, res);
    Json counts = db::with_transaction(pool, [&](db::Connection& c) {
      if (column_map) {
        Json m = Json::object();
        for (const auto& [k, v] : *column_map) m[k] = v;
        db::set_import_column_map(c, batch_id, compact(m));
      }
      Json n = count_batch(c, batch_id);
      db::set_import_batch_status(c, batch_id, "PARSED");
      return n;
    });
    Json out = Json::object();
    out["batchId"] = batch_id;
    out["counts"] = std::move(counts);
    out["warnings"] = staged.warnings;
    return out;
  } catch (...) {
    try {
      db::with_transaction(pool, [&](db::Connection& c) { db::remove_import_batch(c, batch_id); });
    } catch (...) {
      // Left 'STAGING': the next stage of the company removes it.
    }
    throw;
  }
}

Json preview_import(db::Pool& pool, std::string_view company_id, std::string_view batch_id) {
  auto c = pool.acquire();
  // One snapshot for the counts and the samples.
  db::Transaction tx(*c, db::Transaction::Mode::Deferred);
  if (const auto batch = db::load_import_batch(*c, batch_id); !batch || batch->company_id != company_id)
    throw AppError::not_found();
  Json out = Json::object();
  out["batchId"] = batch_id;
  out["counts"] = count_batch(*c, batch_id);
  out["sampleContacts"] = db::staged_samples(*c, StagingTable::Contact, batch_id);
  out["sampleProducts"] = db::staged_samples(*c, StagingTable::Product, batch_id);
  out["sampleAccounts"] = db::staged_samples(*c, StagingTable::Account, batch_id);
  out["sampleInvoices"] = db::staged_samples(*c, StagingTable::Invoice, batch_id);
  // The issued invoices whose lines do not give the amounts the file states,
  // each with every line that differs: the user chooses here whether the
  // commit keeps the file's amounts or refuses these invoices.
  Json differences = Json::array();
  const VatByCode vat = vat_by_code(*c, batch_id);
  for (const auto& inv : db::commit_invoices(*c, batch_id)) {
    if (text::upper(inv.direction) != "ISSUED" || inv.resolution != "NEW") continue;
    std::vector<std::string> messages, unreadable;
    const IssuedLines mapped = issued_lines(*c, inv.id, vat, messages, &unreadable);
    if (!unreadable.empty() || mapped.lines.empty()) continue;
    std::vector<std::string> differ;
    try {
      differ = differing_lines(mapped, invoicing::compute_document_totals(mapped.lines, inv.issue_date.value_or(kNoIssueDate)));
    } catch (const AppError& e) {
      if (e.kind() == AppError::Kind::Database) throw;
      continue;  // the commit refuses it for its own reason
    }
    if (differ.empty()) continue;
    Json d = Json::object();
    d["stagingId"] = inv.id;
    d["document"] = invoice_of_file(inv);
    d["lines"] = differ;
    differences.push_back(std::move(d));
  }
  out["figureDifferences"] = std::move(differences);
  tx.commit();
  return out;
}

Json detect_columns(std::string_view source, const std::vector<std::string>& paths) {
  const std::string kind = canonical_source(source);
  Json out = Json::array();
  if (kind != "SAGA_DBF") return out;
  const std::string bytes = read_source_file(paths);
  for (const auto& col : detect_dbf_columns(bytes)) {
    Json o = Json::object();
    o["name"] = col.name;
    o["sample"] = col.sample;
    out.push_back(std::move(o));
  }
  return out;
}

// ---- commit ------------------------------------------------------------------

namespace {

// A staged text read as an amount: the decimal's own text when it reads, else as staged.
std::optional<std::string> normalized_amount(const std::optional<std::string>& s) {
  if (!s) return s;
  std::vector<std::string> ignored;
  if (auto d = parse_source_decimal(text::trim(*s), "", ignored)) return d->to_string();
  return s;
}

// A staged price in the program's one form of money ("35.00", "1000.50").
std::optional<std::string> money_amount(const std::optional<std::string>& s) {
  if (!s) return s;
  std::vector<std::string> ignored;
  if (auto d = parse_source_decimal(text::trim(*s), "", ignored)) return money_text(*d);
  return s;
}

struct RowOutcome {
  bool ok = false;
  std::string error;
};

// Runs `create` under a savepoint: its writes stay only when it succeeds.
template <class F>
RowOutcome in_savepoint(db::Connection& c, F&& create) {
  try {
    db::Savepoint sp(c, "import_row");
    create();
    sp.release();
    return {true, {}};
  } catch (const AppError& e) {
    if (e.kind() == AppError::Kind::Database) throw;
    return {false, e.display()};
  }
}

std::string lock_text(db::Connection& c, std::string_view company_id, std::string_view period) {
  return ledger::locked_period_text(c, company_id, period, "factura importată nu poate fi înregistrată");
}

// The lines of the batch's staged invoices by staging id: staged once and
// never changed by a later step, they are read before the write transaction.
using StagedLines = std::unordered_map<std::string, std::vector<db::CommitLine>>;

// What the commit does with one staged invoice, decided before the write lock
// on a read of the books, and what it writes for it under the lock.
struct Failure {
  std::string text;
  bool listed = true;
  std::string list_text;  // the report's words when not the text
};

struct PlannedInvoice {
  enum class Step { Matched, Skipped, Refused, Issued, Received };
  Step step = Step::Skipped;
  bool counted = false;               // a NEW row: the commit handles it
  db::CommitInvoice inv;              // with the plan's resolution
  std::vector<std::string> messages;  // the report's notes on its lines, first
  std::optional<Failure> failure;     // refused (an issued one after its partner is found)
  std::optional<std::string> live_id; // issued: the company's invoice it is
  std::optional<std::string> draft_id;  // issued: the draft prepared for it
  std::string contact_key;              // issued: how its partner is found
  std::optional<std::string> kept;  // the report's words for source figures kept
  bool partner_expected = true;     // issued: the plan found its partner
};

// What the plan takes for given of the partners the commit makes: `staged`
// (none before the write) the staged partners' ids once they are made, and the
// names a partner could not be made under, with why.
struct PartnerFacts {
  std::optional<std::unordered_map<std::string, std::optional<std::string>>> staged;
  std::map<std::string, std::string> refused_names;
};

// An issued invoice the plan counted on whose partner could not be made: the
// invoices are planned again knowing it.
struct PartnerRefused {
  std::string name, text;
};

std::string kept_text(const db::CommitInvoice& inv, const std::vector<std::string>& lines) {
  std::string out = invoice_of_file(inv) + " a fost importată cu sumele din fișier, care diferă de calculul "
                                           "programului: ";
  for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? "; " : "") + lines[i];
  out[0] = 'F';  // a sentence of its own in the report
  return out + ".";
}

std::string refusal_text(const db::CommitInvoice& inv, std::string_view what, const std::vector<std::string>& lines) {
  std::string out = invoice_of_file(inv) + " nu a fost importată, are " + std::string(what) + ": ";
  for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? "; " : "") + lines[i];
  return out + ".";
}

const char* const kPartnerNameRequired = "fișierul nu dă denumirea partenerului";

std::string partner_name_of(const db::CommitInvoice& inv) {
  return inv.partner_name ? text::trim(*inv.partner_name) : std::string("(partener necunoscut)");
}

// The partner an issued invoice's name makes when the company has none of it
// and the invoice brings no code.
db::NewPartner named_partner(const std::string& company_id, const std::string& name) {
  db::NewPartner p;
  p.company_id = company_id;
  p.contact_type = "BOTH";
  p.legal_name = name;
  p.vat_payer = false;
  p.is_individual = false;
  p.country = "RO";
  return p;
}

// The partners the plan's issued invoices make by name, checked and kept on
// the connection before the write lock (a batch of the partners' own), and
// written under it at once, before the invoices: only those an invoice that
// is created names, as the one-by-one making kept only those.
class NamedPartners {
 public:
  static constexpr const char* kTable = "import_named_contacts";

  NamedPartners(db::Connection& c, const std::string& company_id) : company_(company_id), batch_(c, company_id, kTable) {
    for (const auto& k : db::list_uncoded_partner_keys(c, company_id))
      if (!k.cui || text::trim(*k.cui).empty()) live_.insert(k.legal_name);
  }

  // Each name the plan's issued invoices make a partner of, once; answers
  // whether one was refused (its words in `refused`).
  bool add(db::Connection& c, const std::vector<std::string>& names, std::map<std::string, std::string>& refused) {
    bool any = false;
    for (const auto& name : names) {
      if (live_.contains(name) || ids_.contains(name) || refused.contains(name)) continue;
      const auto added = batch_.add(c, named_partner(company_, name));
      if (added.id) {
        ids_.emplace(name, *added.id);
      } else {
        refused.emplace(name, added.refusal);
        any = true;
      }
    }
    return any;
  }

  std::optional<std::string> id_of(const std::string& name) const {
    const auto it = ids_.find(name);
    return it == ids_.end() ? std::nullopt : std::optional<std::string>(it->second);
  }

  // On the write transaction: the partners of `used` (names) are written, the
  // others dropped. Answers a name the write refused, with why.
  std::optional<PartnerRefused> write(db::Connection& c, const std::set<std::string>& used) {
    std::unordered_map<std::string, std::string> names;
    for (const auto& [name, id] : ids_) {
      if (used.contains(name)) names.emplace(id, name);
      else batch_.drop(c, id);
    }
    if (names.empty()) return std::nullopt;
    for (const auto& [id, text] : batch_.write(c))
      if (auto it = names.find(id); it != names.end()) return PartnerRefused{it->second, text};
    return std::nullopt;
  }

  static void discard(db::Connection& c) { db::PartnerBatch::discard(c, kTable); }

 private:
  std::string company_;
  db::PartnerBatch batch_;
  std::unordered_set<std::string> live_;
  std::unordered_map<std::string, std::string> ids_;  // name -> the id it is written under
};

// The names the plan's issued invoices would make partners of: those with no
// partner of their own (matched, or staged).
std::vector<std::string> names_to_make(const std::vector<PlannedInvoice>& invoices) {
  std::vector<std::string> out;
  for (const auto& p : invoices) {
    if (p.step != PlannedInvoice::Step::Issued || p.inv.partner_matched_id || p.inv.partner_staging_id) continue;
    const std::string name = partner_name_of(p.inv);
    if (p.inv.partner_name && name.empty()) continue;
    out.push_back(name);
  }
  return out;
}

struct CommitPlan {
  explicit CommitPlan(db::Connection& c, const std::string& company_id) : numbers(c, company_id) {}
  Resolution res;
  invoicing::GivenNumberBatch numbers;
  std::vector<PlannedInvoice> invoices;
  std::unordered_map<std::string, bool> staged_assumed;  // staged partner -> taken to have an id
  // Each staged invoice's resolution as stored (before the commit, then as
  // the commit writes it): the commit writes only those it changes, and
  // counts the batch's invoices by them.
  struct Stored {
    std::optional<std::string> key, matched, resolution, error, partner_matched, partner_staging;
  };
  mutable std::unordered_map<std::string, Stored> stored;

  // The batch's staged invoices by resolution, as count_staged_resolutions
  // would count them once the commit's outcomes are written.
  db::ResolutionCountsRow invoice_counts() const {
    db::ResolutionCountsRow n;
    for (const auto& [id, s] : stored) {
      const std::string& r = s.resolution ? *s.resolution : std::string();
      if (r == "NEW") ++n.new_;
      else if (r == "MATCH") ++n.matched;
      else if (r == "DUP_IN_BATCH") ++n.dup;
      else if (r == "REVIEW") ++n.review;
      else if (r == "ERROR") ++n.error;
    }
    return n;
  }

  // What the plan read of the books that another writer could change.
  std::string witness(db::Connection& c, std::string_view company_id) const {
    return resolution_witness(c, company_id, res) + numbers.witness(c);
  }
  // The staged row as the commit leaves it: what became of it (a live
  // invoice, linked to it with the batch's links written at once; or an
  // error), and its resolution, written only where it is not the stored one
  // (most rows: the stage resolved them as the commit does); `keep` puts it
  // in the batch's outcomes written at once, else it is written now.
  void staged_outcome(db::Connection& c, const std::string& id, const std::optional<std::string>& live_id,
                      const std::optional<std::string>& error, bool keep) const {
    if (live_id && !error) db::keep_staged_link(c, id, *live_id);
    const auto it = res.invoices.find(id);
    if (it == res.invoices.end()) {
      if (error) {
        db::mark_staged_error(c, StagingTable::Invoice, id, *error);
        stored[id].resolution = "ERROR";
        stored[id].error = error;
      }
      return;
    }
    const StagedResolution& r = res.rows[it->second];
    std::optional<db::StagedPartners> partners;
    if (auto p = res.invoice_partners.find(id); p != res.invoice_partners.end())
      partners = db::StagedPartners{p->second.first, p->second.second};
    const std::string resolution = error ? std::string("ERROR") : r.resolution;
    const std::optional<std::string>& reason = error ? error : r.error;
    if (!error)
      if (const auto was = stored.find(id); was != stored.end()) {
        const Stored& w = was->second;
        if (w.key == r.key && w.matched == r.matched && w.resolution == resolution && w.error == reason &&
            (!partners || (w.partner_matched == partners->matched && w.partner_staging == partners->staging)))
          return;
      }
    (keep ? db::keep_staged_outcome : db::write_staged_invoice)(c, id, r.key, r.matched, resolution, reason,
                                                                partners);
    Stored& now = stored[id];
    now.key = r.key;
    now.matched = r.matched;
    now.resolution = resolution;
    now.error = reason;
    if (partners) {
      now.partner_matched = partners->matched;
      now.partner_staging = partners->staging;
    }
  }

  bool assumptions_hold(const std::unordered_map<std::string, std::optional<std::string>>& staged) const {
    for (const auto& [id, has] : staged_assumed) {
      const auto it = staged.find(id);
      if ((it != staged.end() && it->second.has_value()) != has) return false;
    }
    return true;
  }
};

// Decides every staged invoice as the commit would write them one after the
// other, reading the books and never writing: the issued invoices' drafts are
// prepared by the invoices' batch (numbers, totals, period locks and series
// checked), the later invoices seeing the earlier ones' numbers.
class InvoicePlanner {
 public:
  InvoicePlanner(db::Connection& c, const std::string& batch_id, CommitPlan& plan, bool keep_source_figures,
                 const StagedLines& lines, const PartnerFacts& facts, const db::CommitPart& part, const VatByCode& vat)
      : c_(c), batch_(batch_id), plan_(plan), vat_(vat), keep_(keep_source_figures), lines_(lines), facts_(facts),
        part_(part) {
    for (const auto& r : plan_.res.rows)
      if (r.table == StagingTable::Contact) staged_contacts_.emplace(r.id, &r);
  }

  void run() {
    plan_.invoices.clear();
    plan_.staged_assumed.clear();
    plan_.stored.clear();
    db::begin_staged_outcomes(c_);
    for (auto& inv : db::commit_invoices(c_, batch_, part_)) {
      plan_.stored[inv.id] = CommitPlan::Stored{inv.dedup_key,         inv.matched_id,         inv.resolution,
                                                inv.error,             inv.partner_matched_id, inv.partner_staging_id};
      if (auto it = plan_.res.invoices.find(inv.id); it != plan_.res.invoices.end()) {
        inv.resolution = plan_.res.rows[it->second].resolution;
        inv.error = plan_.res.rows[it->second].error;
      }
      if (auto it = plan_.res.invoice_partners.find(inv.id); it != plan_.res.invoice_partners.end()) {
        inv.partner_matched_id = it->second.first;
        inv.partner_staging_id = it->second.second;
      }
      PlannedInvoice p;
      p.inv = std::move(inv);
      plan(p);
      // What the staged row becomes, kept for the write; a received invoice's
      // is written with it.
      if (p.step != PlannedInvoice::Step::Received)
        plan_.staged_outcome(c_, p.inv.id, p.draft_id ? p.draft_id : p.live_id,
                             p.failure ? std::optional<std::string>(p.failure->text) : std::nullopt, true);
      plan_.invoices.push_back(std::move(p));
    }
  }

 private:
  void plan(PlannedInvoice& p) {
    const auto& inv = p.inv;
    if (inv.resolution == "MATCH") {
      p.step = PlannedInvoice::Step::Matched;
      return;
    }
    // An invoice of the same series and number with another day or total is
    // not this one: it is refused, never created or counted as created.
    if (inv.resolution == "REVIEW" && inv.error && inv.error->starts_with("Există deja factura ")) {
      p.step = PlannedInvoice::Step::Refused;
      p.failure = Failure{*inv.error, true, {}};
      return;
    }
    if (inv.resolution != "NEW") {
      p.step = PlannedInvoice::Step::Skipped;
      return;
    }
    p.counted = true;
    const std::string direction = text::upper(inv.direction);
    if (direction == "ISSUED") {
      issued(p);
    } else if (direction == "RECEIVED") {
      p.step = PlannedInvoice::Step::Received;
    } else {
      p.step = PlannedInvoice::Step::Refused;
      p.failure = Failure{"tip de factură necunoscut: " + inv.direction, false, {}};
    }
  }

  // Why the invoice's partner cannot be had; none when the plan finds one,
  // with `key` naming how.
  std::optional<std::string> partner_missing(const db::CommitInvoice& inv, std::string& key) {
    if (inv.partner_matched_id) {
      key = "id:" + *inv.partner_matched_id;
      return std::nullopt;
    }
    if (inv.partner_staging_id) {
      key = "staged:" + *inv.partner_staging_id;
      if (facts_.staged) {
        if (auto it = facts_.staged->find(*inv.partner_staging_id); it != facts_.staged->end() && it->second)
          return std::nullopt;
      } else {
        // A staged partner has an id after the partners are made when it is
        // matched, or new (made then; the check after the making sees the rest).
        const auto it = staged_contacts_.find(*inv.partner_staging_id);
        const bool has = it != staged_contacts_.end() &&
                         (it->second->matched.has_value() || it->second->resolution == "NEW");
        plan_.staged_assumed.emplace(*inv.partner_staging_id, has);
        if (has) return std::nullopt;
      }
    }
    const std::string name = partner_name_of(inv);
    key = "name:" + name;
    if (inv.partner_name && name.empty()) return std::string(kPartnerNameRequired);
    if (auto it = facts_.refused_names.find(name); it != facts_.refused_names.end()) return it->second;
    return std::nullopt;
  }

  void issued(PlannedInvoice& p) {
    p.step = PlannedInvoice::Step::Issued;
    const auto& inv = p.inv;
    std::vector<std::string> unreadable;
    const IssuedLines mapped = issued_lines_of(lines_of(inv.id), vat_, p.messages, &unreadable);
    const std::vector<invoicing::DecimalLineInput>& lines = mapped.lines;
    if (!unreadable.empty()) {
      p.step = PlannedInvoice::Step::Refused;
      p.failure = Failure{refusal_text(inv, "cifre care nu se pot citi", unreadable), true, {}};
      return;
    }
    if (auto missing = partner_missing(inv, p.contact_key)) {
      p.partner_expected = false;
      p.failure = Failure{"partenerul facturii nu poate fi stabilit: " + *missing, true, {}};
      return;
    }
    const std::string issue_date = inv.issue_date.value_or(kNoIssueDate);
    const std::string series = inv.series.value_or(kImportSeries);
    try {
      if (lines.empty()) {
        p.failure = Failure{"factura nu are linii care să poată fi importate", false, {}};
        return;
      }
      const auto number = inv.number ? invoice_number_digits(*inv.number) : std::nullopt;
      if (!number) {
        p.failure = Failure{"număr factură lipsă sau nenumeric — nu poate fi importată ca factură emisă", true,
                            "număr invalid"};
        return;
      }
      if (auto live = plan_.numbers.by_number(series, *number)) {
        if (text::trim(live->issue_date) == issue_date &&
            (staged_total_agrees(inv.total_amount, live->total_amount) ||
             lines_total_agrees(lines, issue_date, live->total_amount)))
          p.live_id = live->id;
        else
          p.failure = Failure{mismatch_text(live->full_number), true, {}};
        return;
      }
      // The figures are the source's: an invoice whose lines the program
      // would turn into other amounts is refused with every line that
      // differs, or, when the user chose so in the preview, kept with the
      // source's amounts and named in the report.
      invoicing::GivenNumberInvoiceInput in;
      std::optional<std::string> kept;
      const auto totals = invoicing::compute_document_totals(lines, issue_date);
      if (const auto differ = differing_lines(mapped, totals); !differ.empty()) {
        if (!keep_) {
          p.failure = Failure{refusal_text(inv, "sume care nu se regăsesc în linii", differ) + kKeepHint, true, {}};
          return;
        }
        std::vector<std::string> problems;
        in.source_amounts = source_amounts(mapped, totals, inv, problems);
        if (!problems.empty()) {
          p.failure = Failure{refusal_text(inv, "sume din fișier care nu pot fi păstrate", problems), true, {}};
          return;
        }
        kept = kept_text(inv, differ);
      }
      in.company_id = plan_.res.company_id;
      in.series = series;
      in.full_number = inv.full_number;
      in.number_text = inv.number.value_or("");
      in.issue_date = issue_date;
      in.due_date = inv.due_date.value_or(issue_date);
      in.currency = inv.currency.value_or("RON");
      in.exchange_rate = inv.exchange_rate;
      in.payment_means_code = "30";
      in.lines = lines;
      p.draft_id = plan_.numbers.add_draft(in, *number, p.contact_key);
      p.kept = std::move(kept);
    } catch (const AppError& e) {
      if (e.kind() == AppError::Kind::Database) throw;
      p.failure = Failure{invoice_of_file(inv) + ": " + e.display(), true, {}};
    }
  }

  // The staged lines of an invoice, as read before the write transaction.
  std::vector<db::CommitLine> lines_of(const std::string& staged_id) const {
    const auto it = lines_.find(staged_id);
    return it == lines_.end() ? std::vector<db::CommitLine>{} : it->second;
  }

  db::Connection& c_;
  const std::string& batch_;
  CommitPlan& plan_;
  const VatByCode& vat_;
  const bool keep_;
  const StagedLines& lines_;
  const PartnerFacts& facts_;
  const db::CommitPart& part_;
  std::unordered_map<std::string, const StagedResolution*> staged_contacts_;
};

CommitPlan make_plan(db::Connection& c, const std::string& batch_id, const std::string& company_id,
                     bool keep_source_figures, const StagedLines& lines, const PartnerFacts& facts,
                     const db::CommitPart& part, const VatByCode& vat) {
  CommitPlan plan(c, company_id);
  plan.res = plan_resolution(c, batch_id, plan.numbers, part, &vat);
  InvoicePlanner(c, batch_id, plan, keep_source_figures, lines, facts, part, vat).run();
  return plan;
}

// Writes what the plan decided, on the write transaction: each invoice's rows
// through the invoices' batch, each staged row's outcome in one statement. The
// partners of the issued invoices are found (or made, by name) here, as the
// partners of the batch are made just before.
class InvoiceWrites {
 public:
  InvoiceWrites(db::Connection& c, std::string batch_id, std::string company_id, Report& report, CommitPlan& plan,
                const std::unordered_map<std::string, std::optional<std::string>>& staged, const StagedLines& lines,
                NamedPartners* named, const VatByCode& vat)
      : c_(c), batch_(std::move(batch_id)), company_(std::move(company_id)), r_(report), plan_(plan),
        staged_(staged), lines_(lines), vat_(vat), named_(named) {
    for (const auto& k : db::list_uncoded_partner_keys(c_, company_))
      if (!k.cui || text::trim(*k.cui).empty()) by_name_.emplace(k.legal_name, k.id);
  }

  void run() {
    std::size_t handled = 0;
    for (auto& p : plan_.invoices) {
      switch (p.step) {
        case PlannedInvoice::Step::Matched:
          ++r_.invoices.matched;
          break;
        case PlannedInvoice::Step::Skipped:
          ++r_.invoices.skipped;
          break;
        case PlannedInvoice::Step::Refused:
          notes(p);
          report(p.inv, *p.failure);
          break;
        case PlannedInvoice::Step::Issued:
          issued(p);
          break;
        case PlannedInvoice::Step::Received:
          received(p.inv);
          break;
      }
      // Crash tests stop here, with part of the invoices written.
      if (p.counted && ++handled == 1) test_hooks::pause_point("import.commit.invoices");
    }
    // The partners made by name, the issued invoices at once, then every
    // staged row's outcome, and the few that came out otherwise than planned
    // (a partner that could not be made for a refused invoice names that
    // instead).
    if (named_)
      if (auto refused = named_->write(c_, named_used_)) throw *refused;
    plan_.numbers.write(c_, contacts_, batch_);
    db::write_staged_outcomes(c_);
    for (const auto& [id, text] : otherwise_) plan_.staged_outcome(c_, id, std::nullopt, text, false);
  }

 private:
  void notes(const PlannedInvoice& p) {
    for (const auto& m : p.messages) r_.errors.push_back(invoice_report_line(p.inv, m));
  }

  void report(const db::CommitInvoice& inv, const Failure& f) {
    if (f.listed) r_.errors.push_back(invoice_report_line(inv, f.list_text.empty() ? f.text : f.list_text));
    ++r_.invoices.errors;
  }

  // A received invoice's row is written as it goes.
  void finish(const std::string& id, const std::optional<std::string>& live_id) {
    plan_.staged_outcome(c_, id, live_id, std::nullopt, false);
  }

  void fail(const db::CommitInvoice& inv, const Failure& f) {
    plan_.staged_outcome(c_, inv.id, std::nullopt, f.text, false);
    report(inv, f);
  }

  std::optional<std::string> partner_of(const db::CommitInvoice& inv) const {
    if (inv.partner_matched_id) return inv.partner_matched_id;
    if (inv.partner_staging_id)
      if (auto it = staged_.find(*inv.partner_staging_id); it != staged_.end()) return it->second;
    return std::nullopt;
  }

  // The invoice's partner: its matched or staged one, else the company's
  // partner of its name (made when there is none, and kept only when `keep`).
  // Answers the id, or why there is none.
  std::pair<std::optional<std::string>, std::string> partner(const db::CommitInvoice& inv, bool keep) {
    if (auto id = partner_of(inv)) return {id, {}};
    const std::string name = partner_name_of(inv);
    if (inv.partner_name && name.empty()) return {std::nullopt, std::string(kPartnerNameRequired)};
    if (auto it = by_name_.find(name); it != by_name_.end()) return {it->second, {}};
    // Made before the lock: written with the invoices when one that is
    // created names it.
    if (auto id = named_ ? named_->id_of(name) : std::nullopt) {
      if (keep) named_used_.insert(name);
      return {id, {}};
    }
    try {
      db::Savepoint sp(c_, "import_partner");
      const std::string id = db::add_partner(c_, named_partner(company_, name)).id;
      // Made for an invoice that is refused after all, it goes with it.
      if (!keep) return {id, {}};
      sp.release();
      by_name_.emplace(name, id);
      return {id, {}};
    } catch (const AppError& e) {
      if (e.kind() == AppError::Kind::Database) throw;
      return {std::nullopt, e.display()};
    }
  }

  void issued(PlannedInvoice& p) {
    notes(p);
    const bool succeeds = !p.failure;
    const auto [contact, missing] = partner(p.inv, succeeds);
    if (!contact) {
      if (succeeds) throw PartnerRefused{partner_name_of(p.inv), missing};
      const Failure f{"partenerul facturii nu poate fi stabilit: " + missing, true, {}};
      if (f.text != p.failure->text) otherwise_.emplace_back(p.inv.id, f.text);
      report(p.inv, f);
      return;
    }
    if (!p.partner_expected) throw AppError::other("Importul nu a putut stabili partenerul facturii.");
    if (p.failure) {
      report(p.inv, *p.failure);
    } else if (p.live_id) {
      ++r_.invoices.matched;
    } else {
      contacts_.emplace(p.contact_key, *contact);
      ++r_.invoices.created;
      if (p.kept) r_.warnings.push_back(*p.kept);
    }
  }

  void received(const db::CommitInvoice& inv) {
    std::vector<std::string> messages;
    std::optional<Decimal> net, vat, total;
    bool unreadable = false;
    auto read = [&](const std::optional<std::string>& s, const char* label) -> std::optional<Decimal> {
      const std::string t = trimmed(s);
      if (t.empty()) return std::nullopt;
      auto d = parse_source_decimal(t, label, messages);
      if (!d) unreadable = true;
      return d;
    };
    net = read(inv.subtotal_amount, "valoarea fără TVA");
    vat = read(inv.vat_amount, "TVA");
    total = read(inv.total_amount, "total");
    if (unreadable) {
      fail(inv, Failure{messages.empty() ? std::string("sumă necitibilă") : messages.back(), true, {}});
      return;
    }
    if (!net && !vat && !total) {
      Decimal n, v;
      for (const auto& l : lines_of(inv.id)) {
        const std::string name = trimmed(l.name).empty() ? std::string("(fără nume)") : trimmed(l.name);
        std::vector<std::string> quiet;
        const Decimal q = import_amount(l.quantity, "cantitate", Decimal::from_int(1), quiet);
        const Decimal p = import_amount(l.unit_price, "preț", Decimal{}, quiet);
        std::optional<std::string> cat;
        const auto rate = rate_text(l, vat_, cat);
        if (!rate) messages.push_back(fill("cotă TVA necunoscută — verificați linia \"{}\"", {name}));
        const Decimal r = rate ? import_amount(rate, "cotă TVA", Decimal{}, quiet) : Decimal{};
        try {
          n += q * p;
          v += (q * p * r).div100();
        } catch (const std::exception&) {
          fail(inv, Failure{"sumele facturii depășesc domeniul permis", true, {}});
          return;
        }
      }
      net = n.round_dp(2);
      vat = v.round_dp(2);
    }
    if (!total) total = net.value_or(Decimal{}) + vat.value_or(Decimal{});
    for (const auto& m : messages) r_.errors.push_back(invoice_report_line(inv, m));

    const std::string issue_date = inv.issue_date.value_or(kNoIssueDate);
    if (auto period = dates::month_of(issue_date); period && db::period_lock_exists(c_, company_, *period)) {
      fail(inv, Failure{lock_text(c_, company_, *period), true, {}});
      return;
    }
    std::string issuer_cui;
    if (auto contact = partner_of(inv)) issuer_cui = contacts::partner_cui(c_, *contact).value_or("");
    const std::string download_id = import_download_id(company_, inv.raw_json);
    ubl::ReceivedUblSummary s;
    s.issuer_cui = issuer_cui;
    s.issuer_name = inv.partner_name.value_or("(import)");
    s.series = inv.series;
    s.number = inv.number;
    s.invoice_id = inv.full_number;
    s.total_amount = total->to_fixed(2);
    s.net_amount = net ? std::optional<std::string>(net->to_fixed(2)) : std::nullopt;
    s.vat_amount = vat ? std::optional<std::string>(vat->to_fixed(2)) : std::nullopt;
    s.issue_date = issue_date;
    s.due_date = inv.due_date;
    s.currency = inv.currency.value_or("RON");
    s.exchange_rate = inv.exchange_rate;
    db::ReceivedIntake in;
    in.company_id = company_;
    in.anaf_download_id = download_id;
    in.xml_path = "import:" + download_id.substr(7, 16);
    in.summary = &s;
    in.now = now_unix();
    const auto id = db::insert_received_invoice(c_, in);
    if (!id) {
      fail(inv, Failure{"factura primită a fost importată deja", true, {}});
      return;
    }
    finish(inv.id, *id);
    ++r_.invoices.created;
  }

  std::vector<db::CommitLine> lines_of(const std::string& staged_id) const {
    const auto it = lines_.find(staged_id);
    return it == lines_.end() ? std::vector<db::CommitLine>{} : it->second;
  }

  db::Connection& c_;
  std::string batch_, company_;
  Report& r_;
  CommitPlan& plan_;
  const std::unordered_map<std::string, std::optional<std::string>>& staged_;
  const StagedLines& lines_;
  const VatByCode& vat_;
  NamedPartners* named_;
  std::set<std::string> named_used_;  // the names of named_ a created invoice takes
  std::unordered_map<std::string, std::string> by_name_;
  std::map<std::string, std::string> contacts_;  // the issued invoices' partners by the plan's key
  std::vector<std::pair<std::string, std::string>> otherwise_;
};

// The batch's new accounts, partners and products, and what becomes of every
// staged row of theirs: each made through its domain's batch, checked and
// kept on the connection on the read before the write lock, and written
// under it in one statement per table (with the rows another writer's code
// took meanwhile refused, as the one-by-one making would have refused them).
class BatchRows {
 public:
  BatchRows(db::Connection& c, const std::string& batch_id, const std::string& company_id, const Resolution& res,
            const db::CommitPart& part)
      : accounts_(c, company_id), partners_(c, company_id), products_(c, company_id) {
    db::begin_staged_row_outcomes(c);
    for (const auto& r : res.rows)
      if (r.table != StagingTable::Invoice) {
        resolved_.emplace(r.id, &r);
        db::keep_staged_row_outcome(c, r.table, r.id, r.key, r.matched, r.resolution, r.error);
        if (r.table == StagingTable::Contact) contact_matched_.emplace(r.id, r.matched);
      }
    plan_accounts(c, batch_id, part);
    plan_contacts(c, batch_id, company_id, part);
    plan_products(c, batch_id, part);
  }

  // On the write transaction: the rows, the staged rows' outcomes, the
  // products' opening stock; the report gets the counts, errors and warnings.
  void write(db::Connection& c, const std::string& batch_id, const std::string& company_id, Report& r) {
    settle(c, accounts_.write(c), made_[kAccounts], StagingTable::Account);
    settle(c, partners_.write(c), made_[kContacts], StagingTable::Contact);
    settle(c, products_.write(c), made_[kProducts], StagingTable::Product);
    db::write_staged_row_outcomes(c);
    report(made_[kAccounts], counts_[kAccounts], r.accounts, r);
    report(made_[kContacts], counts_[kContacts], r.contacts, r);
    report(made_[kProducts], counts_[kProducts], r.products, r);
    openings(c, batch_id, company_id, r);
  }

  // Each staged partner's live partner as the write leaves it (matched, made,
  // or none), as its staged row says; taken once, after the write.
  std::unordered_map<std::string, std::optional<std::string>> take_staged_contacts() {
    return std::move(contact_matched_);
  }

  static void discard(db::Connection& c) {
    ledger::AccountBatch::discard(c);
    db::PartnerBatch::discard(c);
    db::ProductBatch::discard(c);
    db::end_staged_row_outcomes(c);
  }

 private:
  enum { kAccounts, kContacts, kProducts };
  struct Made {
    std::string staged_id;
    std::string label;              // how the report names the row: what the file says of it
    std::optional<std::string> id;  // made under it
    std::string refusal;            // else why not
  };

  static std::string label_of(const db::CommitAccount& a) {
    std::string out = "Contul " + trimmed(a.account_code);
    if (const std::string n = trimmed(a.account_name); !n.empty()) out += " (" + n + ")";
    return out;
  }
  static std::string label_of(const db::CommitContact& k) {
    std::string out = "Partenerul " + trimmed(k.legal_name);
    if (const std::string cui = trimmed(k.cui_canonical); !cui.empty()) out += " (CUI " + cui + ")";
    return out;
  }
  static std::string label_of(const db::CommitProduct& p) {
    std::string out = "Produsul " + trimmed(p.name);
    if (const std::string code = trimmed(p.code); !code.empty()) out += " (cod " + code + ")";
    return out;
  }

  std::string resolution(const std::string& id, const std::string& staged) const {
    const auto it = resolved_.find(id);
    return it == resolved_.end() ? staged : it->second->resolution;
  }

  // The staged row as the commit leaves it: its resolution, with the live
  // row made for it or the error it got.
  void outcome(db::Connection& c, StagingTable t, const std::string& id, const std::optional<std::string>& made,
               const std::optional<std::string>& error) {
    const auto it = resolved_.find(id);
    if (t == StagingTable::Contact)
      contact_matched_[id] = error ? (it == resolved_.end() ? std::nullopt : it->second->matched) : made;
    const std::string key = it == resolved_.end() ? std::string() : it->second->key;
    if (error) {
      db::keep_staged_row_outcome(c, t, id, key, it == resolved_.end() ? std::nullopt : it->second->matched, "ERROR",
                                  error);
    } else {
      db::keep_staged_row_outcome(c, t, id, key, made, it == resolved_.end() ? "NEW" : it->second->resolution,
                                  it == resolved_.end() ? std::nullopt : it->second->error);
    }
  }

  // Counts the row unless it is NEW; a NEW one without `required` is an error.
  bool to_make(db::Connection& c, StagingTable t, const std::string& id, const std::string& staged_resolution,
               bool has_required, const char* required, CommitCounts& n) {
    const std::string rs = resolution(id, staged_resolution);
    if (rs == "MATCH") {
      ++n.matched;
      return false;
    }
    if (rs != "NEW") {
      ++n.skipped;
      return false;
    }
    if (!has_required) {
      outcome(c, t, id, std::nullopt, std::string(required));
      ++n.errors;
      return false;
    }
    return true;
  }

  template <class Row, class Added>
  void kept(db::Connection& c, StagingTable t, const Row& row, const Added& added, int kind) {
    outcome(c, t, row.id, added.id, added.id ? std::nullopt : std::optional<std::string>(added.refusal));
    made_[kind].push_back({row.id, label_of(row), added.id, added.refusal});
  }

  void plan_accounts(db::Connection& c, const std::string& batch_id, const db::CommitPart& part) {
    for (const auto& a : db::commit_accounts(c, batch_id, part)) {
      if (!to_make(c, StagingTable::Account, a.id, a.resolution, !trimmed(a.account_code).empty(),
                   "contul nu are cod", counts_[kAccounts]))
        continue;
      ledger::AccountInput in;
      in.account_code = trimmed(a.account_code);
      in.account_name = a.account_name ? text::trim(*a.account_name) : std::string("(import)");
      in.account_class = a.account_class;
      in.active = true;
      kept(c, StagingTable::Account, a, accounts_.add(c, in), kAccounts);
    }
  }

  void plan_contacts(db::Connection& c, const std::string& batch_id, const std::string& company_id,
                     const db::CommitPart& part) {
    for (const auto& k : db::commit_contacts(c, batch_id, part)) {
      if (!to_make(c, StagingTable::Contact, k.id, k.resolution, !trimmed(k.legal_name).empty(),
                   "partenerul nu are denumire", counts_[kContacts]))
        continue;
      db::NewPartner p;
      p.company_id = company_id;
      const std::string type = text::upper(k.contact_type.value_or(""));
      p.contact_type = type == "SUPPLIER" ? "SUPPLIER" : type == "BOTH" ? "BOTH" : "CUSTOMER";
      p.cui = k.cui_canonical;
      p.legal_name = trimmed(k.legal_name);
      if (k.vat_payer) p.vat_payer = *k.vat_payer != 0;
      if (k.is_individual) p.is_individual = *k.is_individual != 0;
      p.address = k.address;
      p.city = k.city;
      p.county = k.county;
      p.country = k.country;
      p.email = k.email;
      p.phone = k.phone;
      kept(c, StagingTable::Contact, k, partners_.add(c, p), kContacts);
    }
  }

  void plan_products(db::Connection& c, const std::string& batch_id, const db::CommitPart& part) {
    for (auto& p : db::commit_products(c, batch_id, part)) {
      if (!to_make(c, StagingTable::Product, p.id, p.resolution, !trimmed(p.name).empty(), "produsul nu are denumire",
                   counts_[kProducts]))
        continue;
      db::ProductInput in;
      in.name = trimmed(p.name);
      in.unit = p.unit;
      in.unit_price = money_amount(p.unit_price);
      in.vat_rate = normalized_amount(p.vat_rate);
      in.vat_category = p.vat_category;
      in.code = p.code;
      in.barcode = p.barcode;
      if (p.is_service) in.is_service = *p.is_service != 0;
      in.active = true;
      kept(c, StagingTable::Product, p, products_.add(c, in), kProducts);
      staged_products_.push_back(std::move(p));
    }
  }

  // The rows a writer's code took meanwhile come out as errors.
  void settle(db::Connection& c, const std::vector<std::pair<std::string, std::string>>& refused,
              std::vector<Made>& made, StagingTable t) {
    if (refused.empty()) return;
    std::unordered_map<std::string, std::string> by_id(refused.begin(), refused.end());
    for (auto& m : made)
      if (m.id)
        if (auto it = by_id.find(*m.id); it != by_id.end()) {
          m.id.reset();
          m.refusal = it->second;
          outcome(c, t, m.staged_id, std::nullopt, m.refusal);
        }
  }

  static void report(const std::vector<Made>& made, CommitCounts n, CommitCounts& out, Report& r) {
    for (const auto& m : made) {
      if (m.id) {
        ++n.created;
      } else {
        r.errors.push_back(m.label + ": " + m.refusal);
        ++n.errors;
      }
    }
    out = n;
  }

  // The source's stock quantity of a product made enters as an opening
  // receipt; the product's own stock figure is the stock engine's to keep.
  void openings(db::Connection& c, const std::string& batch_id, const std::string& company_id, Report& r) const {
    struct Opening {
      std::string product_id, name;
      Decimal qty;
    };
    std::vector<Opening> openings;
    std::vector<std::string> unreadable_stock;
    for (std::size_t i = 0; i < staged_products_.size(); ++i) {
      const auto& p = staged_products_[i];
      const auto& made = made_[kProducts][i];
      if (!made.id) continue;
      std::string q = trimmed(p.stock_qty);
      if (q.size() >= 2 && q.front() == '"' && q.back() == '"') q = text::trim(q.substr(1, q.size() - 2));
      if (q.empty() || q == "null" || (p.is_service && *p.is_service != 0)) continue;
      std::vector<std::string> ignored;
      const auto qty = parse_source_decimal(q, "stoc", ignored);
      if (!qty) {
        unreadable_stock.push_back(trimmed(p.name));
        continue;
      }
      if (*qty > Decimal{}) openings.push_back({*made.id, trimmed(p.name), *qty});
    }
    r.stock_unreadable.insert(r.stock_unreadable.end(), unreadable_stock.begin(), unreadable_stock.end());
    if (openings.empty()) return;
    // The products were made just now, so each card is empty: the stock
    // domain writes their first receipts at once, as its one-by-one writer
    // would value them.
    std::vector<stock::OpeningReceipt> receipts;
    receipts.reserve(openings.size());
    for (const auto& o : openings) receipts.push_back({o.product_id, o.qty});
    const RowOutcome out = in_savepoint(c, [&] {
      const std::string location = stock::ensure_default_gestiune(c, company_id);
      stock::write_opening_receipts(c, company_id, location, dates::local_today_text(), batch_id,
                                    std::string("Stoc inițial importat"), receipts);
    });
    std::vector<std::string> names;
    for (const auto& o : openings) names.push_back(o.name);
    if (out.ok) r.stock_opened.insert(r.stock_opened.end(), names.begin(), names.end());
    else r.stock_failed.emplace_back(out.error, std::move(names));
  }

  ledger::AccountBatch accounts_;
  db::PartnerBatch partners_;
  db::ProductBatch products_;
  std::unordered_map<std::string, const StagedResolution*> resolved_;
  CommitCounts counts_[3];
  std::vector<Made> made_[3];
  std::vector<db::CommitProduct> staged_products_;  // the products' staged rows, as made_[kProducts]
  std::unordered_map<std::string, std::optional<std::string>> contact_matched_;
};

}  // namespace

// The page cache of the commit's write, in KiB: what 50,000 invoices with
// their lines, search rows and events dirty.
constexpr std::int64_t kWriteCacheKiB = 256 * 1024;

// A batch of this many issued invoices or more is written with the
// connection's foreign keys set aside: for 50,000 invoices some 350,000
// look-ups under the write lock (each invoice's company, partner and batch,
// each line's and event's invoice, each link's staged row), 100 to 180 ms of
// it, of references the commit makes itself. The invoices, lines, events and
// links are written from the same kept drafts, with the drafts' own ids; the
// company and the batch are read on the write transaction; the partners and
// products matched are the plan's witness, which makes the plan again when
// another writer removed one, and the others are made in the same
// transaction. A smaller batch keeps the keys, so a fault in those
// references still shows there.
constexpr std::int64_t kKeysAsideFrom = 1000;

namespace {

// How many staged rows (an invoice counts with its lines) one part of a commit
// writes in its own write transaction. A batch of 50,000 invoices or 180,000
// articles written in one transaction held the write lock for two to three
// seconds, and every other client's save waited behind it; a part of this
// size holds it for a small part of a second.
constexpr std::size_t kCommitPartRows = 5000;
std::atomic<std::size_t> part_rows{kCommitPartRows};

// The batches a call of this program is committing now: one batch is
// committed by one call at a time (its parts follow one another).
std::mutex committing_mu;
std::set<std::string> committing;

class Committing {
 public:
  explicit Committing(std::string id) : id_(std::move(id)) {
    std::lock_guard lk(committing_mu);
    if (!committing.insert(id_).second) throw AppError::conflict(kBatchBeingCommitted);
  }
  ~Committing() {
    std::lock_guard lk(committing_mu);
    committing.erase(id_);
  }
  Committing(const Committing&) = delete;
  Committing& operator=(const Committing&) = delete;

 private:
  std::string id_;
};

Json counts_of(const CommitCounts& n) { return n.json(); }
void add_counts(CommitCounts& into, const Json& j) {
  into.created += j.value("created", 0u);
  into.matched += j.value("matched", 0u);
  into.skipped += j.value("skipped", 0u);
  into.errors += j.value("errors", 0u);
}

// A part's share of the commit's answer, kept with the part.
Json part_report(const Report& r) {
  Json o = Json::object();
  o["contacts"] = counts_of(r.contacts);
  o["products"] = counts_of(r.products);
  o["accounts"] = counts_of(r.accounts);
  o["invoices"] = counts_of(r.invoices);
  o["errors"] = r.errors;
  o["warnings"] = r.warnings;
  o["stockUnreadable"] = r.stock_unreadable;
  o["stockOpened"] = r.stock_opened;
  Json failed = Json::array();
  for (const auto& [error, names] : r.stock_failed) failed.push_back({{"error", error}, {"names", names}});
  o["stockFailed"] = std::move(failed);
  return o;
}

void add_part(Report& into, const Json& j) {
  add_counts(into.contacts, j.at("contacts"));
  add_counts(into.products, j.at("products"));
  add_counts(into.accounts, j.at("accounts"));
  add_counts(into.invoices, j.at("invoices"));
  for (const auto& e : j.at("errors")) into.errors.push_back(e.get<std::string>());
  for (const auto& w : j.at("warnings")) into.warnings.push_back(w.get<std::string>());
  for (const auto& n : j.at("stockUnreadable")) into.stock_unreadable.push_back(n.get<std::string>());
  for (const auto& n : j.at("stockOpened")) into.stock_opened.push_back(n.get<std::string>());
  for (const auto& f : j.at("stockFailed")) {
    std::vector<std::string> names;
    for (const auto& n : f.at("names")) names.push_back(n.get<std::string>());
    const std::string error = f.at("error").get<std::string>();
    auto same = std::find_if(into.stock_failed.begin(), into.stock_failed.end(),
                             [&](const auto& x) { return x.first == error; });
    if (same == into.stock_failed.end()) into.stock_failed.emplace_back(error, std::move(names));
    else same->second.insert(same->second.end(), names.begin(), names.end());
  }
}

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

// The commit's answer of the whole batch, from its parts' reports in order:
// the opening stock said once for every part, before the invoices' notes.
Json batch_answer(const std::string& batch_id, const std::vector<db::CommittedPart>& parts) {
  Report r;
  for (const auto& p : parts) add_part(r, Json::parse(p.report_json));
  std::vector<std::string> warnings;
  if (!r.stock_unreadable.empty())
    warnings.push_back("Stoc necitibil, neînregistrat pentru: " + joined(r.stock_unreadable) + ".");
  if (!r.stock_opened.empty())
    warnings.push_back("Stocul inițial a fost înregistrat la cost 0,00 pentru: " + joined(r.stock_opened) +
                       ". Înregistrați valoarea stocului inițial în contabilitate.");
  for (const auto& [error, names] : r.stock_failed)
    warnings.push_back("Stocul inițial nu a putut fi înregistrat (" + error + ") pentru: " + joined(names) + ".");
  warnings.insert(warnings.end(), r.warnings.begin(), r.warnings.end());
  Json out = Json::object();
  out["batchId"] = batch_id;
  out["contacts"] = r.contacts.json();
  out["products"] = r.products.json();
  out["accounts"] = r.accounts.json();
  out["invoices"] = r.invoices.json();
  out["errors"] = r.errors;
  out["warnings"] = warnings;
  return out;
}

// What a part keeps on the connection goes when it ends, whichever way.
void discard_kept(db::Connection& c) {
  invoicing::GivenNumberBatch::discard(c);
  db::end_staged_outcomes(c);
  BatchRows::discard(c);
  NamedPartners::discard(c);
}

}  // namespace

std::size_t commit_part_rows() { return part_rows.load(); }
void set_commit_part_rows(std::size_t rows) { part_rows.store(rows ? rows : kCommitPartRows); }

Json commit_import(db::Pool& pool, std::string_view company_id_in, std::string_view batch_id_in,
                   bool keep_source_figures) {
  const std::string batch_id(batch_id_in);
  const std::string company_id(company_id_in);
  auto conn = pool.acquire();
  db::Connection& c = *conn;
  struct Kept {
    db::Connection& c;
    ~Kept() {
      try {
        discard_kept(c);
      } catch (...) {
      }
    }
  } kept{c};
  auto checked_batch = [&] {
    auto batch = db::load_import_batch(c, batch_id);
    if (!batch || batch->company_id != company_id_in) throw AppError::not_found();
    if (batch->status == "COMMITTED") throw AppError::conflict(kBatchCommitted);
    if (!db::has_staged_rows(c, batch_id)) throw AppError::validation(kBatchEmpty);
    return *batch;
  };
  {
    // A batch of another company is not found, whether or not it is being committed.
    db::Transaction snapshot(c, db::Transaction::Mode::Deferred);
    checked_batch();
    snapshot.commit();
  }
  const Committing one_call(batch_id);
  // What the whole batch is checked for before its first part is written,
  // and what every part reads of it: its staged lines and articles, staged
  // once and never changed by a later step.
  StagedLines staged_lines;
  VatByCode vat;
  {
    db::Transaction snapshot(c, db::Transaction::Mode::Deferred);
    const auto batch = checked_batch();
    // A date that is no real day refuses the whole batch, before anything is
    // written: every such date, with its invoice and the reason.
    if (const auto bad = date_problems(db::commit_invoices(c, batch_id), date_forms_of(batch.source)); !bad.empty()) {
      std::string m = "Importul nu a fost făcut: ";
      for (std::size_t i = 0; i < bad.size(); ++i) m += (i ? "; " : "") + bad[i];
      throw AppError::validation(m + ". Corectați fișierul și importați-l din nou.");
    }
    staged_lines = db::commit_batch_invoice_lines(c, batch_id);
    vat = vat_by_code(c, batch_id);
    snapshot.commit();
  }
  // The batch is written in parts, each in a short write transaction of its
  // own that also records the part: a commit stopped in between resumes
  // after the last part recorded, and the other clients' saves go on
  // between the parts. Each part is planned as the whole batch was: read,
  // checked and computed before the write lock, on the books as the parts
  // before it left them; the write transaction then checks that what the
  // plan read is as it was, and writes.
  for (;;) {
    std::vector<db::CommittedPart> done;
    db::CommitPart part;
    PartnerFacts facts;
    std::optional<CommitPlan> plan;
    std::optional<BatchRows> rows;
    std::optional<NamedPartners> named;
    std::string witness;
    {
      db::Transaction snapshot(c, db::Transaction::Mode::Deferred);
      checked_batch();
      done = db::load_committed_parts(c, batch_id);
      part = db::next_commit_part(c, batch_id, done.empty() ? nullptr : &done.back(), commit_part_rows());
      if (part.empty()) {
        snapshot.commit();
        break;
      }
      plan.emplace(make_plan(c, batch_id, company_id, keep_source_figures, staged_lines, facts, part, vat));
      // The partners its invoices make by name, checked now: a name that cannot
      // be one refuses its invoices, which are planned again knowing it. (A part
      // whose invoices all bring a partner of their own reads nothing more.)
      if (!names_to_make(plan->invoices).empty()) {
        named.emplace(c, company_id);
        for (int attempt = 0; named->add(c, names_to_make(plan->invoices), facts.refused_names); ++attempt) {
          if (attempt >= 100) throw AppError::other("Importul nu a putut stabili partenerii facturilor.");
          plan.reset();
          plan.emplace(make_plan(c, batch_id, company_id, keep_source_figures, staged_lines, facts, part, vat));
        }
      }
      witness = plan->witness(c, company_id);
      rows.emplace(c, batch_id, company_id, plan->res, part);
      snapshot.commit();
    }
    test_hooks::pause_point("import.commit.prepared");

    std::optional<db::CacheSize> cache;
    cache.emplace(c, kWriteCacheKiB);
    std::optional<db::ForeignKeysAside> keys_aside;
    if (plan->numbers.prepared() >= kKeysAsideFrom) keys_aside.emplace(c);
    db::Transaction tx(c);
    // Again on the write transaction: another commit of the batch may have come
    // first, and another writer may have changed what the plan read (a number
    // of the series taken, a month locked, a partner removed): then the plan is
    // made again, under the lock.
    checked_batch();
    if (plan->witness(c, company_id) != witness) {
      plan.reset();
      plan.emplace(make_plan(c, batch_id, company_id, keep_source_figures, staged_lines, facts, part, vat));
      rows.emplace(c, batch_id, company_id, plan->res, part);
    }

    Report r;
    r.batch_id = batch_id;
    rows->write(c, batch_id, company_id, r);

    // The invoices' partners made just now: a plan that took another outcome
    // for them is made again, knowing them.
    facts.staged = rows->take_staged_contacts();
    if (!plan->assumptions_hold(*facts.staged)) {
      plan.reset();
      plan.emplace(make_plan(c, batch_id, company_id, keep_source_figures, staged_lines, facts, part, vat));
    }
    for (int attempt = 0;; ++attempt) {
      const Report before = r;
      try {
        db::Savepoint sp(c, "import_invoices");
        InvoiceWrites(c, batch_id, company_id, r, *plan, *facts.staged, staged_lines, named ? &*named : nullptr, vat)
            .run();
        sp.release();
        break;
      } catch (const PartnerRefused& p) {
        r = before;
        if (attempt >= 100 || !facts.refused_names.emplace(p.name, p.text).second)
          throw AppError::other("Importul nu a putut stabili partenerii facturilor.");
        plan.reset();
        plan.emplace(make_plan(c, batch_id, company_id, keep_source_figures, staged_lines, facts, part, vat));
      }
    }

    // The part's mark, with what it made: the next part begins after it.
    const db::CommittedPart* last = done.empty() ? nullptr : &done.back();
    db::CommittedPart mark;
    mark.part = last ? last->part + 1 : 1;
    mark.account_through = part.accounts.through ? part.accounts.through : part.accounts.after;
    mark.contact_through = part.contacts.through ? part.contacts.through : part.contacts.after;
    mark.product_through = part.products.through ? part.products.through : part.products.after;
    mark.invoice_through = part.invoices.through ? part.invoices.through : part.invoices.after;
    mark.report_json = compact(part_report(r));
    if (!db::insert_committed_part(c, batch_id, mark, now_unix())) throw AppError::conflict(kBatchBeingCommitted);
    test_hooks::pause_point("import.commit.before_commit");
    tx.commit();
    keys_aside.reset();
    cache.reset();
    // The issued invoices' search rows, derived from them, in a short
    // transaction of their own: until it commits, or after a stop before it
    // until the books open again, a search looks in every invoice instead.
    test_hooks::pause_point("import.commit.before_search_rows");
    try {
      plan->numbers.write_search_rows(c, batch_id);
    } catch (const std::exception& e) {
      log::warn(kLogTarget, "The imported invoices' search rows are left for the next opening of the books",
                {{"batch", batch_id}, {"err", e.what()}});
    }
    plan.reset();
    rows.reset();
    named.reset();
    discard_kept(c);
    test_hooks::pause_point("import.commit.between_parts");
  }

  // Every part written: the batch is committed, with its counts as its staged
  // rows now stand, and the answer is that of all its parts (those of an
  // earlier call stopped part-way included).
  Json answer;
  {
    db::Transaction tx(c);
    checked_batch();
    const auto parts = db::load_committed_parts(c, batch_id);
    const Json counts = count_batch(c, batch_id);
    if (!db::mark_import_batch_committed(c, batch_id, now_unix(), compact(counts)))
      throw AppError::conflict(kBatchCommitted);
    answer = batch_answer(batch_id, parts);
    tx.commit();
  }
  // The partners' and products' search rows likewise, in short transactions after it: until
  // then the company's searches walk the name index, which finds the same.
  try {
    db::PartnerBatch::write_search_rows(c, company_id);
    db::ProductBatch::write_search_rows(c, company_id);
  } catch (const std::exception& e) {
    log::warn(kLogTarget, "The imported partners' and products' search rows are left for the next import",
              {{"batch", batch_id}, {"err", e.what()}});
  }
  return answer;
}

}  // namespace tavorin::imports
