/*
 * Produces the monthly payroll declaration as XML. The request and company data are checked first,
 * then the computed payroll month is turned into one record per insured person, with amounts in
 * whole lei and dates in dotted form, and last the records are written out. The writer works from
 * the declaration alone, without the database, and derives the employer's totals from the already
 * rounded personal figures, so the two levels agree. Missing or invalid data stops the build with
 * a validation error, and a figure that does not fit its field stops the writing.
 */
#include "payroll/d112.h"

#include <cstdio>
#include <map>

#include "companies/companies.h"
#include "declarations/decl_forms.h"
#include "error/app_error.h"
#include "payroll/calendar.h"
#include "payroll/payroll_run.h"
#include "support/code_lists.h"
#include "support/fiscal_code.h"
#include "support/log.h"
#include "support/text.h"
#include "support/xml_writer.h"

namespace tavorin::payroll {

namespace {

using support::XmlAttrs;

constexpr const char* kLogTarget = "payroll::d112";

// A figure of the declaration: refused, with its field's name, when it has
// more digits than the field holds.
std::string n(const char* field, std::int64_t v) { return std::to_string(decl::field_value(v, field)); }

// A stored payroll amount in whole lei; one beyond 64 bits is refused with
// its name instead of reading 0.
std::int64_t whole(const Decimal& d, const char* field = "suma") {
  // Both failures, an overflow while rounding and a value that does not fit 64 bits, leave v empty
  // and meet in one refusal. The dereference after it relies on refuse_field not returning.
  std::optional<std::int64_t> v;
  try {
    v = d.round_dp(0).to_int64();
  } catch (const support::DecimalOverflow&) {
  }
  if (!v) decl::refuse_field(field, d.to_string());
  return *v;
}

// p is a whole percentage. Adding 50 before the division rounds a half upwards for amounts that
// are not negative: 250 at 25 gives 6300 / 100 = 63, for an exact 62.5.
std::int64_t half_up(std::int64_t x, std::int64_t p) { return (x * p + 50) / 100; }

bool ascii_space(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::vector<std::string> words(std::string_view s) {
  std::vector<std::string> out;
  std::string cur;
  for (char ch : s) {
    if (ascii_space(static_cast<unsigned char>(ch))) {
      // Runs of blanks produce no empty words. A moved-from string has no specified content, so it
      // is cleared before the next word is collected.
      if (!cur.empty()) out.push_back(std::move(cur)), cur.clear();
    } else {
      cur += ch;
    }
  }
  if (!cur.empty()) out.push_back(std::move(cur));
  return out;
}

// Drops letters and blanks around a fiscal code, so "RO 123" becomes "123"; a text without digits
// becomes empty.
std::string digits_only(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c >= '0' && c <= '9') out += c;
  return out;
}

// The first `limit` characters (code points) of a UTF-8 text.
std::string first_chars(std::string_view s, std::size_t limit) {
  std::size_t count = 0, i = 0;
  while (i < s.size() && count < limit) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length of the character. A byte that cannot start one counts as a
    // character of length 1, so the loop moves forward on malformed text too.
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    i += len;
    ++count;
  }
  // A character cut short at the end of the text can carry i past the size, hence the limit.
  return std::string(s.substr(0, i < s.size() ? i : s.size()));
}

// Reduces the contract's hours to one of three daily norms: 4 becomes 6, 7 stays 7, 10 becomes 8.
// The actual hours of a part-time contract come from its type, in hours_per_day.
std::uint32_t norm_hours(std::int64_t ore) { return ore < 7 ? 6 : ore == 7 ? 7 : 8; }

// Hours per day of a part-time contract "P4", "P+6"; the daily norm otherwise.
std::uint32_t hours_per_day(std::string_view tip, std::uint32_t norm) {
  if (tip.size() < 2 || tip[0] != 'P') return norm;
  std::string_view rest = tip.substr(1);
  if (!rest.empty() && rest[0] == '+') rest.remove_prefix(1);
  // Just one digit from 1 to 8 is accepted after the "P", so "P9" and "P12" fall back to the norm,
  // as does "N".
  if (rest.size() != 1 || rest[0] < '1' || rest[0] > '8') return norm;
  return static_cast<std::uint32_t>(rest[0] - '0');
}

bool is_code(std::string_view c, std::initializer_list<std::string_view> set) {
  for (auto s : set)
    if (c == s) return true;
  return false;
}

void attr(XmlAttrs& a, std::string_view k, std::string_view v) { a.emplace_back(k, v); }

}  // namespace

