// The rows of the official D394 (one per accepted partner group) and the
// summaries built from them and from the declarant's cash rows.
#include <algorithm>
#include <array>
#include <map>
#include <set>

#include "invoices/reverse_charge.h"
#include "declarations/d394/d394.h"
#include "support/fiscal_code.h"
#include "support/fiscal_constants.h"
#include "support/log.h"
#include "support/text.h"

namespace tavorin::decl::d394 {

using support::Decimal;

namespace {

constexpr const char* kTarget = "rovendra_desktop_lib::anaf_decl::d394::sections";

// parse_vat_rate takes a rate as read only when it is in this list; anything else is swapped for
// the standard rate. The list is also typed out by hand in both texts of Findings::rate_fallback,
// so a new rate must be added in three places.
constexpr int kAcceptedRates[] = {0, 5, 9, 11, 19, 20, 21, 24};

// Plain ASCII ranges rather than std::isalpha and std::isdigit, which depend on the locale and are
// undefined for a negative char, as the bytes of a UTF-8 letter can be.
bool ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool ascii_digit(char c) { return c >= '0' && c <= '9'; }

// "+12", "-3", "7": a signed 64-bit whole number, nothing else.
std::optional<std::int64_t> read_whole(std::string_view t) {
  if (t.empty()) return std::nullopt;
  std::size_t i = 0;
  bool neg = false;
  if (t[0] == '+' || t[0] == '-') {
    neg = t[0] == '-';
    i = 1;
  }
  // A lone "+" or "-" has no digits and is refused, not read as 0.
  if (i == t.size()) return std::nullopt;
  // 128 bits wide, so that the next multiplication by ten cannot wrap before the range check sees
  // the result.
  unsigned __int128 v = 0;
  for (; i < t.size(); ++i) {
    if (!ascii_digit(t[i])) return std::nullopt;
    v = v * 10 + static_cast<unsigned>(t[i] - '0');
    // The limit is one above INT64_MAX, because "-9223372036854775808" is a valid 64-bit number.
    // The same digits without the minus are refused after the loop.
    if (v > static_cast<unsigned __int128>(INT64_MAX) + 1) return std::nullopt;
  }
  if (!neg && v > static_cast<unsigned __int128>(INT64_MAX)) return std::nullopt;
  // The sign is changed in 128 bits, since 9223372036854775808 has no positive 64-bit form to
  // negate.
  return neg ? static_cast<std::int64_t>(-static_cast<__int128>(v)) : static_cast<std::int64_t>(v);
}

// Every code listed here can be written in an op11 line, but only those up to 36 also get a
// detaliu line, because classify_d394_sections skips larger ones.
bool accepted_code(std::int64_t c) {
  return (c >= 22 && c <= 31) || c == 36 || (c >= 1001 && c <= 1005) || c == 1201 || c == 1205 || c == 120400 ||
         c == 120600 || c == 121291 || c == 10086000;
}

// The first n characters.
std::string cut(std::string_view s, std::size_t n) { return std::string(s.substr(0, text::char_offset(s, n))); }

bool blank(std::string_view s) { return text::trim(s).empty(); }

// A partner's amount in whole lei for its field; refused when it does not fit.
std::int64_t whole_lei_of(std::string_view text, const char* field) {
  return field_whole_lei(support::parse_decimal_or_zero(text), field);
}

// a += b for the field, refused instead of wrapping.
void add_to(std::int64_t& a, std::int64_t b, const char* field) { a = field_sum(a, b, field); }

// Gives the number as it was read, not the rate that is declared: for "18" it is "18", while
// r.cota already holds the standard rate.
std::string cota_text(const RateRead& r) { return std::to_string(r.read); }

// Reports each replaced value and each left-out or changed row twice: in the log with the
// partner's code masked, and in the caller's list of issues with the full code, so that the user
// can find the partner. It keeps a reference to that list, which must outlive it.
class Findings {
 public:
  Findings(std::vector<PreflightIssue>& out, const dates::Date& start) : out_(out), start_(dates::to_text(start)) {}

