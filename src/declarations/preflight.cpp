/*
 * Gathers warnings and errors about a company's data before a declaration is exported, and
 * measures its intra-Community goods against the Intrastat threshold. preflight_declaration maps
 * the kind to a group, loads the company and then appends findings from the period reads, the
 * group deciding which checks run. Findings are returned as values, while a failed read is thrown,
 * so an exception never means that the data is bad. The Intrastat part shares the exchange rate
 * test with the missing rate check: a foreign document without a usable rate is reported in one
 * and left out and counted in the other.
 */
#include "declarations/preflight.h"

#include <algorithm>
#include <unordered_map>

#include "companies/companies.h"
#include "db/period_locks.h"
#include "invoices/intra_eu_reads.h"
#include "invoices/reverse_charge.h"
#include "invoices/vat_reads.h"
#include "ledger/fx_vat.h"
#include "support/dates.h"
#include "support/fiscal_code.h"
#include "support/ro_forms.h"
#include "support/text.h"

namespace tavorin::decl {

using support::Decimal;

namespace {

// Decides how much is checked: VatReturn gets all the checks preflight_declaration runs, D394
// leaves out those about the return's own content, and Saft also those that concern VAT payers,
// unparsed VAT and draft credit notes.
enum class Group { VatReturn, D394, Saft };

// A kind not named here, D300 included, falls to VatReturn and so gets the widest set of checks.
Group group_of(std::string_view kind) {
  if (kind == "D394") return Group::D394;
  if (kind == "D406" || kind == "SAFT") return Group::Saft;
  return Group::VatReturn;
}

PreflightIssue issue(const char* severity, const char* code, std::string message, std::string hint) {
  return PreflightIssue{severity, code, std::move(message), std::move(hint)};
}

bool ascii_digits(std::string_view s) {
  // The empty text is refused explicitly, since all_of answers true for it.
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A supplier code that looks Romanian (RO optional, 2 to 10 digits, no
// leading zero) and fails the check digit.
bool bad_romanian_supplier(const std::string& stored) {
  std::string s = text::trim(stored);
  // Makes sure that s[0] and s[1] exist for the prefix test below.
  if (s.size() < 2) return false;
  std::string rest = s;
  if ((s[0] == 'R' || s[0] == 'r') && (s[1] == 'O' || s[1] == 'o')) {
    // Trimmed again, so that "RO 12345678" is judged by its digits alone.
    rest = text::trim(std::string_view(s).substr(2));
    if (rest.empty()) return false;
  }
  // A code without the Romanian shape is no finding: "DE123456789" keeps its letters, fails the
  // digit test and is left alone as a foreign code.
  if (rest.size() < 2 || rest.size() > 10 || !ascii_digits(rest) || rest[0] == '0') return false;
  // The code as stored goes to the check, not the digits cut out above, which serve only to
  // recognise the shape.
  return !fiscal::is_valid_cif(stored);
}

}  // namespace

std::optional<PreflightIssue> check_storno_draft_credit_notes(db::Connection& conn, std::string_view company_id,
                                                              std::string_view from, std::string_view to) {
  // The count covers the whole period, so there is at most one finding however many invoices are
  // concerned.
  const std::int64_t n = invoicing::count_storno_with_draft_note(conn, company_id, from, to);
  if (n < 1) return std::nullopt;
  return issue("warning", "D300_STORNO_DRAFT_CN",
               std::to_string(n) +
                   " factură(i) stornată(e) au nota de credit nefinalizată (ciornă). Originalul e declarat, dar nota "
                   "de credit negativă nu — TVA colectată poate fi supra-declarată. Validați notele de credit "
                   "înainte de depunere.",
               "Deschideți fiecare factură stornată și validați/trimiteți nota de credit aferentă ca să neteze TVA "
               "colectată din perioadă.");
}

std::optional<PreflightIssue> check_received_vat_breakdown(db::Connection& conn, std::string_view company_id,
                                                           std::string_view from, std::string_view to) {
  const auto gaps = invoicing::received_breakdown_gaps(conn, company_id, from, to);
  if (gaps.count < 1) return std::nullopt;
  // The gap is rounded to whole lei for the text only; whether there is a finding depends on the
  // count.
  return issue("warning", "D300_RECV_VAT_BREAKDOWN",
               std::to_string(gaps.count) + " factură(i) primită(e) au defalcarea TVA incompletă (diferență ~" +
                   gaps.difference.round_dp(0).to_string() +
                   " lei față de totalul facturii). TVA deductibilă din D300 poate fi sub-raportată.",
               "Verificați facturile primite din perioadă — re-descărcați-le din SPV sau completați liniile de TVA "
               "lipsă.");
}

std::vector<PreflightIssue> check_missing_exchange_rates(db::Connection& conn, std::string_view company_id,
                                                         std::string_view from, std::string_view to) {
  std::vector<PreflightIssue> out;
  for (const auto& d : invoicing::foreign_currency_documents(conn, company_id, from, to)) {
    // The rate is first reduced to a usable one, then judged together with the currency, since a
    // missing rate matters only where the currency needs one.
    if (!ledger::lacks_usable_rate(d.currency, ledger::usable_rate(d.exchange_rate))) continue;
    PreflightIssue i = issue("error", "CURS_LIPSA",
                             std::string(d.received ? "Factura primită " : "Factura emisă ") + d.ref + " din " +
                                 dates::iso_to_ro_date(d.issue_date) + " este în " + text::trim(d.currency) +
                                 " fără curs de schimb — perioada nu se poate declara până nu îl completați.",
                             "Deschideți factura și completați cursul BNR al datei ei.");
    // Issued and received documents have separate pages, so the same flag that words the message
    // picks the path.
    i.link = std::string(d.received ? "/received/" : "/invoices/") + d.id;
    out.push_back(std::move(i));
  }
  return out;
}

std::vector<PreflightIssue> check_intra_eu_not_from_member_state(db::Connection& conn, std::string_view company_id,
                                                                 std::string_view from, std::string_view to) {
  std::vector<PreflightIssue> out;
  // Holds the document last warned about, so that an invoice with several such lines gives one
  // warning. This relies on the lines of a document coming one after another.
  std::string last;
  for (const auto& l : invoicing::intra_eu_received_lines(conn, company_id, from, to)) {
    // A supplier without a code is judged as the empty text. Lines that pass do not touch `last`,
    // so a later line of the same invoice can still raise the warning.
    if (l.document_id == last ||
        invoicing::purchase_vat_treatment(l.partner_code.value_or(""), l.category, l.kind) !=
            invoicing::PurchaseVatTreatment::IntraEuNotFromMemberState)
      continue;
    last = l.document_id;
    const std::string code = l.partner_code.value_or("");
    PreflightIssue i = issue("warning", "ACHIZITIE_IC_FARA_STAT_MEMBRU",
                             "Factura primită " + l.ref + " de la " + (l.partner_name.empty() ? "—" : l.partner_name) +
                                 " (CUI " + (code.empty() ? "—" : code) +
                                 ") are categoria K (achiziție intracomunitară), dar furnizorul nu este înregistrat "
                                 "în alt stat membru: TVA-ul ei este autolichidat ca achiziție intracomunitară.",
                             "Deschideți factura și verificați categoria TVA: un furnizor român facturează cu TVA "
                             "sau cu taxare inversă (AE).");
    i.link = "/received/" + l.document_id;
    out.push_back(std::move(i));
  }
  return out;
}

std::vector<PreflightIssue> check_received_held_back(db::Connection& conn, std::string_view company_id,
                                                     std::string_view from, std::string_view to) {
  std::vector<PreflightIssue> out;
  for (const auto& h : invoicing::received_held_for_review(conn, company_id, from, to)) {
    // A name or code that is blank after trimming shows as a dash, so the sentence still reads
    // whole.
    const std::string who = text::trim(h.issuer_name).empty() ? "—" : text::trim(h.issuer_name);
    const std::string code = text::trim(h.issuer_cui).empty() ? "—" : text::trim(h.issuer_cui);
    // Stays empty when the VAT text does not parse: the warning is still given, just without the
    // amount.
    std::string vat;
    if (const auto v = Decimal::parse(text::trim(h.vat)))
      vat = " (" + support::ro_amount(v->round_dp(2)) + " " + text::trim(h.currency) + ")";
    // Without a stored reason the message falls back to the total not matching the lines.
    const std::string why = text::trim(h.reason);
    PreflightIssue i = issue("warning", "FACTURA_PRIMITA_NEVERIFICATA",
                             "Factura primită " + h.ref + " de la " + who + " (CUI " + code + ") din " +
                                 dates::iso_to_ro_date(h.issue_date) + " așteaptă verificarea: " +
                                 (why.empty() ? std::string("totalul de plată nu corespunde liniilor") : why) +
                                 ". Nu este înregistrată în contabilitate, iar decontul nu deduce TVA-ul ei" + vat +
                                 ".",
                             "Deschideți factura în Facturi primite și verificați-o înainte de depunere: verificată, "
                             "intră în contabilitate și în decont; respinsă, rămâne în afara lor.");
    i.link = "/received/" + h.id;
    out.push_back(std::move(i));
  }
  return out;
}

std::vector<PreflightIssue> preflight_declaration(db::Connection& conn, std::string_view company_id,
                                                  std::string_view kind, std::string_view from, std::string_view to) {
  const Group group = group_of(kind);
  const bool vat_or_394 = group != Group::Saft;
  std::vector<PreflightIssue> out;
  // Stays empty when the company is not found, which becomes a finding below instead of an
  // exception.
  std::optional<db::Company> company;
  try {
    company = db::load_company(conn, company_id);
  } catch (const AppError& e) {
    // Only a missing company is absorbed; another failure would otherwise be reported as a company
    // that does not exist.
    if (e.kind() != AppError::Kind::NotFound) throw;
  }
  // The checks in the other branch are skipped without a company, so this error is not buried
  // under findings that follow from it.
  if (!company) {
    out.push_back(issue("error", "FIRMA_LIPSA", "Compania selectată nu a fost găsită în baza de date.",
                        "Selectați o companie validă înainte de export."));
  } else {
    // A blank code is not put through the check digit test; this finding is about a code that is
    // filled in and wrong.
    if (!text::trim(company->cui).empty() && !fiscal::is_valid_cif(company->cui))
      out.push_back(issue("error", "CUI_FIRMA",
                          "CUI-ul firmei «" + company->cui + "» nu este valid (eșuează verificarea mod-11).",
                          "Verificați CUI-ul firmei în Companii."));
    if (text::trim(company->legal_name).empty() || text::trim(company->address).empty())
      out.push_back(issue("error", "DATE_FIRMA", "Denumirea sau adresa firmei este goală.",
                          "Completați denumirea și adresa în Companii."));
    if (!company->vat_payer && vat_or_394)
      out.push_back(issue("warning", "NEPLATITOR_TVA", "Firma nu este marcată ca plătitoare de TVA.",
                          "D300/D394 se depun de plătitorii de TVA. Verificați setarea în Companii."));
    std::int64_t bad_clients = 0;
    // Any code that is not blank and fails counts, without the shape test suppliers get, so the
    // list is taken to hold Romanian codes only.
    for (const auto& c : invoicing::declared_client_codes(conn, company_id, from, to))
      if (!text::trim(c).empty() && !fiscal::is_valid_cif(c)) ++bad_clients;
    if (bad_clients > 0)
      out.push_back(issue("warning", "CUI_CLIENTI",
                          std::to_string(bad_clients) + " client(i) români din perioada selectată au CUI invalid.",
                          "Corectați CUI-ul clienților în Contacte."));
    std::int64_t bad_suppliers = 0;
    // Supplier codes may be foreign, so they go through bad_romanian_supplier, which counts only
    // those shaped like a Romanian code.
    for (const auto& c : invoicing::declared_supplier_codes(conn, company_id, from, to))
      if (bad_romanian_supplier(c)) ++bad_suppliers;
    if (bad_suppliers > 0)
      out.push_back(issue("warning", "CUI_FURNIZORI",
                          std::to_string(bad_suppliers) +
                              " furnizor(i) români din perioada selectată au CUI invalid.",
                          "Verificați CUI-ul furnizorilor în facturile primite."));
    if (vat_or_394) {
      // The last argument narrows the count to invoices without a parsed breakdown; the check for
      // an empty period below passes false to count them all.
      const std::int64_t unparsed = invoicing::count_declared_received(conn, company_id, from, to, true);
      if (unparsed > 0)
        out.push_back(issue("warning", "TVA_NEPARSAT",
                            std::to_string(unparsed) +
                                " factură/facturi primite nu au defalcare TVA parsată (net_amount IS NULL).",
                            "Folosiți «Recalculează TVA din XML» în Facturi primite."));
    }
    // Runs for every group, the audit file included, and adds one error per document, not a total.
    for (auto& i : check_missing_exchange_rates(conn, company_id, from, to)) out.push_back(std::move(i));
    if (group == Group::VatReturn) {
      for (auto& i : check_intra_eu_not_from_member_state(conn, company_id, from, to)) out.push_back(std::move(i));
      for (auto& i : check_received_held_back(conn, company_id, from, to)) out.push_back(std::move(i));
    }
    if (group == Group::VatReturn) {
      const auto former = invoicing::former_rate_counts(conn, company_id, from, to);
      // One side is enough for the warning, so the text may show a zero for the other.
      if (former.sales > 0 || former.purchases > 0)
        out.push_back(issue("warning", "D300_COTE_VECHI",
                            std::to_string(former.sales) + " vânzări (cote 19%/5%) și " +
                                std::to_string(former.purchases) +
                                " achiziții (cote 19%/9%/5%) au fost incluse automat în regularizări (rd. 16 / rd. "
                                "32-33).",
                            "Verificați sumele din secțiunea «Regularizări cote vechi» înainte de a depune decontul. "
                            "Puteți corecta manual valorile R16/R30 dacă este necesar."));
    }
    // Both counts must be zero; when there are issued invoices, the received ones are not even
    // read.
    if (invoicing::count_declared_invoices(conn, company_id, from, to) == 0 &&
        invoicing::count_declared_received(conn, company_id, from, to, false) == 0)
      out.push_back(issue("warning", "FARA_OPERATIUNI",
                          "Nu există operațiuni în perioada selectată (nicio factură emisă sau primită).",
                          "Verificați că perioada selectată este corectă."));
    if (group == Group::VatReturn) {
      // An invoice counts in its month from its issue, whatever ANAF answers
      // later: one still on its way is declared; one ANAF rejects is not
      // issued until it is sent again, corrected, under its number and date.
      const std::int64_t at_anaf = invoicing::count_invoices_at_anaf(conn, company_id, from, to);
      if (at_anaf > 0)
        out.push_back(issue("warning", "FACTURI_IN_CURS",
                            std::to_string(at_anaf) +
                                " factură(i) din perioadă sunt încă la ANAF; decontul le cuprinde la data emiterii.",
                            "Dacă ANAF respinge vreuna, corectați-o și retransmiteți-o cu același număr și aceeași "
                            "dată: rămâne declarată în luna ei."));
      // The source is the text HeldFilingLocks builds for the kind "D300", so the two must change
      // together. Locks from other declarations do not count as a filed return here.
      const auto filed = db::period_locks_of_source(conn, company_id, "declaration:D300");
      std::int64_t after_filing = 0, before = 0;
      for (const auto& r : invoicing::rejected_times(conn, company_id, from, to)) {
        // The first seven characters of the issue date are the lock's month: 2025-03-14 looks up
        // 2025-03.
        auto it = filed.find(r.issue_date.substr(0, 7));
        // An invoice was in the filed return only if its month has a D300 lock and the rejection
        // came later. With a lock at 1000, a rejection at 1200 counts as after the filing; one at
        // 1000 or 900, or in a month without a lock, counts as before.
        if (it != filed.end() && r.rejected_at > it->second)
          ++after_filing;
        else
          ++before;
      }
      // Kept apart from the next warning because the consequence differs: these invoices are in
      // the return already filed, those below are left out of the one being prepared.
      if (after_filing > 0)
        out.push_back(issue("warning", "RESPINSE_DUPA_DEPUNERE",
                            std::to_string(after_filing) +
                                " factură(i) respinsă(e) de ANAF după depunerea decontului lunii lor: decontul depus "
                                "le cuprinde.",
                            "Corectați-le și retransmiteți-le cu același număr și aceeași dată; decontul depus rămâne "
                            "valabil (D300 nu are declarație rectificativă)."));
      if (before > 0)
        out.push_back(issue("warning", "FACTURI_RESPINSE",
                            std::to_string(before) + " factură(i) respinsă(e) de ANAF nu sunt cuprinse în decont.",
                            "Corectați-le și retransmiteți-le înainte de depunere, cu același număr și aceeași dată."));
    }
  }
  // Outside the company branch, so it also runs when the company was not found, and its finding
  // comes last.
  if (vat_or_394)
    if (auto s = check_storno_draft_credit_notes(conn, company_id, from, to)) out.push_back(std::move(*s));
  return out;
}

IntrastatFlowStatus intrastat_flow_status(const Decimal& value, const Decimal& threshold) {
  IntrastatFlowStatus s;
  // Cut and not rounded, so the text never shows more than was reached: 999999.999 gives
  // "999999.99", not the threshold itself.
  s.ytd_ron = value.to_fixed(2, support::Rounding::TowardZero);
  // Guards the division; with a zero threshold the percentage stays 0.
  if (!threshold.is_zero()) {
    try {
      // Halves go to the even neighbour: against 1000000, a value of 795000 is 79.5 and becomes
      // 80, while 805000 is 80.5 and also becomes 80.
      const Decimal pct = (value * Decimal::from_int(100) / threshold).round_dp(0, support::Rounding::HalfEven);
      // A percentage too large for the integer becomes 0, as does one whose arithmetic throws.
      s.pct = pct.to_int64().value_or(0);
    } catch (const std::exception&) {
      s.pct = 0;
    }
  }
  // Exceeding is judged on the exact value, not the percentage: 1000000 of 1000000 is
  // "approaching" at 100, and 1000000.01 is "exceeded", still at 100. A percentage that fell back
  // to 0 therefore cannot hide an exceeded threshold. "approaching" goes by the rounded figure, so
  // it begins at 79.5 percent.
  s.level = value > threshold ? "exceeded" : s.pct >= 80 ? "approaching" : "ok";
  return s;
}

namespace {

// The flow's value in lei, and the foreign documents left out for want of a rate.
Decimal flow_value(const invoicing::PeriodVatRows& rows, std::int64_t& skipped) {
  // Lines are gathered by document because the currency and rate they are converted with belong to
  // the document.
  std::unordered_map<std::string, std::vector<ledger::VatGroupLine>> by_doc;
  // The VAT amount is left at zero, since only the bases are summed below.
  for (const auto& l : rows.lines)
    by_doc[l.document_id].push_back(ledger::VatGroupLine{"K", l.rate, l.base, Decimal()});
  Decimal sum;
  // The documents lead, not the lines, so one without a usable rate is counted once however many
  // lines it has.
  for (const auto& doc : rows.documents) {
    const auto rate = ledger::usable_rate(doc.exchange_rate);
    if (ledger::lacks_usable_rate(doc.currency, rate)) {
      // Added to the caller's counter, never reset here, so that one counter can serve both flows.
      ++skipped;
      continue;
    }
    for (const auto& [key, g] : ledger::vat_groups_in_ron(by_doc[doc.id], doc.currency, rate)) sum += g.base;
  }
  return sum;
}

// The amount travels as text, which keeps its two decimals, and the percentage as a number.
Json flow_json(const IntrastatFlowStatus& s) {
  Json j = Json::object();
  j["ytdRon"] = s.ytd_ron;
  j["pct"] = s.pct;
  j["level"] = s.level;
  return j;
}

}  // namespace

Json intrastat_status(db::Connection& conn, std::string_view company_id, std::string_view as_of) {
  std::string from = "-01-01";
  // The year is the first four bytes, taken only if the cut does not split a UTF-8 character,
  // whose continuation bytes have the form 10xxxxxx. "2025-06-30" gives "2025-01-01"; a text
  // shorter than four bytes leaves "-01-01", which sorts before any date beginning with a digit.
  if (as_of.size() >= 4 && (as_of.size() == 4 || (static_cast<unsigned char>(as_of[4]) & 0xC0) != 0x80))
    from = std::string(as_of.substr(0, 4)) + "-01-01";
  // The same limit of one million lei is applied to each flow separately; dispatches and arrivals
  // are never added together.
  const Decimal threshold = Decimal::from_int(1000000);
  std::int64_t skipped = 0;
  const Decimal dispatches = flow_value(invoicing::intra_eu_goods_sold(conn, company_id, from, as_of), skipped);
  const Decimal arrivals = flow_value(invoicing::intra_eu_goods_bought(conn, company_id, from, as_of), skipped);
  Json j = Json::object();
  j["thresholdRon"] = threshold.to_fixed(2, support::Rounding::TowardZero);
  j["dispatches"] = flow_json(intrastat_flow_status(dispatches, threshold));
  j["arrivals"] = flow_json(intrastat_flow_status(arrivals, threshold));
  // Covers both flows, so a reader can tell that the lei values above leave documents out.
  j["skippedNoRate"] = skipped;
  return j;
}

}  // namespace tavorin::decl