// "2026-03-05" becomes "05.03.2026". A text without three parts, or whose first part is not four
// characters long, comes back unchanged; so an empty date stays empty, which add_d112_insured
// relies on to detect a missing hire date.
std::string d112_date(std::string_view stored) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= stored.size(); ++i)
    if (i == stored.size() || stored[i] == '-') {
      parts.push_back(stored.substr(start, i - start));
      start = i + 1;
    }
  if (parts.size() != 3 || parts[0].size() != 4) return std::string(stored);
  return std::string(parts[2]) + "." + std::string(parts[1]) + "." + std::string(parts[0]);
}

std::string d112_daily_base(std::int64_t baza, std::int64_t zile) {
  if (zile == 0) return "0";
  // Works in hundredths, with half the divisor added for rounding: 10000 over 21 days gives
  // 1000010 / 21 = 47619, printed as "476.19".
  const std::int64_t q = (baza * 100 + zile / 2) / zile;
  char b[48];
  const std::int64_t frac = q % 100 < 0 ? -(q % 100) : q % 100;
  // Between -0.99 and -0.01 the whole part is 0 and carries no sign, so the minus is written
  // separately: q = -50 gives "-0.50".
  std::snprintf(b, sizeof b, "%s%lld.%02lld", (q < 0 && q / 100 == 0) ? "-" : "", static_cast<long long>(q / 100),
                static_cast<long long>(frac));
  return b;
}