  void rate_fallback(std::string_view rate_text, const RateRead& r, const PartnerGroup& g) {
    log::warn(kTarget,
              "D394: vat_rate '" + std::string(rate_text) + "' (" + cota_text(r) +
                  ") is not in the cota enum {0,5,9,11,19,20,21,24}; falling back to " + std::to_string(r.cota) +
                  " (standard rate for period " + start_ + ")",
              {{"cui", masked_code(g.partner_cui)}});
    add("Cota TVA " + cota_text(r) + "% nu este în lista D394 (0, 5, 9, 11, 19, 20, 21, 24): declarată la cota " +
            "standard " + std::to_string(r.cota) + "%.",
        g);
  }
  // To be called only when a fallback took place: whatever is not Unreadable is logged as an
  // unlisted code. The user sees the same message in both cases.
  void code_fallback(const CodeRead& c, const PartnerGroup& g) {
    if (c.fallback == CodeRead::Fallback::Unreadable)
      log::warn(kTarget, "D394 op11: art331_code '" + c.text + "' is not a valid integer; falling back to codPR=22");
    else
      log::warn(kTarget, "D394 op11: art331_code '" + c.text + "' is not valid for tip_partener=1! (R235); falling "
                         "back to codPR=22");
    add("Codul art. 331 «" + c.text + "» nu este în lista D394: declarat cu codul 22.", g);
  }
  void excluded_sale(const PartnerGroup& g) {
    log::warn(kTarget, "D394: operațiune în afara sferei D394 (D390/vamă/art. 292) — exclusă",
              {{"categorie", g.vat_category}, {"cui", masked_code(g.partner_cui)}});
    add("Livrare în afara sferei D394 (categoria " + g.vat_category +
            "; se declară în D390 / la vamă / scutit art. 292) — exclusă din D394.",
        g);
  }
  void excluded_purchase(const PartnerGroup& g, int kind) {
    log::warn(kTarget,
              "D394: achiziție impozabilă de la partener neînregistrat/invalid în scopuri de TVA — exclusă din D394; "
              "re-validați CUI-ul furnizorului (o achiziție cu TVA deductibil necesită un furnizor înregistrat în "
              "scopuri de TVA).",
              {{"tip_partener", std::to_string(kind)},
               {"cui", masked_code(g.partner_cui)},
               {"categorie", g.vat_category}});
    add("Achiziție exclusă din D394 (categoria " + g.vat_category + ", tip partener " + std::to_string(kind) +
            "): re-validați CUI-ul furnizorului — o achiziție cu TVA deductibil necesită un furnizor înregistrat în "
            "scopuri de TVA.",
        g);
  }
  // Takes the row after it has been changed, so r.tip is the final type and decides how the
  // message ends. Unlike the other findings it works from an Op1Row, not a group, and so builds
  // its issue itself instead of going through add.
  void demoted(const Op1Row& r) {
    log::warn(kTarget, "D394: op1 cuiP '" + masked_code(r.cui_p) + "' (partner '" + r.den_p +
                           "') fails CUI checksum; demoting tp=1→2");
    out_.push_back(PreflightIssue{"warning", "D394",
                                  "CUI-ul " + r.cui_p + " (" + r.den_p +
                                      ") nu trece cifra de control: partenerul este declarat cu tip_partener 2" +
                                      (r.tip == "LS" ? " (operațiune LS, fără TVA)." : "."),
                                  "Verificați codul fiscal al partenerului."});
  }

