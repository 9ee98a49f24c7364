// The resolution of a batch's staged rows against the company's books.
#include "import/commit_steps.h"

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


namespace tavorin::imports::detail {

namespace {

// The four staging tables share this one shape, so count_batch can fill contacts, products,
// accounts and invoices through the same call.
Json counts_json(const db::ResolutionCountsRow& r) {
  Json o = Json::object();
  o["new"] = r.new_;
  o["matched"] = r.matched;
  o["dupInBatch"] = r.dup;
  o["review"] = r.review;
  o["error"] = r.error;
  return o;
}

// The key that tells two staged invoices of a batch apart. An external id decides alone, under the
// prefix "ext:"; without one, the key joins direction, canonical partner code, series, number and
// date with bars, for example "ISSUED|123|AB|7|2024-01-05". A missing part leaves an empty slot,
// so the other parts keep their places.
std::string invoice_key(const db::ResolveInvoice& r) {
  const std::string ext = trimmed(r.external_id);
  if (!ext.empty()) return "ext:" + ext;
  return text::trim(r.direction) + "|" + canonical_cui(r.partner_cui_canonical.value_or("")) + "|" +
         trimmed(r.series) + "|" + trimmed(r.number) + "|" + trimmed(r.issue_date);
}

}  // namespace


// Decides for each staged row whether it is new, matched, a duplicate or for review, and collects
// the decisions in a Resolution that write_resolution stores afterwards. Contacts must come before
// invoices, because an invoice finds its partner among the codes gathered while contacts were
// resolved. Throws not found when the batch does not exist.
Resolution plan_resolution(db::Connection& c, std::string_view batch_id, invoicing::GivenNumberBatch& numbers,
                           const db::CommitPart& part, const VatByCode* vat_known) {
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
    // The position is taken before the push, so it is the index of the row about to be added: with
    // three rows queued, the invoice is recorded at 3.
    if (t == StagingTable::Invoice) out.invoices.emplace(std::string(id), out.rows.size());
    out.rows.push_back({t, std::string(id), std::string(key), matched, std::string(resolution), error});
  };
  auto set_staged_invoice_partner = [&](db::Connection&, std::string_view id, const std::optional<std::string>& matched,
                                        const std::optional<std::string>& staging) {
    out.invoice_partners[std::string(id)] = {matched, staging};
  };

  // The company's partners once per run: canonical code -> first partner.
  std::unordered_map<std::string, std::string> live_contacts;
  // emplace does not overwrite, so of two partners with the same canonical code the one listed
  // first wins. resolution_witness applies the same rule and so arrives at the same id.
  for (const auto& k : db::list_partner_keys(c, company_id))
    if (k.cui) live_contacts.emplace(canonical_cui(*k.cui), k.id);

