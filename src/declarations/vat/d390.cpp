/*
 * Groups invoice lines into D390 operations and prints the result as JSON or XML. Received and
 * issued lines go through walk, which gathers one document at a time and hands it to a shared
 * Collector; that turns the amounts into lei and adds them to one map keyed by type, country and
 * code. d390_from_lines then brings the groups to whole lei, keeps the positive ones and counts
 * what was refused. collect_d390_operations feeds it from the database after setting aside credit
 * notes for earlier months. The two writers read only the finished D390Data, so filtering and
 * rounding must be over before they run.
 */
#include "declarations/vat/d390.h"

#include <array>
#include <algorithm>
#include <set>

#include "declarations/decl_forms.h"
#include "dividends/dividend_declarations.h"
#include "invoices/reverse_charge.h"
#include "ledger/fx_vat.h"
#include "ledger/vat_aggregates.h"
#include "support/json_args.h"
#include "support/log.h"
#include "support/text.h"
#include "support/xml_writer.h"
#include "support/fiscal_code.h"

namespace tavorin::decl {

namespace {

constexpr const char* kTarget = "rovendra_desktop_lib::commands::d390";

// The D390 amount fields hold eighteen digits.
constexpr int kD390Digits = 18;

// Compared with an upper-cased prefix, so the entries must stay in upper case.
constexpr std::array<std::string_view, 26> kMemberStates = {"AT", "BE", "BG", "HR", "CY", "CZ", "DK", "EE", "FI",
                                                             "FR", "DE", "EL", "HU", "IE", "IT", "LV", "LT", "LU",
                                                             "MT", "NL", "PL", "PT", "SK", "SI", "ES", "SE"};

bool ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool blank(std::string_view s) { return text::trim(s).empty(); }

// Digits only, or none.
std::optional<std::int64_t> whole_number(std::string_view s) {
  // Nine digits at most keep v below 1,000,000,000, so the loop cannot overflow; a sign or a space
  // also gives none.
  if (s.empty() || s.size() > 9) return std::nullopt;
  std::int64_t v = 0;
  for (char c : s) {
    if (!ascii_digit(c)) return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}

// A line's type: received, an acquisition of services S, of goods A, and
// none for a reverse charge that is no intra-Community acquisition (a
// Romanian supplier's AE); a K line stays A or S by the invoice's kind, and a
// supplier outside the other member states then leaves it out by its code.
// Issued "service" -> P, else L.
std::string received_tip(const invoicing::IntraEuLine& l) {
  using T = invoicing::PurchaseVatTreatment;
  const T t = invoicing::purchase_vat_treatment(l.partner_code.value_or(""), l.category, l.kind);
  if (t == T::IntraEuServices) return "S";
  if (t == T::IntraEuGoods) return "A";
  // Reached when the treatment is neither of the two intra-Community ones but the category is
  // still K: the kind alone then decides, and anything but "services" counts as goods.
  if (l.category == "K") return text::trim(l.kind) == "services" ? "S" : "A";
  // The empty type tells walk to pass over the line without counting its document as excluded.
  return {};
}
// The issued side tests for "service", the received side for "services"; the two words are not
// interchangeable, and another word here gives L.
std::string issued_tip(const invoicing::IntraEuLine& l) { return text::trim(l.kind) == "service" ? "P" : "L"; }

// One accepted line waiting for its document to be complete, since conversion to lei needs the
// document's lines together.
struct Pending {
  std::string tip, code, name;
  Decimal amount;  // in the document's currency
  std::int64_t rate_key = 0;
};

// One document's lines turned into lei by the posting rule and added.
struct Collector {
  D390Groups groups;
  // Document ids rather than a counter: a document with three refused lines adds 1 to the dropped
  // count, not 3.
  std::set<std::string> excluded;
  // References are gathered over the whole run, so the refusal raised in d390_from_lines can name
  // the documents together instead of stopping at the first.
  std::vector<std::string> missing_rate;

  void document(const std::string& id, const std::string& ref, const std::string& currency,
                const std::optional<double>& stored_rate, std::vector<Pending>& lines) {
    // Also the case where walk refused or passed over the document's every line; returning before
    // the rate check keeps such a document from blocking the statement.
    if (lines.empty()) return;
    const auto rate = ledger::usable_rate(stored_rate);
    if (ledger::lacks_usable_rate(currency, rate)) {
      missing_rate.push_back(ref);
      return;
    }
    // Lines of one rate key form one group; its parts in lei add up exactly
    // to the group converted once.
    std::map<std::int64_t, std::vector<std::size_t>> by_key;
    // Positions are kept instead of copies, so that each converted part can be matched with its
    // own line again below.
    for (std::size_t i = 0; i < lines.size(); ++i) by_key[lines[i].rate_key].push_back(i);
    for (const auto& [key, idx] : by_key) {
      std::vector<Decimal> parts;
      parts.reserve(idx.size());
      for (auto i : idx) parts.push_back(lines[i].amount);
      // lei[k] must belong to lines[idx[k]], so both branches have to give one value per part in
      // the order of parts. Amounts already in lei are taken unchanged.
      const auto lei = ledger::is_ron_currency(currency) ? parts : ledger::split_in_ron(parts, currency, rate);
      for (std::size_t k = 0; k < idx.size(); ++k) {
        const Pending& l = lines[idx[k]];
        // walk has already tested the code with the same function, so for its lines this refusal
        // does not arise; it covers a caller that did not test.
        if (!add_d390_operation(groups, l.tip, l.code, l.name, lei[k])) excluded.insert(id);
      }
    }
  }
};

// Lines of one document are adjacent in the readers' order.
template <class TipOf>
void walk(Collector& c, const std::vector<invoicing::IntraEuLine>& lines, TipOf tip_of, bool issued) {
  std::vector<Pending> doc;
  // Points into `lines`, which therefore must not change during the walk.
  const invoicing::IntraEuLine* first = nullptr;
  auto flush = [&] {
    // Currency, rate and reference come from the document's first line and apply to its other
    // lines too, even when that first line itself was refused.
    if (first) c.document(first->document_id, first->ref, first->currency, first->exchange_rate, doc);
    doc.clear();
  };
  for (const auto& l : lines) {
    if (!first || l.document_id != first->document_id) {
      flush();
      first = &l;
    }
    const std::string tip = tip_of(l);
    // Tested before the partner code: a line that has no D390 type must not make its document
    // count as excluded for a bad code.
    if (tip.empty()) continue;
    // A received line without a code goes on with an empty one, which d390_partner_key refuses
    // below, so its document is excluded as well.
    if (issued && !l.partner_code) {
      c.excluded.insert(l.document_id);
      continue;
    }
    const std::string code = l.partner_code.value_or("");
    // A line that cannot be declared is counted out without its amount: a
    // missing rate of such a document changes nothing.
    if (!d390_partner_key(code)) {
      c.excluded.insert(l.document_id);
      continue;
    }
    doc.push_back(Pending{tip, code, l.partner_name, l.amount, ledger::vat_rate_key(l.vat_rate)});
  }
  // The last document has no following line to trigger its flush.
  flush();
}

}  // namespace

// A missing key keeps the default: d_rec false and empty names, which write_d390_xml then fills
// from the company's representative.
D390Submission D390Submission::decode(const Json& v) {
  args::expect_object(v, "D390Submission");
  D390Submission s;
  if (auto it = v.find("dRec"); it != v.end()) s.d_rec = args::decode<bool>(*it);
  if (auto it = v.find("numeDeclar"); it != v.end()) s.nume_declar = args::decode<std::string>(*it);
  if (auto it = v.find("prenumeDeclar"); it != v.end()) s.prenume_declar = args::decode<std::string>(*it);
  if (auto it = v.find("functieDeclar"); it != v.end()) s.functie_declar = args::decode<std::string>(*it);
  return s;
}

std::optional<std::pair<std::string, std::string>> d390_partner_key(std::string_view vat_code) {
  const std::string code = text::upper(text::trim(vat_code));
  // Two letters of country and at least one byte of code; shorter input would make the reads of
  // code[0] and code[1] run past the end.
  if (code.size() < 3 || !ascii_letter(code[0]) || !ascii_letter(code[1])) return std::nullopt;
  const std::string country = code.substr(0, 2);
  if (country == "RO") return std::nullopt;
  bool member = false;
  for (auto m : kMemberStates) member = member || m == country;
  if (!member) return std::nullopt;
  std::string rest;
  // Separators vanish here, so "DE 123-456" and "de123456" both give (DE, 123456) and fall into
  // one group. A code of punctuation alone, such as "DE--", ends up empty and is refused.
  for (std::size_t i = 2; i < code.size(); ++i)
    if (ascii_letter(code[i]) || ascii_digit(code[i])) rest.push_back(code[i]);
  if (rest.empty()) return std::nullopt;
  return std::make_pair(country, rest);
}

bool add_d390_operation(D390Groups& groups, std::string_view tip, std::string_view vat_code, std::string_view name,
                        const Decimal& amount) {
  const auto key = d390_partner_key(vat_code);
  if (!key) return false;
  // try_emplace leaves an existing group untouched, so the name given first stays unless it was
  // blank; the next line then replaces a blank one. The sum starts at zero and the amount is added
  // below for new and old groups alike.
  auto [it, fresh] = groups.try_emplace({std::string(tip), key->first, key->second}, std::string(name), Decimal());
  if (!fresh && blank(it->second.first)) it->second.first = std::string(name);
  it->second.second += amount;
  return true;
}

// The received lines are walked first, so where a group's name is concerned they come before
// issued ones of the same key. Refusals follow a fixed order: an invalid period is reported before
// missing rates, and both before a group is brought to whole lei.
D390Data d390_from_lines(const std::vector<invoicing::IntraEuLine>& received,
                         const std::vector<invoicing::IntraEuLine>& issued, std::string_view period_from) {
  Collector c;
  walk(c, received, received_tip, false);
  walk(c, issued, issued_tip, true);

  D390Data d;
  // The month and year of the statement: "YYYY-MM" at the start of the period.
  const auto year = period_from.size() >= 4 ? whole_number(period_from.substr(0, 4)) : std::nullopt;
  const auto month = period_from.size() >= 7 ? whole_number(period_from.substr(5, 2)) : std::nullopt;
  if (!year || !month || *year < 2020 || *month < 1 || *month > 12)
    throw AppError::validation("Perioadă D390 invalidă: '" + std::string(period_from) + "' (aștept YYYY-MM-DD)");
  d.an = static_cast<std::int32_t>(*year);
  d.luna = static_cast<std::uint32_t>(*month);
  if (!c.missing_rate.empty()) throw AppError::validation(ledger::missing_rate_text(c.missing_rate));

  std::uint64_t negative = 0;
  for (const auto& [key, group] : c.groups) {
    const auto& [tip, tara, cod] = key;
    // Whole lei are taken from the group's sum, not line by line, so the fractions of single lines
    // do not add up to a difference.
    const std::int64_t baza = field_whole_lei(group.second, "baza", kD390Digits);
    // A supply of 500 with a credit of -800 for the same key leaves -300: the group is logged,
    // adds 1 to dropped and is not declared.
    if (baza < 0) {
      ++negative;
      log::warn(kTarget,
                "D390: bază netă negativă (stornare peste altă perioadă) — exclusă din decontul curent; depuneți o "
                "D390 rectificativă (d_rec) pentru perioada facturii inițiale",
                {{"tip", tip}, {"partener", group.first}, {"baza", std::to_string(baza)}});
      continue;
    }
    // A group that cancels out to zero is left out without being counted, unlike a negative one.
    if (baza == 0) continue;
    d.operations.push_back(D390Operation{tip, tara, cod, group.first, baza});
  }
  // The sum mixes two units: groups with a negative base and documents with a refused line.
  d.dropped = negative + c.excluded.size();
  return d;
}

// Sorts the issued lines before the grouping: a credit for an earlier month must not lower this
// month's bases, so it only leaves a count under its month. With `rectifying`, later credits of
// this period's supplies are added to the issued lines and so change the groups.
D390Data collect_d390_operations(db::Connection& conn, std::string_view company_id, std::string_view period_from,
                                 std::string_view period_to, bool rectifying) {
  const auto received = invoicing::intra_eu_received_lines(conn, company_id, period_from, period_to);
  const std::string month(period_from.substr(0, std::min<std::size_t>(7, period_from.size())));
  std::vector<invoicing::IntraEuLine> issued;
  std::map<std::string, std::set<std::string>> earlier;
  for (auto& l : invoicing::intra_eu_issued_lines(conn, company_id, period_from, period_to)) {
    // "YYYY-MM" strings compare in calendar order: "2024-02" is below "2024-03" and is set aside,
    // while a credit for the same month or without a month stays in.
    if (l.credited_month && *l.credited_month < month) {
      // A set of ids, so a credit note with several lines counts once.
      earlier[*l.credited_month].insert(l.document_id);
      continue;
    }
    issued.push_back(std::move(l));
  }
  if (rectifying)
    for (auto& l : invoicing::intra_eu_later_credit_lines(conn, company_id, period_from, period_to))
      issued.push_back(std::move(l));
  D390Data d = d390_from_lines(received, issued, period_from);
  // Filled in afterwards because d390_from_lines never sees the lines that were set aside.
  for (const auto& [m, docs] : earlier) d.rectify[m] = docs.size();
  return d;
}

// The rectify months come out in ascending order, since they are held in a map keyed by "YYYY-MM".
Json d390_json(const D390Data& d) {
  Json j = Json::object();
  j["luna"] = d.luna;
  j["an"] = d.an;
  Json ops = Json::array();
  for (const auto& o : d.operations) {
    Json e = Json::object();
    e["tip"] = o.tip;
    e["tara"] = o.tara;
    e["codO"] = o.cod_o;
    e["denO"] = o.den_o;
    e["baza"] = o.baza;
    ops.push_back(std::move(e));
  }
  j["operations"] = std::move(ops);
  j["dropped"] = d.dropped;
  Json rect = Json::array();
  for (const auto& [m, n] : d.rectify) rect.push_back(Json{{"month", m}, {"creditNotes", n}});
  j["rectify"] = std::move(rect);
  return j;
}

std::string write_d390_xml(const D390Data& d, const D390Submission& sub, const db::Company& company) {
  // Each field falls back by itself, so a submitted surname can be joined with the company's
  // stored first name. Blank means empty after trimming.
  const std::string last = !blank(sub.nume_declar) ? sub.nume_declar : company.legal_rep_last_name.value_or("");
  const std::string first = !blank(sub.prenume_declar) ? sub.prenume_declar : company.legal_rep_first_name.value_or("");
  const std::string function =
      !blank(sub.functie_declar) ? sub.functie_declar : company.legal_rep_function.value_or("");
  if (blank(last) || blank(first) || blank(function)) throw AppError::validation(dividends::kRepresentativeMissing);

  std::int64_t by_tip[6] = {0, 0, 0, 0, 0, 0};  // L T A P S R
  // A letter's position here is its index in by_tip, and the bazaL to bazaR attributes below read
  // the same indexes; the order must change in all these places together.
  constexpr std::string_view kTips = "LTAPSR";
  std::int64_t total = 0;
  for (const auto& o : d.operations) {
    const auto at = kTips.find(o.tip);
    if (at != std::string_view::npos) by_tip[at] = field_sum(by_tip[at], o.baza, "totalPlata_A", kD390Digits);
    total = field_sum(total, o.baza, "total_baza", kD390Digits);
  }
  // The control total is the number of operations plus the six bases: two operations of 1000 and
  // 500 give 2 + 1500 = 1502, while total_baza stays 1500.
  std::int64_t control = static_cast<std::int64_t>(d.operations.size());
  for (auto b : by_tip) control = field_sum(control, b, "totalPlata_A", kD390Digits);

  const std::string cui = fiscal::without_ro_prefix(company.cui);
  std::string adresa;
  // Empty parts are skipped before the separator is added, so a missing city leaves no doubled
  // comma.
  for (const std::string* part : {&company.address, &company.city, &company.county}) {
    if (part->empty()) continue;
    if (!adresa.empty()) adresa += ", ";
    adresa += *part;
  }

  support::XmlAttrs root;
  root.emplace_back("xmlns", "mfp:anaf:dgti:d390:declaratie:v3");
  root.emplace_back("luna", std::to_string(d.luna));
  root.emplace_back("an", std::to_string(d.an));
  root.emplace_back("d_rec", sub.d_rec ? "1" : "0");
  root.emplace_back("nume_declar", support::truncate_xml_text(last, 75));
  root.emplace_back("prenume_declar", support::truncate_xml_text(first, 75));
  root.emplace_back("functie_declar", support::truncate_xml_text(function, 50));
  root.emplace_back("cui", cui);
  root.emplace_back("den", support::truncate_xml_text(company.legal_name, 200));
  root.emplace_back("adresa", support::truncate_xml_text(adresa, 1000));
  // Phone and mail are left out as attributes when the company has none, rather than written
  // empty.
  if (company.phone) root.emplace_back("telefon", support::truncate_xml_text(*company.phone, 15));
  if (company.email) root.emplace_back("mail", support::truncate_xml_text(*company.email, 200));
  root.emplace_back("totalPlata_A", std::to_string(control));

  auto w = support::start_xml_document();
  support::write_xml_start(w, "declaratie390", root);
  // Must agree with the operatie elements below: nrOPI is their number and total_baza the sum of
  // their bases.
  support::write_xml_empty(w, "rezumat",
                           {{"nr_pag", "1"},
                            {"nrOPI", std::to_string(d.operations.size())},
                            {"bazaL", std::to_string(by_tip[0])},
                            {"bazaT", std::to_string(by_tip[1])},
                            {"bazaA", std::to_string(by_tip[2])},
                            {"bazaP", std::to_string(by_tip[3])},
                            {"bazaS", std::to_string(by_tip[4])},
                            {"bazaR", std::to_string(by_tip[5])},
                            {"total_baza", std::to_string(total)}});
  for (const auto& o : d.operations)
    support::write_xml_empty(w, "operatie",
                             {{"tip", o.tip},
                              {"tara", o.tara},
                              {"codO", o.cod_o},
                              {"denO", support::truncate_xml_text(o.den_o, 200)},
                              {"baza", std::to_string(o.baza)}});
  support::write_xml_end(w, "declaratie390");
  std::string xml = support::indent_xml(support::finish_xml_document(std::move(w)));
  // The form's file ends on its last tag.
  while (!xml.empty() && xml.back() == '\n') xml.pop_back();
  return xml;
}

}  // namespace tavorin::decl