 private:
  void add(std::string message, const PartnerGroup& g) {
    out_.push_back(PreflightIssue{"warning", "D394", std::move(message),
                                  "Partener: " + (g.partner_name.empty() ? std::string("—") : g.partner_name) +
                                      " (CUI " + (g.partner_cui.empty() ? std::string("—") : g.partner_cui) + ")."});
  }
  std::vector<PreflightIssue>& out_;
  std::string start_;
};

// Turns one partner group into one op1 row. The caller decides type, partner kind and rate; this
// adds the texts cut to length, the amounts in whole lei and, for reverse charge with a registered
// partner, the op11 line.
Op1Row make_row(const PartnerGroup& g, std::string tip, int kind, std::int64_t cota, bool with_tva, Findings& f) {
  Op1Row r;
  r.tip = std::move(tip);
  r.tip_partener = kind;
  r.cota = cota;
  r.cui_p = cut(fiscal::without_ro_prefix(g.partner_cui), 50);
  const std::string name = cut(g.partner_name, 200);
  // The name is tested after the cut, so one whose first 200 characters are all blanks also
  // becomes NECUNOSCUT and denP is never empty.
  r.den_p = blank(name) ? std::string("NECUNOSCUT") : name;
  r.nr_fact = static_cast<std::int64_t>(g.invoice_count);
  r.baza = whole_lei_of(g.base, "baza");
  const std::int64_t vat = whole_lei_of(g.vat, "tva");
  // An amount of 0 lei leaves tva unset, which drops the attribute from the XML. Code that sums
  // the rows therefore reads it with value_or(0).
  if (with_tva && vat != 0) r.tva = vat;
  // A group has a single art. 331 code, so one op11 line carries the row's whole invoice count and
  // base.
  if (kind == 1 && (r.tip == "V" || r.tip == "C")) {
    Op11 d;
    d.nr_fact_pr = r.nr_fact;
    const CodeRead c = parse_art331_code(g.art331_code);
    if (c.fallback != CodeRead::Fallback::None) f.code_fallback(c, g);
    d.cod_pr = c.code;
    d.baza_pr = r.baza;
    // Set for C even when it is 0, unlike the row's own tva; a V line carries no VAT at all.
    if (r.tip == "C") d.tva_pr = vat;
    r.op11.push_back(d);
  }
  return r;
}

// The rate for standard sales and for purchases. A rate of 0 is accepted by parse_vat_rate but
// replaced here by the standard one, without a finding: "9" stays 9, "0" becomes the standard
// rate, and "18" does too but is reported. Rows that need rate 0 do not come through here.
int declared_rate(const PartnerGroup& g, const dates::Date& start, Findings& f) {
  RateRead r = parse_vat_rate(g.vat_rate, start);
  if (r.fell_back) f.rate_fallback(g.vat_rate, r, g);
  return r.cota == 0 ? standard_rate(start) : r.cota;
}

// Builds the rows in three passes: sales, purchases, then a check of the partner codes over both.
// The summaries are made from the result, so every change of type or rate has to happen before it
// returns.
std::vector<Op1Row> op1_rows(const D394Data& data, const dates::Date& start, Findings& f) {
  std::vector<Op1Row> rows;
  for (const auto& g : data.partners) {
    const int kind = sale_partner_kind(g);
    // A sale in category AE becomes a V row with rate 0 and no VAT, whatever rate the group holds.
    if (g.vat_category == "S" || g.vat_category == "SR")
      rows.push_back(make_row(g, "L", kind, declared_rate(g, start, f), true, f));
    else if (g.vat_category == "AE")
      rows.push_back(make_row(g, "V", kind, 0, false, f));
    else
      f.excluded_sale(g);
  }
  for (const auto& g : data.purchase_partners) {
    const int kind = purchase_partner_kind(g);
    const bool standard = g.vat_category == "S" || g.vat_category == "SR";
    const bool reverse = g.vat_category == "AE";
    // Only the domestic reverse charge is D394's: a foreign supplier's AE is
    // an intra-Community acquisition of services (D390) or a service from
    // outside the Union, declared on the VAT return alone.
    if (reverse && invoicing::purchase_vat_treatment(g.partner_cui, g.vat_category, "") !=
                       invoicing::PurchaseVatTreatment::DomesticReverseCharge)
      continue;
    if (!standard && !reverse) {
      f.excluded_purchase(g, kind);
      continue;
    }
    // For reverse charge this also gives a non-zero rate when the group says "0", so a C row is
    // summed under the standard rate, where its rezumat1 fields are present.
    const int cota = declared_rate(g, start, f);
    if (declared_purchase(g))
      rows.push_back(make_row(g, standard ? "A" : "C", kind, cota, true, f));
    else
      f.excluded_purchase(g, kind);
  }
  for (auto& r : rows) {
    // partner_kind judged the code by its shape alone; the check digit is tested only here. A row
    // without a code is left as it is.
    if (r.tip_partener != 1 || r.cui_p.empty() || fiscal::is_valid_cif(r.cui_p)) continue;
    r.tip_partener = 2;
    // L and LS rows keep their type with partner type 2. For the others the type, VAT, rate and
    // op11 lines change together, because an LS row has rate 0 and neither VAT nor op11.
    if (r.tip != "L" && r.tip != "N" && r.tip != "LS") {
      r.tip = "LS";
      r.tva.reset();
      r.cota = 0;
      r.op11.clear();
    }
    f.demoted(r);
  }
  return rows;
}

// The totals of one rezumat1 line. The positions in v are those of the first 18 names in kR1Names,
// and classify_d394_sections addresses them by the start of each block (0, 3, 5, 8, 11, 13, 15),
// so neither list can be reordered alone.
struct R1Sums {
  std::int64_t v[18] = {};  // facturiL bazaL tvaL facturiLS bazaLS facturiA bazaA tvaA facturiAI bazaAI tvaAI
                            // facturiAS bazaAS facturiV bazaV facturiC bazaC tvaC
  std::map<std::int64_t, std::array<std::int64_t, 5>> detaliu;  // code → nrLivV bazaLivV nrAchizC bazaAchizC tvaAchizC
};

// Also the order in which the attributes are written. The last three names have no slot in
// R1Sums::v.
constexpr const char* kR1Names[21] = {"facturiL", "bazaL",  "tvaL",     "facturiLS", "bazaLS",     "facturiA",
                                      "bazaA",    "tvaA",   "facturiAI", "bazaAI",   "tvaAI",      "facturiAS",
                                      "bazaAS",   "facturiV", "bazaV",   "facturiC", "bazaC",      "tvaC",
                                      "facturiN", "document_N", "bazaN"};

// Adds the amounts but not the rate, which the caller sets. A new amount in CashRow has to be
// added here and in any_cash.
void add_cash(CashRow& a, const CashRow& b) {
  add_to(a.baza_i1, b.baza_i1, "baza_incasari_i1");
  add_to(a.tva_i1, b.tva_i1, "tva_incasari_i1");
  add_to(a.baza_i2, b.baza_i2, "baza_incasari_i2");
  add_to(a.tva_i2, b.tva_i2, "tva_incasari_i2");
  add_to(a.baza_fsl, b.baza_fsl, "bazaFSL");
  add_to(a.tva_fsl, b.tva_fsl, "TVAFSL");
  add_to(a.baza_fsl_cod, b.baza_fsl_cod, "bazaFSLcod");
  add_to(a.tva_fsl_cod, b.tva_fsl_cod, "TVAFSLcod");
  add_to(a.baza_fsa, b.baza_fsa, "bazaFSA");
  add_to(a.tva_fsa, b.tva_fsa, "TVAFSA");
  add_to(a.baza_fsai, b.baza_fsai, "bazaFSAI");
  add_to(a.tva_fsai, b.tva_fsai, "TVAFSAI");
  add_to(a.baza_bfai, b.baza_bfai, "bazaBFAI");
  add_to(a.tva_bfai, b.tva_bfai, "TVABFAI");
}

// True for negative amounts as well; the rate itself does not count as cash.
bool any_cash(const CashRow& c) {
  return c.baza_i1 || c.tva_i1 || c.baza_i2 || c.tva_i2 || c.baza_fsl || c.tva_fsl || c.baza_fsl_cod ||
         c.tva_fsl_cod || c.baza_fsa || c.tva_fsa || c.baza_fsai || c.tva_fsai || c.baza_bfai || c.tva_bfai;
}

}  // namespace

// Keeps the last three characters: "12345678" becomes "*****678". Counting is by character, so a
// multi-byte letter is not split, and a code of three characters or fewer comes back unmasked.
std::string masked_code(std::string_view code) {
  const std::size_t n = text::char_count(code);
  if (n <= 3) return std::string(code);
  return std::string(n - 3, '*') + std::string(code.substr(text::char_offset(code, n - 3)));
}

// Sorts a code by its shape: 1 looks like a Romanian fiscal code, 2 is some other text, 3 is no
// code, 4 starts with a foreign country prefix. Neither the check digit nor the VAT registration
// is looked at here.
int partner_kind(std::string_view cui) {
  const std::string t = text::trim(cui);
  if (t.empty()) return 3;
  // Two leading letters other than RO, in either case, mean a foreign code: "DE123" gives 4, while
  // "ro123" goes on to the digit tests.
  if (t.size() > 1 && ascii_letter(t[0]) && ascii_letter(t[1]) &&
      !(text::ascii_upper(t[0]) == 'R' && text::ascii_upper(t[1]) == 'O'))
    return 4;
  const std::string s = fiscal::without_ro_prefix(t);
  if (s.empty()) return 3;
  if (!std::all_of(s.begin(), s.end(), ascii_digit)) return 2;
  // What passes has 2 to 10 digits and no leading zero. A 13-digit personal number therefore gives
  // 2.
  if (s.size() == 1 || s.size() >= 11 || s[0] == '0') return 2;
  return 1;
}

// Returns 1, 2 or 4, never 3: a client without a code counts as not registered.
int sale_partner_kind(const PartnerGroup& g) {
  const int kind = partner_kind(g.partner_cui);
  if (kind == 4) return 4;
  // The form's partner types go by VAT registration: a client with a
  // Romanian code that is not registered for VAT, or with no usable code, is
  // a person not registered (2), never a registered one (1).
  if (kind == 1 && g.vat_registered) return 1;
  return 2;
}

// Unlike sales, a supplier without a code stays 3. Only a code of Romanian shape is split by
// registration into 1 and 2.
int purchase_partner_kind(const PartnerGroup& g) {
  const int kind = partner_kind(g.partner_cui);
  if (kind != 1) return kind;
  return g.vat_registered ? 1 : 2;
}

// Standard purchases count only from a registered supplier (1). Reverse charge needs any type but
// 2, and a treatment of domestic reverse charge.
bool declared_purchase(const PartnerGroup& g) {
  const int kind = purchase_partner_kind(g);
  if (g.vat_category == "S" || g.vat_category == "SR") return kind == 1;
  if (g.vat_category == "AE")
    return kind != 2 && invoicing::purchase_vat_treatment(g.partner_cui, g.vat_category, "") ==
                            invoicing::PurchaseVatTreatment::DomesticReverseCharge;
  return false;
}

// The rate table is asked first; the fixed dates serve only when it has no answer. Then a period
// starting on 31 July 2025 gives 19 and one starting on 1 August 2025 gives 21.
int standard_rate(const dates::Date& period_start) {
  if (auto r = fiscal::standard_vat_rate(dates::to_text(period_start))) return *r;
  return period_start < dates::Date{std::chrono::year{2025}, std::chrono::August, std::chrono::day{1}} ? 19 : 21;
}

RateRead parse_vat_rate(std::string_view text, const dates::Date& period_start) {
  RateRead r;
  const int s = standard_rate(period_start);
  const auto v = read_whole(text::trim(text));
  // Text that is not a whole number, such as "19%" or "19.0", takes the standard rate without
  // setting fell_back, so no finding is raised for it.
  if (!v) {
    r.cota = s;
    return r;
  }
  // Kept before the list is checked, because the messages quote the number that was refused.
  r.read = *v;
  if (std::find(std::begin(kAcceptedRates), std::end(kAcceptedRates), *v) != std::end(kAcceptedRates)) {
    r.cota = static_cast<int>(*v);
    return r;
  }
  r.cota = s;
  r.fell_back = true;
  return r;
}

CodeRead parse_art331_code(const std::optional<std::string>& text) {
  CodeRead c;
  // A missing or blank code keeps the default one and raises no finding.
  if (!text) return c;
  c.text = text::trim(*text);
  if (c.text.empty()) return c;
  const auto v = read_whole(c.text);
  if (!v) {
    c.fallback = CodeRead::Fallback::Unreadable;
    return c;
  }
  if (accepted_code(*v)) {
    c.code = *v;
    return c;
  }
  // The message shows the number, not the text as typed: "+050" is reported as "50".
  c.text = std::to_string(*v);
  c.fallback = CodeRead::Fallback::Unlisted;
  return c;
}

// Everything here is derived from the op1 rows, so those are built first, with their partner types
// and rates final. Both rezumat2 and the cash totals then use the cash rows merged by rate, and
// the control total comes last because it needs the partner counts and rezumat2.
Sections classify_d394_sections(const D394Data& data, const Submission& sub, const dates::Date& period_start,
                                std::vector<PreflightIssue>& warnings) {
  Findings f(warnings, period_start);
  Sections s;
  s.op1 = op1_rows(data, period_start, f);

  // rezumat1 and its detaliu.
  std::map<std::pair<int, std::int64_t>, R1Sums> r1;
  for (const auto& row : s.op1) {
    auto& e = r1[{row.tip_partener, row.cota}];
    const std::int64_t vat = row.tva.value_or(0);
    // Adds a row to the block starting at `at`: count, base and, if asked, VAT. The LS, AS and V
    // blocks have only two slots, so with_vat must be false for them or the VAT would land in the
    // next block's invoice count.
    auto add3 = [&](int at, bool with_vat) {
      add_to(e.v[at], row.nr_fact, kR1Names[at]);
      add_to(e.v[at + 1], row.baza, kR1Names[at + 1]);
      if (with_vat) add_to(e.v[at + 2], vat, kR1Names[at + 2]);
    };
    if (row.tip == "L") add3(0, true);
    else if (row.tip == "LS") add3(3, false);
    else if (row.tip == "A") add3(5, true);
    else if (row.tip == "AI") add3(8, true);
    else if (row.tip == "AS") add3(11, false);
    else if (row.tip == "V") add3(13, false);
    else if (row.tip == "C") add3(15, true);
    for (const auto& d : row.op11) {
      // Larger accepted codes, such as 1001, stay in their op11 line and get no detaliu.
      if (d.cod_pr < 21 || d.cod_pr > 36) continue;
      auto [it, fresh] = e.detaliu.try_emplace(d.cod_pr, std::array<std::int64_t, 5>{});
      if (row.tip == "V") {
        add_to(it->second[0], d.nr_fact_pr, "nrLivV");
        add_to(it->second[1], d.baza_pr, "bazaLivV");
      } else if (row.tip == "C") {
        add_to(it->second[2], d.nr_fact_pr, "nrAchizC");
        add_to(it->second[3], d.baza_pr, "bazaAchizC");
        add_to(it->second[4], d.tva_pr.value_or(0), "tvaAchizC");
      }
    }
  }
  for (const auto& [key, e] : r1) {
    const auto [tp, cota] = key;
    Rezumat1 out;
    out.tip_partener = tp;
    out.cota = cota;
    // Says which attributes a line has, whether or not a row filled them: a present one without
    // rows is written as 0, an absent one is left out. Partner type 1 at rate 19 has L, A, AI and
    // C; type 1 at rate 0 has LS, AS and V; type 2 at rate 19 has L alone.
    const bool present[21] = {
        cota != 0, cota != 0, cota != 0,                       // L
        cota == 0 && tp != 2, cota == 0 && tp != 2,            // LS
        tp == 1 && cota != 0, tp == 1 && cota != 0, tp == 1 && cota != 0,  // A
        tp == 1 && cota != 0, tp == 1 && cota != 0, tp == 1 && cota != 0,  // AI
        tp == 1 && cota == 0, tp == 1 && cota == 0,            // AS
        tp == 1 && cota == 0, tp == 1 && cota == 0,            // V
        cota != 0 && tp != 2, cota != 0 && tp != 2, cota != 0 && tp != 2,  // C
        false, false, false};                                  // N
    // The test i < 18 keeps the read inside e.v, which is three slots shorter than the list of
    // names.
    for (int i = 0; i < 21; ++i)
      out.values.emplace_back(kR1Names[i], present[i] ? std::optional<std::int64_t>(i < 18 ? e.v[i] : 0)
                                                      : std::nullopt);
    for (const auto& [code, d] : e.detaliu) {
      Rezumat1Detaliu det;
      det.bun = code;
      if (tp == 1 && cota != 0) {
        det.nr_achiz_c = d[2];
        det.baza_achiz_c = d[3];
        det.tva_achiz_c = d[4];
      } else if (tp == 1 && cota == 0) {
        det.nr_liv_v = d[0];
        det.baza_liv_v = d[1];
      }
      out.detaliu.push_back(det);
    }
    s.rezumat1.push_back(std::move(out));
  }

  // rezumat2.
  std::map<std::int64_t, Rezumat2> r2;
  // Sums by rate across all partner types. Rows at rate 0 have no rezumat2 line.
  for (const auto& row : s.op1) {
    if (row.cota == 0) continue;
    const std::int64_t vat = row.tva.value_or(0);
    if (row.tip == "L" || row.tip == "V") {
      auto& e = r2[row.cota];
      add_to(e.nr_facturi_l, row.nr_fact, "nrFacturiL"), add_to(e.baza_l, row.baza, "bazaL"),
          add_to(e.tva_l, vat, "tvaL");
    } else if (row.tip == "A" || row.tip == "C") {
      auto& e = r2[row.cota];
      add_to(e.nr_facturi_a, row.nr_fact, "nrFacturiA"), add_to(e.baza_a, row.baza, "bazaA"),
          add_to(e.tva_a, vat, "tvaA");
    } else if (row.tip == "AI") {
      auto& e = r2[row.cota];
      add_to(e.nr_facturi_ai, row.nr_fact, "nrFacturiAI"), add_to(e.baza_ai, row.baza, "bazaAI"),
          add_to(e.tva_ai, vat, "tvaAI");
    }
  }
  std::map<std::int64_t, CashRow> cash;
  for (const auto& c : sub.cash_rows) {
    if (c.cota == 0) continue;
    auto& e = cash[c.cota];
    e.cota = c.cota;
    add_cash(e, c);
  }
  // Opens a line for a rate that has cash but no invoices. Cash rows that sum to zero in every
  // field do not open one.
  for (const auto& [cota, c] : cash)
    if (any_cash(c)) r2[cota];
  for (auto& [cota, e] : r2) {
    e.cota = cota;
    if (auto it = cash.find(cota); it != cash.end()) e.cash = it->second;
    e.cash.cota = cota;
    s.rezumat2.push_back(e);
  }

  // Partner counts.
  std::set<std::string> c1, c3, c4;
  for (const auto& row : s.op1) {
    if (row.tip_partener == 1) c1.insert(row.cui_p);
    else if (row.tip_partener == 2) ++s.nr_cui2;
    else if (row.tip_partener == 3 && !row.cui_p.empty()) c3.insert(row.cui_p);
    else if (row.tip_partener == 4 && !row.cui_p.empty()) c4.insert(row.cui_p);
  }
  s.nr_cui1 = static_cast<std::int64_t>(c1.size());
  s.nr_cui3 = static_cast<std::int64_t>(c3.size());
  s.nr_cui4 = static_cast<std::int64_t>(c4.size());

  // VAT by rate.
  std::map<std::int64_t, std::int64_t> col, ded, ai;
  // Only VAT of L, A and AI rows is reported by rate; that of reverse-charge purchases (C) is not
  // part of the deducted sums.
  for (const auto& row : s.op1) {
    if (!row.tva) continue;
    if (row.tip == "L") add_to(col[row.cota], *row.tva, "tvaCol");
    else if (row.tip == "A") add_to(ded[row.cota], *row.tva, "tvaDed");
    else if (row.tip == "AI") add_to(ai[row.cota], *row.tva, "tvaDedAI");
  }
  for (int i = 0; i < 7; ++i) {
    const int rate = kReportedRates[i];
    // Collected and deducted VAT are filled only when sistem_tva is set, and a zero sum leaves the
    // field unset. The AI figures depend on neither.
    if (sub.sistem_tva) {
      if (auto it = col.find(rate); it != col.end() && it->second != 0) s.tva_col[i] = it->second;
      if (auto it = ded.find(rate); it != ded.end() && it->second != 0) s.tva_ded[i] = it->second;
    }
    if (auto it = ai.find(rate); it != ai.end()) s.tva_ded_ai[i] = it->second;
  }

  s.nr_bf_i1 = sub.nr_bf_i1;
  for (const auto& [cota, c] : cash) {
    // Receipts are base plus VAT, added over all non-zero rates.
    add_to(s.incasari_i1, field_sum(c.baza_i1, c.tva_i1, "incasari_i1"), "incasari_i1");
    add_to(s.incasari_i2, field_sum(c.baza_i2, c.tva_i2, "incasari_i2"), "incasari_i2");
  }
  s.solicit = sub.solicit ? 1 : 0;
  if (sub.solicit && sub.op_efectuate) s.efectuat = 1;

  const bool sales = std::any_of(s.op1.begin(), s.op1.end(),
                                 [](const Op1Row& r) { return r.tip == "L" || r.tip == "V" || r.tip == "LS"; });
  if (sales) {
    s.serie_facturi = {SerieFacturi{"1", 1}, SerieFacturi{"1", 2}};
    // Taken from the data's own counter, not summed from the rows.
    s.nr_facturi = static_cast<std::int64_t>(data.declared_sales_invoice_count);
  }

  // The control total: partner counts plus the bases of rezumat2. With 3 partners, 1000 lei of
  // sales and 500 of purchases it is 1503. Bases at rate 0 are not in it, having no rezumat2 line.
  s.total_plata_a = s.nr_cui1 + s.nr_cui2 + s.nr_cui3 + s.nr_cui4;
  for (const auto& e : s.rezumat2)
    for (std::int64_t v : {e.baza_l, e.baza_a, e.baza_ai}) add_to(s.total_plata_a, v, "totalPlata_A");

  s.an = static_cast<std::int32_t>(static_cast<int>(period_start.year()));
  const int m = static_cast<int>(static_cast<unsigned>(period_start.month()));
  // The declared month is the last one of the period. For a half-year, March gives 6 and August
  // 12; for a quarter, May gives ((5 - 1) / 3 + 1) * 3 = 6. Any other type keeps the starting
  // month.
  if (sub.tip_d394 == "A") s.luna = 12;
  else if (sub.tip_d394 == "S") s.luna = m <= 6 ? 6 : 12;
  else if (sub.tip_d394 == "T") s.luna = ((m - 1) / 3 + 1) * 3;
  else s.luna = m;
  return s;
}

}  // namespace tavorin::decl::d394