// Runs over the insured first for the totals, because the employer's element precedes the persons
// in the output and needs their sums, and again at the end for the personal elements.
std::string write_d112_xml(const D112Declaration& d) {
  struct Work {
    std::int64_t cas, cass, cas_base, cass_base;
  };
  // Parallel to d.insured: the last loop reads w[i] for person i, so an entry is pushed for each
  // person without exception. With medical leave the bases are the insured_ ones, otherwise the
  // plain ones.
  std::vector<Work> w;
  std::int64_t tax_total = 0, cas_total = 0, cass_total = 0, cam_base_total = 0, min_cas_total = 0,
               min_cass_total = 0, gross_total = 0, cas_base_sum = 0, indemnity_total = 0;
  bool any_leave = false, any_office = false;
  for (const auto& r : d.insured) {
    w.push_back({r.cas, r.cass, r.leaves.empty() ? r.cas_base : r.insured_cas_base,
                 r.leaves.empty() ? r.cass_base : r.insured_cass_base});
    tax_total += r.income_tax;
    cas_total += r.cas;
    cass_total += r.cass;
    cam_base_total += r.cam_base;
    min_cas_total += r.min_base_cas;
    min_cass_total += r.min_base_cass;
    gross_total += r.gross_income;
    // Takes the plain base for persons with leave as well; their insured base goes only to B4_7.
    cas_base_sum += r.cas_base;
    for (const auto& l : r.leaves) indemnity_total += l.suma_angajator + l.suma_fnuass;
    if (!r.leaves.empty()) any_leave = true;
    if (!text::trim(r.sediu_cif).empty()) any_office = true;
  }
  // The rate is 2.25%, written as 225 / 10000, and rounding happens once on the summed base rather
  // than per person: 12345 gives 2782625 / 10000 = 278.
  const std::int64_t cam_total = (cam_base_total * 225 + 5000) / 10000;
  // The sum of the six obligations listed further down. An obligation added there has to be added
  // here too, or the total no longer matches its lines.
  const std::int64_t payable = cass_total + min_cas_total + cas_total + tax_total + min_cass_total + cam_total;

  auto doc = support::start_xml_document();
  XmlAttrs root;
  attr(root, "xmlns", d.xml_namespace);
  attr(root, "luna_r", n("luna_r", d.month));
  attr(root, "an_r", n("an_r", d.year));
  attr(root, "d_rec", d.is_rectificative ? "1" : "0");
  attr(root, "nume_declar", d.declarant_last_name);
  attr(root, "prenume_declar", d.declarant_first_name);
  attr(root, "functie_declar", d.declarant_function);
  support::write_xml_start(doc, d.root_element, root);

  XmlAttrs ang;
  attr(ang, "cif", d.cif);
  attr(ang, "caen", d.caen);
  attr(ang, "den", d.company_name);
  attr(ang, "casaAng", d.casa_ang);
  // Follows the rounded contribution and not the base: a base of 22 lei rounds to 0 and is marked
  // "0", one of 23 gives 1 and is marked "1".
  attr(ang, "datCAM", cam_total > 0 ? "1" : "0");
  // No reduced CAM rate is claimed.
  attr(ang, "bifa_CAM", "0");
  attr(ang, "totalPlata_A", n("totalPlata_A", payable));
  support::write_xml_start(doc, "angajator", ang);
  // Nothing is deducted or exempted, so the amount due and the amount to pay are the same figure.
  auto oblig = [&](const char* cod, const char* bug, std::int64_t amount) {
    XmlAttrs a;
    attr(a, "A_codOblig", cod);
    attr(a, "A_codBugetar", bug);
    attr(a, "A_datorat", n("A_datorat", amount));
    attr(a, "A_deductibil", "0");
    attr(a, "A_scutit", "0");
    attr(a, "A_plata", n("A_plata", amount));
    support::write_xml_empty(doc, "angajatorA", a);
  };
  oblig("602", "5503XXXXXX", tax_total);
  oblig("412", "5503XXXXXX", cas_total);
  oblig("432", "5503XXXXXX", cass_total);
  oblig("480", "20470300XX", cam_total);
  // The four obligations above are written even at 0; these two appear only when there is
  // something to pay, which leaves the sum in totalPlata_A unchanged.
  if (min_cas_total > 0) oblig("458", "5503XXXXXX", min_cas_total);
  if (min_cass_total > 0) oblig("459", "5503XXXXXX", min_cass_total);
  {
    XmlAttrs a;
    const std::string count = std::to_string(d.insured.size());
    attr(a, "B_cnp", count);
    attr(a, "B_sanatate", count);
    attr(a, "B_pensie", count);
    attr(a, "B_sal", count);
    attr(a, "B_brutSalarii", n("B_brutSalarii", gross_total));
    support::write_xml_empty(doc, "angajatorB", a);
  }
  {
    XmlAttrs a;
    // C1_11 and C1_T1 carry the same sum, and so do C1_12 and C1_T2; a change to one of a pair
    // belongs in the other as well.
    attr(a, "C1_11", n("C1_11", cas_base_sum));
    attr(a, "C1_12", n("C1_12", indemnity_total));
    for (const char* k : {"C1_13", "C1_21", "C1_22", "C1_23", "C1_31", "C1_32", "C1_33"}) attr(a, k, "0");
    attr(a, "C1_T1", n("C1_T1", cas_base_sum));
    attr(a, "C1_T2", n("C1_T2", indemnity_total));
    for (const char* k : {"C1_T", "C1_T3", "C1_5"}) attr(a, k, "0");
    support::write_xml_empty(doc, "angajatorC1", a);
  }
  if (any_leave) {
    // The six slots hold the number of certificates, all days, employer days, fund days, employer
    // amount and fund amount. g holds the same six for code "01" alone, with one row for each of
    // the percentages 55, 65 and 75.
    std::int64_t c[6] = {0, 0, 0, 0, 0, 0};
    std::int64_t g[3][6] = {};
    bool g_any[3] = {false, false, false};
    std::int64_t fnuass_all = 0;
    for (const auto& r : d.insured)
      for (const auto& l : r.leaves) {
        // Added before the code is tested, so a certificate whose code is not in the list below
        // still counts here, and this sum can exceed c[5].
        fnuass_all += l.suma_fnuass;
        const std::int64_t v[6] = {1, l.zile_angajator + l.zile_fnuass, l.zile_angajator, l.zile_fnuass,
                                   l.suma_angajator, l.suma_fnuass};
        if (is_code(l.cod_indemnizatie, {"01", "02", "03", "04", "05", "51", "06", "12", "13", "14", "16"}))
          for (int i = 0; i < 6; ++i) c[i] += v[i];
        if (l.cod_indemnizatie == "01") {
          // Any other percentage gives -1: the certificate stays in the general figures but enters
          // no group.
          const int gi = l.procent == 55 ? 0 : l.procent == 65 ? 1 : l.procent == 75 ? 2 : -1;
          if (gi >= 0) {
            g_any[gi] = true;
            for (int i = 0; i < 6; ++i) g[gi][i] += v[i];
          }
        }
      }
    XmlAttrs a;
    for (int i = 0; i < 6; ++i) {
      const std::string name = "C2_1" + std::to_string(i + 1);
      attr(a, name, n(name.c_str(), c[i]));
    }
    const int base_no[3] = {121, 131, 141};
    for (int gi = 0; gi < 3; ++gi)
      if (g_any[gi])
        for (int i = 0; i < 6; ++i) {
          // The attribute name comes from the group's first number plus the slot: the 65 group
          // runs from C2_131 to C2_136. Groups without a certificate are left out.
          const std::string name = "C2_" + std::to_string(base_no[gi] + i);
          attr(a, name, n(name.c_str(), g[gi][i]));
        }
    attr(a, "C2_T6", n("C2_T6", fnuass_all));
    attr(a, "C2_10", n("C2_10", fnuass_all));
    attr(a, "C2_140", n("C2_140", fnuass_all));
    support::write_xml_empty(doc, "angajatorC2", a);
  }
  {
    XmlAttrs a;
    attr(a, "C4_baza", n("C4_baza", cam_base_total));
    attr(a, "C4_ct", n("C4_ct", cam_total));
    support::write_xml_empty(doc, "angajatorC4", a);
  }
  if (any_office) {
    // Persons with the same trimmed code are merged. The map's fixed order makes the F2_id numbers
    // the same for the same data. The main office's tax plus that of the offices equals tax_total.
    std::map<std::string, std::int64_t> offices;  // byte order of the CIF
    std::int64_t main_office = 0;
    for (const auto& r : d.insured) {
      const std::string cif = text::trim(r.sediu_cif);
      if (cif.empty())
        main_office += r.income_tax;
      else
        offices[cif] += r.income_tax;
    }
    XmlAttrs a;
    attr(a, "F1_suma", n("F1_suma", main_office));
    attr(a, "F1_suma_ded", "0");
    attr(a, "F1_suma_scut", "0");
    attr(a, "F1_deplata", n("F1_deplata", main_office));
    support::write_xml_empty(doc, "angajatorF1", a);
    std::int64_t id = 0;
    for (const auto& [cif, sum] : offices) {
      XmlAttrs f;
      attr(f, "F2_cif", digits_only(cif));
      attr(f, "F2_id", n("F2_id", ++id));
      attr(f, "F2_suma", n("F2_suma", sum));
      attr(f, "F2_suma_ded", "0");
      attr(f, "F2_suma_scut", "0");
      attr(f, "F2_deplata", n("F2_deplata", sum));
      support::write_xml_empty(doc, "angajatorF2", f);
    }
  }
  support::write_xml_end(doc, "angajator");

  for (std::size_t i = 0; i < d.insured.size(); ++i) {
    const auto& r = d.insured[i];
    const Work& wk = w[i];
    const bool leave = !r.leaves.empty();
    XmlAttrs a;
    attr(a, "idAsig", n("idAsig", static_cast<std::int64_t>(i + 1)));
    attr(a, "cnpAsig", r.cnp);
    attr(a, "numeAsig", r.last_name);
    attr(a, "prenAsig", r.first_names);
    if (!r.hire_date.empty()) attr(a, "dataAng", r.hire_date);
    if (!r.end_date.empty()) attr(a, "dataSf", r.end_date);
    attr(a, "casaSn", d.casa_ang);
    attr(a, "asigCI", "1");
    attr(a, "asigSO", "1");
    // Only part-time types state whether an exception applies. Being a pensioner outranks the
    // recorded exception, and the chain stops at the first match; without any reason the person is
    // marked "2" and gets no motivExc.
    if (!r.tip_contract.empty() && r.tip_contract[0] == 'P') {
      const char* motiv = nullptr;
      if (r.pensionar) motiv = "4";
      else if (r.exceptie_cas_min == "elev_student") motiv = "1";
      else if (r.exceptie_cas_min == "ucenic") motiv = "2";
      else if (r.exceptie_cas_min == "dizabilitate") motiv = "3";
      else if (r.exceptie_cas_min == "contracte_multiple") motiv = "5";
      if (motiv) {
        attr(a, "asigExc", "1");
        attr(a, "motivExc", motiv);
      } else {
        attr(a, "asigExc", "2");
      }
    }
    attr(a, "Timp_E3", n("Timp_E3", r.income_tax));
    support::write_xml_start(doc, "asigurat", a);
    // Taken from the contract type, so it can differ from the norm declared beside it: with "P4"
    // and a norm of 6, 20 worked days give 80 hours and 2 unpaid days give 8.
    const auto per_day = static_cast<std::int64_t>(hours_per_day(r.tip_contract, r.daily_norm_hours));
    const std::int64_t hours = per_day * static_cast<std::int64_t>(r.worked_days);
    const std::int64_t suspended = per_day * static_cast<std::int64_t>(r.unpaid_days);
    std::int64_t leave_sum = 0;
    for (const auto& l : r.leaves) leave_sum += l.suma_angajator + l.suma_fnuass;
    // A person without leave fits in one element. With leave the same figures are spread over the
    // B elements, followed by one asiguratD per certificate.
    if (!leave) {
      XmlAttrs s;
      attr(s, "A_1", r.tip_asigurat);
      attr(s, "A_sal1", n("A_sal1", r.base_salary));
      attr(s, "A_sal2", n("A_sal2", r.gross_income));
      attr(s, "A_2", r.pensionar ? "1" : "0");
      attr(s, "A_3", r.tip_contract);
      attr(s, "A_4", n("A_4", r.daily_norm_hours));
      attr(s, "A_5", n("A_5", r.cam_base));
      attr(s, "A_6", n("A_6", hours));
      attr(s, "A_7", n("A_7", suspended));
      attr(s, "A_8", n("A_8", r.worked_days));
      attr(s, "A_9", n("A_9", r.cas_base));
      attr(s, "A_11", n("A_11", r.cass_base));
      attr(s, "A_12", n("A_12", r.cass));
      attr(s, "A_13", n("A_13", r.cas_base));
      attr(s, "A_14", n("A_14", r.cas));
      support::write_xml_empty(doc, "asiguratA", s);
    } else {
      XmlAttrs b1;
      attr(b1, "B1_1", "1");
      attr(b1, "B1_sal1", n("B1_sal1", r.base_salary));
      attr(b1, "B1_sal2", n("B1_sal2", r.gross_income));
      attr(b1, "B1_2", r.pensionar ? "1" : "0");
      attr(b1, "B1_3", r.tip_contract);
      attr(b1, "B1_4", n("B1_4", r.daily_norm_hours));
      attr(b1, "B1_5", n("B1_5", r.cam_base));
      attr(b1, "B1_6", n("B1_6", hours));
      attr(b1, "B1_7", n("B1_7", suspended));
      attr(b1, "B1_10", n("B1_10", r.cas_base));
      attr(b1, "B1_15", n("B1_15", r.worked_days));
      support::write_xml_empty(doc, "asiguratB1", b1);
      // Left out when the whole month went by without a worked day; the other B elements are still
      // written.
      if (r.worked_days != 0) {
        XmlAttrs b2;
        attr(b2, "B2_2", n("B2_2", r.worked_days));
        attr(b2, "B2_5", n("B2_5", r.cas_base));
        attr(b2, "B2_5P", n("B2_5P", r.min_base_difference));
        for (const char* k : {"B2_5S", "B2_5C", "B2_6S", "B2_6C", "B2_7S", "B2_7C"}) attr(b2, k, "0");
        support::write_xml_empty(doc, "asiguratB2", b2);
      }
      std::int64_t days = 0, s_ang = 0, s_fn = 0;
      for (const auto& l : r.leaves) {
        days += l.zile_angajator + l.zile_fnuass;
        s_ang += l.suma_angajator;
        s_fn += l.suma_fnuass;
      }
      XmlAttrs b3;
      // Both attributes take all leave days, whoever pays them, and B3_7 is the sum of B3_12 and
      // B3_13.
      attr(b3, "B3_1", n("B3_1", days));
      attr(b3, "B3_6", n("B3_6", days));
      attr(b3, "B3_7", n("B3_7", s_ang + s_fn));
      attr(b3, "B3_12", n("B3_12", s_ang));
      attr(b3, "B3_13", n("B3_13", s_fn));
      support::write_xml_empty(doc, "asiguratB3", b3);
      // A zero or negative difference is declared as 0. A difference of 1000 gives 250 in B4_8P
      // and 100 in B4_6P, while B4_8D and B4_6D take the top-ups as payroll computed them.
      const std::int64_t dd = r.min_base_difference >= 1 ? r.min_base_difference : 0;
      XmlAttrs b4;
      attr(b4, "B4_1", n("B4_1", r.worked_days));
      attr(b4, "B4_3", n("B4_3", r.cas_base));
      attr(b4, "B4_5", n("B4_5", wk.cass_base));
      attr(b4, "B4_6", n("B4_6", wk.cass));
      attr(b4, "B4_7", n("B4_7", wk.cas_base));
      attr(b4, "B4_8", n("B4_8", wk.cas));
      attr(b4, "B4_7P", n("B4_7P", dd));
      attr(b4, "B4_8P", n("B4_8P", half_up(dd, 25)));
      attr(b4, "B4_5P", n("B4_5P", dd));
      attr(b4, "B4_6P", n("B4_6P", half_up(dd, 10)));
      attr(b4, "B4_7S", "0");
      attr(b4, "B4_7C", "0");
      attr(b4, "B4_8D", n("B4_8D", r.min_base_cas));
      attr(b4, "B4_6D", n("B4_6D", r.min_base_cass));
      attr(b4, "B4_14", n("B4_14", r.cam_base));
      support::write_xml_empty(doc, "asiguratB4", b4);
      for (const auto& l : r.leaves) {
        XmlAttrs dl;
        attr(dl, "D_1", l.serie);
        attr(dl, "D_2", l.numar);
        attr(dl, "D_5", l.data_acordare);
        attr(dl, "D_6", l.data_inceput);
        attr(dl, "D_7", l.data_sfarsit);
        attr(dl, "D_9", l.cod_indemnizatie);
        attr(dl, "D_10", n("D_10", l.loc_prescriere));
        attr(dl, "D_14", n("D_14", l.zile_angajator));
        attr(dl, "D_15", n("D_15", l.zile_fnuass));
        attr(dl, "D_16", n("D_16", l.zile_angajator + l.zile_fnuass));
        attr(dl, "D_17", n("D_17", l.baza_calcul));
        attr(dl, "D_18", n("D_18", l.zile_baza));
        attr(dl, "D_19", d112_daily_base(l.baza_calcul, l.zile_baza));
        attr(dl, "D_20", n("D_20", l.suma_angajator));
        attr(dl, "D_21", n("D_21", l.suma_fnuass));
        attr(dl, "D_23", l.cod_boala);
        if (l.cod_indemnizatie == "01" && l.procent > 0) attr(dl, "D_28", n("D_28", l.procent));
        support::write_xml_empty(doc, "asiguratD", dl);
      }
    }
    const std::int64_t e1 = r.gross_income + (leave ? leave_sum : 0);
    // The child part cannot exceed the deduction actually applied. With 600 applied and 200 for
    // children, m is 200 and e41 is 400; with 150 applied, m is 150 and e41 is 0. For an applied
    // deduction that is not negative the two add up to it.
    const std::int64_t m = std::min(std::max<std::int64_t>(r.deduction_applied, 0),
                                    std::max<std::int64_t>(r.child_deduction, 0));
    const std::int64_t e41 = std::max<std::int64_t>(r.deduction_applied - m, 0);
    XmlAttrs e;
    attr(e, "E1_1", n("E1_1", e1));
    attr(e, "E1_2", n("E1_2", wk.cas + wk.cass));
    attr(e, "E1_3", "0");
    attr(e, "E1_4", n("E1_4", r.deduction_applied));
    attr(e, "E1_41", n("E1_41", e41));
    attr(e, "E1_42", n("E1_42", m));
    attr(e, "E1_421", n("E1_421", m));
    attr(e, "E1_422", "0");
    attr(e, "E1_5", "0");
    attr(e, "E1_6", n("E1_6", r.taxable_base));
    attr(e, "E1_7", n("E1_7", r.income_tax));
    support::write_xml_empty(doc, "asiguratE1", e);
    XmlAttrs e3;
    // Has to agree with the branch taken above: "B" goes with the B elements and the "1" of B1_1,
    // "A" with asiguratA and its A_1.
    attr(e3, "E3_1", leave ? "B" : "A");
    attr(e3, "E3_2", leave ? std::string("1") : r.tip_asigurat);
    attr(e3, "E3_3", "1");
    attr(e3, "E3_4", "P");
    attr(e3, "E3_8", n("E3_8", e1));
    attr(e3, "E3_9", n("E3_9", wk.cas + wk.cass));
    attr(e3, "E3_12", n("E3_12", r.deduction_applied));
    attr(e3, "E3_121", n("E3_121", e41));
    attr(e3, "E3_122", n("E3_122", m));
    attr(e3, "E3_1221", n("E3_1221", m));
    attr(e3, "E3_1222", "0");
    attr(e3, "E3_14", n("E3_14", r.taxable_base));
    attr(e3, "E3_15", n("E3_15", r.income_tax));
    // What remains after contributions and tax: 5000 less 1750 less 325 gives 2925.
    attr(e3, "E3_16", n("E3_16", e1 - (wk.cas + wk.cass) - r.income_tax));
    attr(e3, "E3_19", "0");
    attr(e3, "E3_21", "0");
    attr(e3, "E3_23", n("E3_23", r.extra_taxable_income));
    support::write_xml_empty(doc, "asiguratE3", e3);
    support::write_xml_end(doc, "asigurat");
  }
  support::write_xml_end(doc, d.root_element);
  return support::finish_xml_document(std::move(doc));
}

