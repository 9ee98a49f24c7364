// The D300 commands (figures, preview, official and informative export), the
// pre-filing checks, the Intrastat position and the declaration tables
// workbook.
#include <ctime>

#include "capital_goods/capital_good_reads.h"
#include "commands/families.h"
#include "declarations/d300.h"
#include "declarations/decl_xlsx.h"
#include "declarations/export_road.h"
#include "declarations/preflight.h"
#include "platform/known_folders.h"
#include "state/app.h"
#include "support/clock.h"
#include "support/dest_path.h"
#include "support/pending_file.h"
#include "support/text.h"
#include "support/xml_writer.h"
#include "support/dates.h"

namespace tavorin::cmd {

namespace {

using support::Decimal;

// A filed period answers the figures it was filed with, and says when.
Json compute_d300(Ctx&, AppState& state, std::string company_id, std::string period_from, std::string period_to) {
  // One read transaction covers the figures, the filed result and the carried balance, so a filing
  // saved meanwhile cannot show in one of them and be absent from another.
  return db::with_read_transaction(*state.pool, [&](db::Connection& c) {
    std::optional<std::int64_t> filed_at;
    Json j = decl::d300_data_json(decl::d300_figures(c, company_id, period_from, period_to, &filed_at));
    // The key is set only when the figures come from a filing; a reply without "filedAt" holds
    // figures read from the books.
    if (filed_at) {
      j["filedAt"] = *filed_at;
      // What the filed return declared to pay or left to recover (rows 41
      // and 42), which the figures alone do not give: the accountant's own
      // rows and the balance carried in from the return before.
      if (auto r = decl::d300_filed_result(c, company_id, period_from, period_to))
        j["filedResult"] = Json{{"payable", r->payable}, {"recoverable", r->recoverable}};
    }
    // What the last return filed here carried forward (row 38); absent when
    // none was, and the accountant enters it.
    if (auto carried = decl::d300_carried_negative_vat(c, company_id, period_from)) j["carriedNegativeVat"] = *carried;
    return j;
  });
}

// "2026-03" of "2026-03-01"; a text of seven bytes or less whole, and one cut
// inside a character whole as well.
std::string first_month(std::string_view date) {
  // A full date is cut before its eighth byte. If that byte has the form 10xxxxxx it continues a
  // UTF-8 character, and cutting there would leave invalid text, so the whole text is returned.
  // For "2026-03-01" the byte is "-", which gives "2026-03".
  if (date.size() <= 7) return std::string(date);
  if ((static_cast<unsigned char>(date[7]) & 0xC0) == 0x80) return std::string(date);
  return std::string(date.substr(0, 7));
}

dates::Date parsed_start(std::string_view period_from) {
  // The optional is tested before it is read, so a start that cannot be parsed ends as a
  // Validation error quoting the text received.
  const auto d = dates::parse_date(period_from);
  if (!d) throw AppError::validation("period_from '" + std::string(period_from) + "' nu este în formatul YYYY-MM-DD.");
  return *d;
}

// The declared period of a return of type `tip`: its start as a date and the
// months it covers, refused before anything is read when it is not a period
// the form has.
struct DeclaredD300 {
  dates::Date start;
  // The export hands these to the filing as the months to lock.
  std::vector<std::string> months;
};
DeclaredD300 declared_d300(std::string_view period_from, std::string_view period_to, std::string_view tip) {
  // The start is parsed first, so a malformed one gets its own message before the period as a
  // whole is checked against `tip`.
  const dates::Date start = parsed_start(period_from);
  auto months = decl::check_declared_period("D300", period_from, period_to, tip);
  return {start, std::move(months)};
}

// The return from the books as `c` sees them: its figures, its rows and its
// official XML. The negative VAT carried forward is the last filed return's
// whenever one was filed here; the entered figure only stands without one.
struct BuiltD300 {
  // The figures and rows stay beside the XML because the text kept with a filing is made from
  // them, while a preview needs the XML alone.
  decl::D300Data data;
  decl::D300Rows rows;
  std::string xml;
};
// `sub` is taken by value: the carried balance is written into this copy, and the caller's
// submission stays as entered for a later build.
BuiltD300 build_d300_return(db::Connection& c, const std::string& company_id, const std::string& period_from,
                            const std::string& period_to, decl::D300Submission sub) {
  // This needs no connection, so a period that does not fit the return type is refused before the
  // company or the books are read.
  const dates::Date start = declared_d300(period_from, period_to, sub.tip_decont).start;
  const auto version = decl::schema_version_for(decl::DeclFormKind::D300, start);
  const db::Company company = db::load_company(c, company_id);
  // The adjustments are summed between two months, not two dates: a quarter from 2026-01-01 to
  // 2026-03-31 asks for "2026-01" to "2026-03".
  const std::int64_t adjustments =
      capital_goods::sum_capital_good_adjustments(c, company_id, first_month(period_from), first_month(period_to));
  // For a period already filed these are the figures kept with the filing, yet the rows below are
  // computed anew from them with the current submission and adjustments.
  BuiltD300 b{decl::d300_figures(c, company_id, period_from, period_to), {}, {}};
  // A carried value of 0 counts as present: when the last filed return asked for a refund, 0
  // replaces whatever was entered in r38. This must come before the rows are computed, since they
  // read `sub`.
  if (auto carried = decl::d300_carried_negative_vat(c, company_id, period_from)) sub.r38 = *carried;
  b.rows = decl::compute_d300_rows(b.data, sub, company, start, adjustments);
  b.xml = decl::write_d300_xml(b.rows, version);
  return b;
}

std::string build_d300(db::Connection& c, const std::string& company_id, const std::string& period_from,
                       const std::string& period_to, const decl::D300Submission& sub) {
  return build_d300_return(c, company_id, period_from, period_to, sub).xml;
}

Json preview_d300_xml(Ctx&, AppState& state, std::string company_id, std::string period_from, std::string period_to,
                      decl::D300Submission submission) {
  // The preview runs the same build as the official export, so both refuse the same periods and
  // submissions; here the XML is only returned.
  return db::with_read_transaction(
      *state.pool, [&](db::Connection& c) { return Json(build_d300(c, company_id, period_from, period_to, submission)); });
}

Json export_d300_official(Ctx& cx, AppState& state, std::string company_id, std::string period_from,
                          std::string period_to, decl::D300Submission submission, std::string dest_path,
                          bool skip_duk_override, std::optional<bool> confirm_open_period) {
  // Loaded before the path check because that check needs its data directory.
  const auto duk = decl::load_duk_setup(*state.pool, cx.app.app_data_dir());
  // The destination first: a refused path reads nothing.
  support::validate_dest_path(dest_path, duk.data_dir);
  const DeclaredD300 declared = declared_d300(period_from, period_to, submission.tip_decont);
  // The result is dropped, as build_d300_return looks the version up again; calling it here lets a
  // failed lookup stop the export before its read transaction opens.
  decl::schema_version_for(decl::DeclFormKind::D300, declared.start);

  decl::OfficialExport ex;
  ex.destination = dest_path;
  ex.form = decl::DeclFormKind::D300;
  ex.skip_duk_override = skip_duk_override;
  ex.filing.company_id = company_id;
  ex.filing.kind = "D300";
  // A return of several months is filed under its first month, and `lock_months` carries the full
  // span: the first quarter of 2026 has the period "2026-01" and three months to lock.
  ex.filing.period = first_month(period_from);
  ex.filing.lock_months = declared.months;
  ex.period_last_day = text::trim(period_to);
  // A missing confirmation counts as not given.
  ex.confirm_open_period = confirm_open_period.value_or(false);
  // The return's own checks run in a read transaction that ends before the export starts. The
  // company is loaded only so that a failure to load it stops the export ahead of them; its data
  // is not used.
  ex.own_issues = db::with_read_transaction(*state.pool, [&](db::Connection& c) {
    db::load_company(c, company_id);
    std::vector<decl::PreflightIssue> own;
    if (auto w = decl::check_received_vat_breakdown(c, company_id, period_from, period_to)) own.push_back(*w);
    if (auto w = decl::check_storno_draft_credit_notes(c, company_id, period_from, period_to)) own.push_back(*w);
    for (auto& w : decl::check_received_held_back(c, company_id, period_from, period_to)) own.push_back(std::move(w));
    return own;
  });
  // Both callbacks capture this function's parameters by reference, so `ex` must not outlive the
  // call. They work on the connection they are given, not on the one used for the checks above.
  ex.build = [&](db::Connection& c) { return build_d300(c, company_id, period_from, period_to, submission); };
  ex.figures = [&](db::Connection& c) -> std::optional<std::string> {
    // The whole return is built again for its rows, because the kept text includes rows 41 and 42,
    // from which a later return takes its carried balance.
    const BuiltD300 b = build_d300_return(c, company_id, period_from, period_to, submission);
    return decl::d300_filed_text(b.data, b.rows);
  };
  return decl::serialize_decl_export_result(decl::export_official_declaration(*state.pool, duk, ex));
}

std::string informative_d300_xml(const decl::D300Data& d) {
  auto esc = [](std::string_view s) { return support::escape_xml_text(s); };
  std::string x;
  x.reserve(8192);
  x += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  x += "<!-- D300 Decont TVA — Extras vânzări + achiziții generat de Tavorin -->\n";
  x += "<!-- Schema oficială ANAF D300 necesită depunere prin e-Formulare.      -->\n";
  x += "<D300>\n  <Header>\n    <TipDeclaratie>D300</TipDeclaratie>\n";
  x += "    <CUI>" + esc(d.company_cui) + "</CUI>\n";
  x += "    <PerioadaDeLa>" + esc(d.period_from) + "</PerioadaDeLa>\n";
  x += "    <PerioadaPanaLa>" + esc(d.period_to) + "</PerioadaPanaLa>\n";
  x += "    <GeneratLa>" + esc(dates::utc_text(now_unix(), "%Y-%m-%dT%H:%M:%SZ")) + "</GeneratLa>\n";
  x += "    <NrFacturiValidate>" + std::to_string(d.invoice_count) + "</NrFacturiValidate>\n  </Header>\n";
  x += "  <VanzariTVAColectat>\n    <!-- Grupuri TVA sortate descrescător după cotă -->\n";
  // Pointers are sorted instead of the groups, since `d` is const and copying the texts is
  // needless.
  std::vector<const decl::D300VatGroup*> sales;
  for (const auto& g : d.groups) sales.push_back(&g);
  // Rates are compared as decimals, because as text "9" would come before "21" in descending
  // order. An unreadable rate counts as zero, and the stable sort keeps groups of equal rate in
  // their given order.
  std::stable_sort(sales.begin(), sales.end(), [](const auto* a, const auto* b) {
    return support::parse_decimal_or_zero(a->vat_rate) > support::parse_decimal_or_zero(b->vat_rate);
  });
  for (const auto* g : sales)
    x += "    <Grupa>\n      <CotaTVA>" + esc(g->vat_rate) + "</CotaTVA>\n      <CategorieTVA>" +
         esc(g->vat_category) + "</CategorieTVA>\n      <BazaImpozabila>" + esc(g->base) +
         "</BazaImpozabila>\n      <TVAColectat>" + esc(g->vat) + "</TVAColectat>\n    </Grupa>\n";
  x += "    <TotalBazaImpozabila>" + esc(d.total_base) + "</TotalBazaImpozabila>\n";
  // Compared as a number, so "0" and "0.00" both leave the note out. The note explains why the
  // total below can exceed the sum of the groups: 1000 on sales and 210 self-assessed give 1210.
  if (support::parse_decimal_or_zero(d.self_assessed_vat) != Decimal())
    x += "    <!-- Include TVA autolichidată la achizițiile cu taxare inversă: " + esc(d.self_assessed_vat) + " -->\n";
  x += "    <TotalTVAColectat>" + esc(d.total_vat) + "</TotalTVAColectat>\n  </VanzariTVAColectat>\n";
  x += "  <AchizitiiTVADeductibil>\n    <!-- TVA deductibilă din received_invoice_vat_lines (Wave B) -->\n";
  if (d.purchase_unparsed_count > 0)
    x += "    <!-- ATENȚIE: " + std::to_string(d.purchase_unparsed_count) +
         " facturi primite nu au defalcare TVA (net_amount IS NULL) — cifrele de mai jos sunt parțiale. -->\n";
  // Purchase groups keep the order of the figures; only the sales are sorted here.
  for (const auto& g : d.purchase_groups)
    x += "    <Grupa>\n      <CotaTVA>" + esc(g.vat_rate) + "</CotaTVA>\n      <CategorieTVA>" +
         esc(g.vat_category) + "</CategorieTVA>\n      <BazaImpozabila>" + esc(g.base) +
         "</BazaImpozabila>\n      <TVADeductibil>" + esc(g.vat) + "</TVADeductibil>\n    </Grupa>\n";
  x += "    <TotalBazaImpozabila>" + esc(d.total_deductible_base) + "</TotalBazaImpozabila>\n";
  x += "    <TotalTVADeductibil>" + esc(d.total_deductible_vat) + "</TotalTVADeductibil>\n  </AchizitiiTVADeductibil>\n";
  x += "  <!-- TVADePlata = TVA colectată − TVA deductibilă; negativ înseamnă de recuperat -->\n";
  // Written as received, not recomputed: a caller that changes one of the totals must update
  // `net_vat` too.
  x += "  <TVADePlata>" + esc(d.net_vat) + "</TVADePlata>\n</D300>\n";
  return x;
}

Json export_d300(Ctx& cx, AppState& state, std::string company_id, std::string period_from, std::string period_to,
                 std::string dest_path, std::optional<std::string> manual_deductible_vat) {
  // The destination is checked before the books are read, so a refused path costs no query.
  const auto dest = support::validate_dest_path(dest_path, cx.app.app_data_dir());
  decl::D300Data d = db::with_read_transaction(
      *state.pool, [&](db::Connection& c) { return decl::d300_figures(c, company_id, period_from, period_to); });
  if (manual_deductible_vat) {
    // Only a plain number replaces the figure; anything else is ignored.
    if (auto m = Decimal::parse(text::trim(*manual_deductible_vat))) {
      // `total_vat` already includes the self-assessed VAT, so nothing is added to it. With 1000
      // collected and 250.50 entered, the net becomes 749.50. Only the deductible total and the
      // net change; the purchase groups and their base stay as loaded.
      const auto collected = Decimal::parse(d.total_vat).value_or(Decimal());
      d.total_deductible_vat = m->round_dp(2).to_string();
      d.net_vat = (collected - *m).round_dp(2).to_string();
    }
  }
  const std::string xml = informative_d300_xml(d);
  try {
    // Checked again just before writing, because the disk may have changed while the figures were
    // read.
    support::validate_dest_path(dest_path, cx.app.app_data_dir());
    support::PendingFile file(dest);
    file.write(xml);
    file.commit();
  } catch (const std::system_error& e) {
    // File system failures become an application error with the system's text; other exceptions
    // pass through unchanged.
    throw AppError::other(e.what());
  }
  return dest.string();
}

Json preflight_declaration(Ctx&, AppState& state, std::string company_id, std::string kind, std::string period_from,
                           std::string period_to) {
  // Called without a return type, unlike the D300 export, because this command receives none.
  decl::check_declared_period(kind, period_from, period_to);
  return db::with_read_transaction(*state.pool, [&](db::Connection& c) {
    return decl::serialize_preflight_issues(decl::preflight_declaration(c, company_id, kind, period_from, period_to));
  });
}

Json intrastat_status(Ctx&, AppState& state, std::string company_id, std::string as_of) {
  return db::with_read_transaction(*state.pool, [&](db::Connection& c) { return decl::intrastat_status(c, company_id, as_of); });
}

Json export_declaration_xlsx(Ctx& cx, AppState&, std::vector<decl::DeclTable> tables, std::string dest_path) {
  const auto dest = support::validate_dest_path(dest_path, cx.app.app_data_dir());
  // An empty list is refused before the workbook is started, so no file is made for it.
  if (tables.empty()) throw AppError::validation("Nimic de exportat în tabel.");
  decl::declaration_tables_workbook(tables, dest, platform::private_temp_dir(cx.app.app_data_dir(), cx.app.log_dir()));
  return dest_path;
}

// Each key list follows its handler's parameters after the context, in the same order and starting
// with "state"; a parameter added to a handler needs its key at the same position.
void register_d300_commands(CommandTable& t) {
  t.add("compute_d300", Mode::Async, compute_d300, {"state", "companyId", "periodFrom", "periodTo"});
  t.add("preview_d300_xml", Mode::Async, preview_d300_xml, {"state", "companyId", "periodFrom", "periodTo", "submission"});
  t.add("export_d300_official", Mode::Async, export_d300_official,
        {"state", "companyId", "periodFrom", "periodTo", "submission", "destPath", "skipDukOverride",
         "confirmOpenPeriod"});
  t.add("export_d300", Mode::Async, export_d300,
        {"state", "companyId", "periodFrom", "periodTo", "destPath", "manualDeductibleVat"});
  t.add("preflight_declaration", Mode::Async, preflight_declaration,
        {"state", "companyId", "kind", "periodFrom", "periodTo"});
  t.add("intrastat_status", Mode::Async, intrastat_status, {"state", "companyId", "asOf"});
  t.add("export_declaration_xlsx", Mode::Async, export_declaration_xlsx, {"state", "tables", "destPath"});
}

// Constructed during static initialisation, which hands over the registration function; no other
// code here refers to it by name.
const FamilyRegistrar kFamily("declarations_d300", register_d300_commands);

}  // namespace

}  // namespace tavorin::cmd