  // Canonical code -> id of the first staged contact with a valid code; later rows with that code
  // become its duplicates.
  std::unordered_map<std::string, std::string> contact_map;
  std::unordered_map<std::string, std::string> new_staged_by_cui;  // as stored -> first NEW staged contact
  // The order of the tests matters. Empty, invalid and own-company codes go to review before
  // contact_map is consulted, so a second row with the same bad code is again a review row and not
  // a duplicate of the first.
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
      // For a duplicate, the matched id is that of the first staged row in the batch, even when
      // that row itself matched a partner in the books.
      update_staged_resolution(c, StagingTable::Contact, r.id, cui, it->second, "DUP_IN_BATCH", std::nullopt);
    } else {
      contact_map.emplace(cui, r.id);
      // Recorded before the lookup, whether or not a partner exists, so that resolution_witness
      // also notices a partner that appears later under this code.
      out.cuis.insert(cui);
      if (auto live = live_contacts.find(cui); live != live_contacts.end()) {
        update_staged_resolution(c, StagingTable::Contact, r.id, cui, live->second, "MATCH", std::nullopt);
      } else {
        update_staged_resolution(c, StagingTable::Contact, r.id, cui, std::nullopt, "NEW", std::nullopt);
        // Only NEW contacts are kept here; an invoice reaches the partner of a matched one through
        // live_contacts.
        if (r.cui_canonical) new_staged_by_cui.emplace(*r.cui_canonical, r.id);
      }
    }
  }

  std::unordered_map<std::string, std::string> by_barcode, by_code, by_name_unit;
  // Name and unit are joined with a NUL, which keeps "AB" with unit "C" apart from "A" with unit
  // "BC".
  for (const auto& p : db::list_product_keys(c, company_id)) {
    if (p.barcode) by_barcode.emplace(*p.barcode, p.id);
    if (p.code) by_code.emplace(*p.code, p.id);
    by_name_unit.emplace(p.name + std::string(1, '\0') + p.unit, p.id);
  }
  // One map per kind of key (0 barcode, 1 code, 2 name with unit), so a barcode "100" and a code
  // "100" are not taken for the same product.
  std::unordered_map<std::string, std::string> staged_maps[3];
  for (const auto& r : db::resolve_products(c, batch_id, part)) {
    std::string key;
    int kind = -1;
    // The first identifier present decides, from barcode to code to name. A row with a barcode is
    // looked up by barcode alone: if the books do not know it, the row is NEW even when its code
    // exists there.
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
  // Works like the contacts loop: the first row with a code is checked against the chart, and
  // later ones point to that first staged row.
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
      // The chart answers only yes or no, so a MATCH here carries no matched id. An absent account
      // with an analytic suffix waits for review, while one without a suffix is NEW.
      if (ledger::account_in_chart(c, company_id, code))
        update_staged_resolution(c, StagingTable::Account, r.id, code, std::nullopt, "MATCH", std::nullopt);
      else if (!trimmed(r.analytic_suffix).empty())
        update_staged_resolution(c, StagingTable::Account, r.id, code, std::nullopt, "REVIEW",
                                     std::string("contul analitic nu este în planul de conturi — verificați-l înainte de import"));
      else
        update_staged_resolution(c, StagingTable::Account, r.id, code, std::nullopt, "NEW", std::nullopt);
    }
  }

  // The VAT codes are read only when the caller has not passed them. The reference below binds to
  // the caller's map or to this local one, which therefore has to live as long as the invoice
  // loop.
  const VatByCode own_vat = vat_known ? VatByCode{} : vat_by_code(c, batch_id);
  const VatByCode& vat = vat_known ? *vat_known : own_vat;
  std::unordered_map<std::string, std::string> invoice_map;
  for (const auto& r : db::resolve_invoices(c, batch_id, part)) {
    const std::string key = invoice_key(r);
    // A duplicate leaves the loop before any lookup in the books, so it gets no partner entry and
    // is not added to the received rows.
    if (auto it = invoice_map.find(key); it != invoice_map.end()) {
      update_staged_resolution(c, StagingTable::Invoice, r.id, key, it->second, "DUP_IN_BATCH", std::nullopt);
      continue;
    }
    invoice_map.emplace(key, r.id);
    // Upper-casing makes the two branches indifferent to case. A direction that is neither ISSUED
    // nor RECEIVED is looked up nowhere and ends as NEW.
    const std::string direction = text::upper(r.direction);
    std::optional<std::string> found;
    std::optional<std::string> review;
    if (direction == "ISSUED") {
      // The series and day the commit gives the invoice, the source's where it has them.
      const std::string series = r.series ? text::trim(*r.series) : std::string(kImportSeries);
      const std::string day = r.issue_date ? text::trim(*r.issue_date) : std::string(kNoIssueDate);
      // Without a number, without usable digits in it, or without an invoice under that series and
      // number, both found and review stay empty and the row goes on as NEW.
      if (r.number)
        if (auto n = invoice_number_digits(*r.number))
          if (auto live = numbers.by_number(series, *n)) {
            // The same series and number is the same invoice only when its day
            // (and its total, where the source gives one) agree.
            std::vector<std::string> ignored;
            // The day has to agree first. The staged total is tried next, and the invoice's lines
            // are read and totalled only when that total does not settle it. An invoice that holds
            // the number but fails these tests sends the row to review.
            if (text::trim(live->issue_date) == day &&
                (staged_total_agrees(r.total_amount, live->total_amount) ||
                 lines_total_agrees(issued_lines(c, r.id, vat, ignored).lines, day, live->total_amount)))
              found = live->id;
            else
              review = mismatch_text(live->full_number);
          }
    } else if (direction == "RECEIVED") {
      // The whole row is kept, matched or not, because resolution_witness repeats the lookups
      // below from it.
      out.received.push_back(r);
      // Three lookups run until one succeeds: the external id, the id derived from the raw row,
      // then the partner with series, number and date. The last needs both a number and a usable
      // partner code.
      if (const std::string ext = trimmed(r.external_id); !ext.empty())
        found = db::received_id_by_download_id(c, company_id, ext);
      if (!found) found = db::received_id_by_download_id(c, company_id, import_download_id(company_id, r.raw_json));
      const std::string partner = trimmed(r.partner_cui_canonical);
      if (!found && !trimmed(r.number).empty() && !canonical_cui(partner).empty())
        found = db::find_same_received_invoice(c, company_id, partner, r.series, trimmed(r.number),
                                               trimmed(r.issue_date));
    }
    // Matched and review rows stop here, so invoice_partners holds entries for NEW invoices only.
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
      // The code joins the witness even when the batch has no contact row for it. A live partner
      // is preferred, and a NEW staged contact is used only when the books have none.
      out.cuis.insert(p);
      if (auto live = live_contacts.find(p); live != live_contacts.end()) live_partner = live->second;
      else if (auto st = new_staged_by_cui.find(p); st != new_staged_by_cui.end()) staged_partner = st->second;
    }
    set_staged_invoice_partner(c, r.id, live_partner, staged_partner);
    // A date that is no real day is shown on the row: the commit refuses the batch for it.
    std::optional<std::string> date_note;
    // The note travels in the error field while the resolution stays NEW, so the row is still
    // counted as new.
    if (auto p = staged_date_problem(r.issue_date, forms)) date_note = "data emiterii „" + *r.issue_date + "” " + *p;
    update_staged_resolution(c, StagingTable::Invoice, r.id, key, std::nullopt, "NEW", date_note);
  }
  return out;
}