void check_d112_request(const D112Request& r) {
  const auto& c = r.caen;
  // The length is compared first, so the four characters exist when they are indexed.
  if (c.size() != 4 || !(c[0] >= '0' && c[0] <= '9' && c[1] >= '0' && c[1] <= '9' && c[2] >= '0' && c[2] <= '9' &&
                         c[3] >= '0' && c[3] <= '9'))
    throw AppError::validation("Cod CAEN invalid — introduceți 4 cifre (ex. 6201).");
  month_period(r.year, r.month);
}

void add_d112_insured(D112Declaration& d, const PayrollMonth& pm) {
  for (const auto& e : pm.employees) {
    // One invalid code refuses the whole declaration. Persons handled earlier are already in d at
    // that point, so a caller that catches the error must not use d as complete.
    if (!fiscal::is_valid_cnp(e.cnp))
      throw AppError::validation("CNP invalid pentru angajatul „" + e.full_name + "” (" + text::trim(e.cnp) +
                                 "): trebuie 13 cifre cu cifra de control corectă.");
    D112Insured in;
    in.cnp = text::trim(e.cnp);
    const auto w = words(e.full_name);
    // The first word is taken as the last name and the others as first names, joined by single
    // blanks: "A B C" gives "A" and "B C". A part that is missing is written as "-".
    in.last_name = w.empty() ? "-" : w[0];
    std::string rest;
    for (std::size_t i = 1; i < w.size(); ++i) rest += (i > 1 ? " " : "") + w[i];
    in.first_names = rest.empty() ? "-" : rest;
    in.hire_date = e.employment_date ? d112_date(text::trim(*e.employment_date)) : "";
    if (in.hire_date.empty())
      throw AppError::validation("Data angajării lipsește pentru angajatul „" + e.full_name +
                                 "” — D112 o cere pentru fiecare asigurat; completați-o în fișa angajatului.");
    if (e.contract_end_date) {
      const auto end = parse_ymd(text::trim(*e.contract_end_date));
      // The end date is declared only when it falls in the declared month. A later or earlier end,
      // or a text that does not parse, leaves the field unset and raises no error.
      if (end && end->year == d.year && end->month == d.month) in.end_date = d112_date(text::trim(*e.contract_end_date));
    }
    in.tip_asigurat = e.tip_asigurat;
    in.tip_contract = e.tip_contract;
    in.exceptie_cas_min = e.exceptie_cas_min;
    in.sediu_cif = e.sediu_cif;
    in.pensionar = e.pensionar;
    in.daily_norm_hours = norm_hours(e.ore_norma);
    in.worked_days = e.days_worked;
    in.unpaid_days = e.days.unpaid;
    // Rounding to whole lei happens here, person by person, and the writer adds up these rounded
    // values. The names passed along are the ones a refusal shows.
    in.gross_income = whole(e.decl_gross_income, "gross_income");
    in.cas = whole(e.decl_cas, "cas");
    in.cass = whole(e.decl_cass, "cass");
    in.income_tax = whole(e.decl_income_tax, "income_tax");
    in.cas_base = whole(e.decl_cas_base, "cas_base");
    in.cass_base = whole(e.decl_cass_base, "cass_base");
    in.cam_base = whole(e.decl_cam_base, "cam_base");
    in.insured_cas_base = whole(e.decl_insured_cas_base, "insured_cas_base");
    in.insured_cass_base = whole(e.decl_insured_cass_base, "insured_cass_base");
    in.base_salary = whole(e.gross_salary, "base_salary");
    in.taxable_base = whole(e.decl_taxable_base, "taxable_base");
    in.deduction_applied = whole(e.deduction_applied, "deduction_applied");
    in.child_deduction = whole(e.children_deduction, "child_deduction");
    in.extra_taxable_income = whole(e.extra_income, "extra_taxable_income");
    if (e.has_medical_leave) {
      if (e.minimum_base) {
        in.min_base_difference = whole(e.minimum_base->minimum_base_amount, "min_base_difference");
        in.min_base_cas = whole(e.minimum_base->cas_top_up, "min_base_cas");
        in.min_base_cass = whole(e.minimum_base->cass_top_up, "min_base_cass");
      }
      for (const auto& l : e.medical_leaves) {
        D112MedicalLeave dl;
        dl.serie = l.serie;
        dl.numar = l.numar;
        dl.cod_indemnizatie = l.cod_indemnizatie;
        dl.cod_boala = l.cod_boala;
        // A certificate recorded without its grant date was granted on its
        // first day at the latest; the declaration needs a date there.
        dl.data_acordare = d112_date(text::trim(l.data_acordare).empty() ? l.data_inceput : l.data_acordare);
        dl.data_inceput = d112_date(l.data_inceput);
        dl.data_sfarsit = d112_date(l.data_sfarsit);
        dl.zile_angajator = l.zile_angajator;
        dl.zile_fnuass = l.zile_fnuass;
        dl.zile_baza = l.zile_baza;
        dl.procent = l.procent;
        dl.loc_prescriere = l.loc_prescriere;
        dl.baza_calcul = whole(Decimal::parse_or_zero(l.baza_calcul), "baza_calcul");
        dl.suma_angajator = whole(Decimal::parse_or_zero(l.suma_angajator), "suma_angajator");
        dl.suma_fnuass = whole(Decimal::parse_or_zero(l.suma_fnuass), "suma_fnuass");
        in.leaves.push_back(std::move(dl));
      }
      const auto& x = e.exceptie_cas_min;
      // Only a log entry; the figures stay as they are. The exceptions named here are the same
      // ones the writer turns into motivExc, so a new one has to be added in both places.
      if (e.tip_contract != "N" && !e.pensionar && x != "elev_student" && x != "ucenic" && x != "dizabilitate" &&
          x != "contracte_multiple")
        log::warn(kLogTarget,
                  "D112: salariat part-time cu concediu medical — baza minimă part-time (art. 146 (5^6)) NU se aplică "
                  "pe luna cu concediu; verificați manual",
                  {{"employee", e.employee_id}, {"contract", e.tip_contract}});
    } else if (e.minimum_base) {
      in.min_base_difference = 0;
    }
    d.insured.push_back(std::move(in));
  }
}