// With invoices false, both the invoice rows and their partner links are left as they are in the
// store; the other tables are written either way.
void write_resolution(db::Connection& c, const Resolution& res, bool invoices) {
  for (const auto& r : res.rows)
    if (invoices || r.table != StagingTable::Invoice)
      db::update_staged_resolution(c, r.table, r.id, r.key, r.matched, r.resolution, r.error);
  // The pair is the live partner first and the staged contact second. Both may be empty, and the
  // empty pair is written too.
  if (invoices)
    for (const auto& [id, p] : res.invoice_partners) db::set_staged_invoice_partners(c, id, p.first, p.second);
}

// What the resolution read of the books that another writer could change: the
// company's code, its partners, products and accounts the batch's rows were
// matched against, the received invoices found for its rows.
std::string resolution_witness(db::Connection& c, std::string_view company_id, const Resolution& res) {
  // One line of text for each fact, in the order of the collections in res, so two witnesses taken
  // from the same Resolution can be compared as strings.
  std::string out = canonical_cui(db::load_company(c, company_id).cui) + "\n";
  if (!res.cuis.empty()) {
    std::unordered_map<std::string, std::string> live;
    for (const auto& k : db::list_partner_keys(c, company_id))
      if (k.cui) live.emplace(canonical_cui(*k.cui), k.id);
    // A code without a partner adds no line. A partner added, removed or replaced by another id
    // between two calls therefore changes the text.
    for (const auto& cui : res.cuis)
      if (auto it = live.find(cui); it != live.end()) out += "partner " + cui + " " + it->second + "\n";
  }
  if (!res.product_keys[0].empty() || !res.product_keys[1].empty() || !res.product_keys[2].empty()) {
    // Only the products of the part's keys: the whole catalogue, read and
    // sorted under the write lock, took most of a part's hold at 200,000 articles.
    std::vector<std::pair<std::string, std::string>> names;
    for (const auto& key : res.product_keys[2]) {
      // Undoes the join made in plan_resolution: the key for name "Cui" and unit "buc" is cut at
      // its first NUL into those two parts.
      const auto cut = key.find('\0');
      names.emplace_back(key.substr(0, cut), cut == std::string::npos ? std::string() : key.substr(cut + 1));
    }
    // Filled by the same first-wins rule and under the same three kinds as in plan_resolution; a
    // change to how keys are built there has to be repeated here.
    std::unordered_map<std::string, std::string> live[3];
    for (const auto& p : db::list_product_keys_among(
             c, company_id, {res.product_keys[0].begin(), res.product_keys[0].end()},
             {res.product_keys[1].begin(), res.product_keys[1].end()}, names)) {
      if (p.barcode) live[0].emplace(*p.barcode, p.id);
      if (p.code) live[1].emplace(*p.code, p.id);
      live[2].emplace(p.name + std::string(1, '\0') + p.unit, p.id);
    }
    for (int k = 0; k < 3; ++k)
      for (const auto& key : res.product_keys[k])
        if (auto it = live[k].find(key); it != live[k].end()) out += "product " + key + " " + it->second + "\n";
  }
  // Accounts have no id to compare, so presence itself is written out, as "in" or "out".
  for (const auto& code : res.account_codes)
    out += "account " + code + (ledger::account_in_chart(c, company_id, code) ? " in\n" : " out\n");
  // Unlike plan_resolution, this does not stop at the first hit, so a change in a weaker lookup
  // also shows. A row R1 found only by its derived id D7 gives "received R1 - D7 -", where a dash
  // means that the lookup ran and found nothing.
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


}  // namespace tavorin::imports::detail

namespace tavorin::imports {

using detail::StagingTable;

namespace {
const char* const kSources[] = {"SMARTBILL_XML", "SMARTBILL_REST", "SAGA_XML", "SAGA_DBF", "WINMENTOR_TXT"};
}  // namespace

// Returns the spelling of the list above whatever the case of the input: "saga_dbf" gives
// "SAGA_DBF". An unknown source throws a validation error that quotes it.
std::string canonical_source(std::string_view source) {
  const std::string up = text::upper(source);
  for (const char* s : kSources)
    if (up == s) return s;
  throw AppError::validation("Sursă de import necunoscută: " + std::string(source));
}

Json count_batch(db::Connection& c, std::string_view batch_id) {
  return count_batch(c, batch_id, db::count_staged_resolutions(c, StagingTable::Invoice, batch_id));
}

// For a caller that already holds the invoice counts; only the other three tables are queried.
Json count_batch(db::Connection& c, std::string_view batch_id, const db::ResolutionCountsRow& invoices) {
  Json o = Json::object();
  o["contacts"] = detail::counts_json(db::count_staged_resolutions(c, StagingTable::Contact, batch_id));
  o["products"] = detail::counts_json(db::count_staged_resolutions(c, StagingTable::Product, batch_id));
  o["accounts"] = detail::counts_json(db::count_staged_resolutions(c, StagingTable::Account, batch_id));
  o["invoices"] = detail::counts_json(invoices);
  return o;
}

// Plans and stores a whole batch in one go. The batch is loaded first because the number lookup
// needs its company id, and a missing batch stops here before anything is planned.
void resolve_batch(db::Connection& c, std::string_view batch_id) {
  const auto batch = db::load_import_batch(c, batch_id);
  if (!batch) throw AppError::not_found();
  invoicing::GivenNumberBatch numbers(c, batch->company_id);
  // The plan is complete before the first row is written, so an error while planning leaves the
  // staged resolutions untouched.
  detail::write_resolution(c, detail::plan_resolution(c, batch_id, numbers), true);
  invoicing::GivenNumberBatch::discard(c);
}

}  // namespace tavorin::imports