D112Declaration build_d112_declaration(db::Connection& conn, const D112Request& r, bool require_posted) {
  // Comes first because the year and month are used right after it for the constants, the date and
  // the choice of schema.
  check_d112_request(r);
  if (!salary_constants(r.year, r.month)) throw AppError::validation(missing_constants_text(r.year, r.month));
  const auto first_day = dates::Date{std::chrono::year{r.year}, std::chrono::month{r.month}, std::chrono::day{1}};
  // The first day of the declared month, not the current date, selects the namespace and the root
  // element, so a declaration for an older month gets the schema of that month.
  const auto schema = decl::schema_version_for(decl::DeclFormKind::D112, first_day);
  const db::Company co = db::load_company(conn, r.company_id);

  D112Declaration d;
  d.xml_namespace = std::string(schema.xml_namespace);
  d.root_element = std::string(schema.root_element);
  const std::string county = codes::stored_county(co.county, "RO");
  if (county.empty() || !codes::is_ro_county("RO-" + county))
    throw AppError::validation("Județul companiei nu are un cod recunoscut — corectați-l în datele companiei.");
  // Bucharest is written with a leading underscore; other counties keep their plain code.
  d.casa_ang = county == "B" ? "_B" : county;
  const std::string rep_last = text::trim(co.legal_rep_last_name.value_or(""));
  const std::string rep_first = text::trim(co.legal_rep_first_name.value_or(""));
  const std::string rep_function = text::trim(co.legal_rep_function.value_or(""));
  // The test follows the trimming, so a field holding only blanks counts as missing.
  if (rep_last.empty() || rep_first.empty() || rep_function.empty())
    throw AppError::validation(
        "Completați reprezentantul legal al companiei (nume, prenume, funcție) în datele companiei.");
  // Cut by characters and not by bytes, so a letter with a diacritic is not split in the middle.
  d.declarant_last_name = first_chars(rep_last, 75);
  d.declarant_first_name = first_chars(rep_first, 75);
  d.declarant_function = first_chars(rep_function, 75);
  d.cif = digits_only(co.cui);
  d.caen = r.caen;
  d.company_name = first_chars(co.legal_name, 200);
  d.month = r.month;
  d.year = r.year;
  d.is_rectificative = r.is_rectificative;

  const PayrollMonth pm = compute_payroll_month(conn, r.company_id, r.year, r.month);
  add_d112_insured(d, pm);
  if (d.insured.empty())
    throw AppError::validation("Nu există angajați activi pentru luna selectată — D112 nu poate fi generat gol.");
  // Applied to the same computed month that the declaration was filled from, once its data has
  // passed the checks above. With require_posted false the declaration is built without this
  // condition.
  if (require_posted) ensure_payroll_posted(conn, r.company_id, pm);
  // From July 2026 on this only logs a warning; the declaration is still returned.
  if (r.year > 2026 || (r.year == 2026 && r.month > 6))
    log::warn(kLogTarget,
              "D112 >= 07/2026: model nou (Ordin 605/95/928/2.314/2026) — structura :v7 emisa e conforma structural; "
              "re-validati cu artefactele oficiale ANAF inainte de depunere (25.08.2026)",
              {{"year", std::to_string(r.year)}, {"month", std::to_string(r.month)}});
  return d;
}

std::string build_d112(db::Connection& conn, const D112Request& r, bool require_posted) {
  // The XML is written in full before it is indented, so a refused figure leaves by exception and
  // no partial text is returned.
  return support::indent_xml(write_d112_xml(build_d112_declaration(conn, r, require_posted)));
}

}  // namespace tavorin::payroll
