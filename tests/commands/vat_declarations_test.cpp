// The intra-EU statements and the e-TVA statement beyond what the case file
// says: the XML writers against their golden files and their edge cases, the
// partner codes and evidence numbers as tables, the bounded ZIP reader, and
// the e-TVA download against the local fake ANAF with its scripted failures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "anaf/token_keychain.h"
#include "declarations/vat/d301.h"
#include "declarations/vat/d390.h"
#include "declarations/vat/etva.h"
#include "fakes/anaf_fake.h"
#include "platform/credentials.h"
#include "support/app_fixture.h"
#include "support/books/books.h"
#include "support/spv_zip.h"
#include "support/test_paths.h"
#include "support/zip_reader.h"

using namespace tavorin;
using tavorin::fixture::slurp;
using fixture::exec;
using fixture::TestApp;
using Reply = fakes::FakeAnaf::Reply;
using Endpoint = fakes::FakeAnaf::Endpoint;
namespace fs = std::filesystem;

namespace {


// Built from the source directory, so the result doesn't depend on where the tests are started.
fs::path golden(const char* name) { return fs::path(TAVORIN_SOURCE_DIR) / "tests" / "fixtures" / "declarations" / name; }

// With TAVORIN_UPDATE_GOLDEN set, even to an empty value, the file is rewritten first and the
// comparison then reads the new text back. The stream is a temporary, closed at the end of its
// statement, so slurp sees the whole file. Binary mode keeps line ends as they are.
void expect_golden(const std::string& text, const char* name) {
  if (std::getenv("TAVORIN_UPDATE_GOLDEN")) std::ofstream(golden(name), std::ios::binary) << text;
  EXPECT_EQ(text, slurp(golden(name))) << name;
}

// Finds the first element that has the attribute, so denO gives the first operation's partner. The
// leading space in the key stops a name from matching the tail of a longer one. The value comes
// back still escaped, and "(absent)" tells a missing attribute from an empty one.
std::string attr(const std::string& xml, const std::string& name) {
  const std::string key = " " + name + "=\"";
  const auto at = xml.find(key);
  if (at == std::string::npos) return "(absent)";
  const auto start = at + key.size();
  return xml.substr(start, xml.find('"', start) - start);
}

// Catches AppError alone; any other exception escapes and fails the test. When nothing is thrown,
// the fixed text makes the comparison fail readably.
std::string error_text(const std::function<void()>& f) {
  try {
    f();
  } catch (const AppError& e) {
    return e.text();
  }
  return "(no error)";
}

// A fresh copy for each call, so a test may change it freely. The fiscal code has blanks and a
// lower-case prefix that must come out as 12345678, and the name has characters that XML must
// escape. Phone and e-mail stay unset, which the absent-attribute checks need.
db::Company company() {
  db::Company c;
  c.id = "c-1";
  c.cui = " ro 12345678 ";
  c.legal_name = "Alfa & Fiii \"Nord\" SRL";
  c.address = "Str. Lungă 1";
  c.city = "Cluj-Napoca";
  c.county = "Cluj";
  c.bank_name = "Banca Transilvania";
  c.iban = "RO49AAAA1B31007593840000";
  c.vat_payer = false;
  c.legal_rep_last_name = "Popescu";
  c.legal_rep_first_name = "Ana";
  c.legal_rep_function = "Administrator";
  return c;
}

// For literals known to parse: the optional is dereferenced directly.
support::Decimal dec(const char* s) { return *support::Decimal::parse(s); }

}  // namespace

// Blanks, dots and hyphens are dropped and letters raised before the first two characters are
// taken as the country. Greece is accepted as EL and refused as GR; RO, GB and XI are refused, as
// is a prefix with nothing after it or one starting with a digit.
TEST(D390Partner, CodesByCountryAndCodeProper) {
  struct Case {
    const char* code;
    const char* tara;  // "" when refused
    const char* cod;
  } cases[] = {
      {"de 123 456 789", "DE", "123456789"}, {"DE-123.456.789", "DE", "123456789"}, {"DE123456789", "DE", "123456789"},
      {"ATU12345678", "AT", "U12345678"},     {"el 094259216", "EL", "094259216"},  {"GR094259216", "", ""},
      {"EL", "", ""},                         {"FR   ", "", ""},                    {"RO18547290", "", ""},
      {"GB123456789", "", ""},                {"XI123456789", "", ""},              {"1E123", "", ""},
      {"  ie6388047v ", "IE", "6388047V"},    {"", "", ""},
  };
  for (const auto& c : cases) {
    const auto k = decl::d390_partner_key(c.code);
    // An empty expected country marks a code that must give no key at all.
    if (*c.tara == 0) {
      EXPECT_FALSE(k) << c.code;
    } else {
      // ASSERT rather than EXPECT, since the next checks dereference the key.
      ASSERT_TRUE(k) << c.code;
      EXPECT_EQ(k->first, c.tara) << c.code;
      EXPECT_EQ(k->second, c.cod) << c.code;
    }
  }
}

TEST(D390Xml, GoldenFileAndDeclarant) {
  decl::D390Data d;
  d.luna = 3;
  d.an = 2025;
  // Three operations of three types, with bases in whole lei. The last name holds a control
  // character that XML 1.0 forbids, and the writer must drop it. The space after \x01 also ends
  // the hex escape; a hex digit there would be read as part of it.
  d.operations = {{"A", "AT", "U12345678", "Lieferant AG", 1200},
                  {"L", "DE", "123456789", "Kunde & Söhne \"GmbH\"", 5000},
                  {"P", "FR", "12345678901", std::string("Client\x01 FR"), 4976}};
  const std::string xml = decl::write_d390_xml(d, {}, company());
  expect_golden(xml, "d390_2025_03.xml");
  EXPECT_EQ(attr(xml, "totalPlata_A"), "11179");  // 3 + 1200 + 5000 + 4976
  EXPECT_EQ(attr(xml, "cui"), "12345678");
  EXPECT_EQ(attr(xml, "denO"), "Lieferant AG");
  EXPECT_NE(xml.find("denO=\"Kunde &amp; Söhne &quot;GmbH&quot;\""), std::string::npos);
  EXPECT_NE(xml.find("denO=\"Client FR\""), std::string::npos);
  EXPECT_EQ(attr(xml, "telefon"), "(absent)");
  // This file ends without a newline, whereas the D301 file further down must end with one.
  EXPECT_NE(xml.back(), '\n');

  // The submission's non-blank names first, cut to the form's lengths; the
  // company's phone and e-mail only when it has them.
  auto co = company();
  co.phone = "0264 123 456 789 000";
  co.email = "";
  // A prefix without digits, so the attribute is still written but empty.
  co.cui = "RO";
  decl::D390Submission sub;
  sub.d_rec = true;
  // One blank and 89 letters make 90 characters. The expected value is the blank and 74 letters:
  // the name is cut to 75 and not trimmed first.
  sub.nume_declar = " " + std::string(89, 'N');
  // Blanks alone count as not given, so the company's own function is used.
  sub.functie_declar = "  ";
  const std::string x = decl::write_d390_xml(d, sub, co);
  EXPECT_EQ(attr(x, "d_rec"), "1");
  EXPECT_EQ(attr(x, "nume_declar"), " " + std::string(74, 'N'));
  EXPECT_EQ(attr(x, "prenume_declar"), "Ana");
  EXPECT_EQ(attr(x, "functie_declar"), "Administrator");
  // Cut to 15 characters, inner blanks included.
  EXPECT_EQ(attr(x, "telefon"), "0264 123 456 78");
  // An e-mail that is set but empty still gives an empty attribute; an unset one would leave it
  // out.
  EXPECT_EQ(attr(x, "mail"), "");
  EXPECT_EQ(attr(x, "cui"), "");

  // Without a representative and without the dialog's names, nobody signs.
  co.legal_rep_first_name.reset();
  EXPECT_EQ(error_text([&] { decl::write_d390_xml(d, {}, co); }),
            "Completați reprezentantul legal al companiei (nume, prenume, funcție) în datele companiei.");
  // All three rows share one type and one country, yet the total is 3 + 300 = 303. The count in it
  // is therefore not the number of distinct types, which the first case, with one row of each
  // type, could not show.
  d.operations = {{"L", "DE", "1", "", 100}, {"L", "DE", "2", "", 100}, {"L", "DE", "3", "", 100}};
  EXPECT_EQ(attr(decl::write_d390_xml(d, {}, company()), "totalPlata_A"), "303");
}

TEST(D301Xml, GoldenFileSumsAndEvidenceNumbers) {
  // Month 3 of 2025 gives 0325 and then 250425, a date in the following month. December has to
  // roll into the next year: 1225 is followed by 250126. In both expected values the last two
  // digits equal the sum of the digits before them, 34 and 33.
  EXPECT_EQ(decl::d301_nr_evid(3, 2025, false), "10301010325250425000034");
  EXPECT_EQ(decl::d301_nr_evid(12, 2025, true), "10301011225250126100033");
  EXPECT_EQ(decl::d301_cif("RO 123456"), "123456");

  auto co = company();
  co.phone = "0264123456";
  const auto h = decl::build_d301_header(co, decl::d301_cif(co.cui), 3, 2025, 0);
  // Each row holds the operation type, document number and date, the foreign amount, its currency
  // and rate, then base and VAT in lei. The second row carries a 25-digit number and a four-letter
  // currency, which must be cut to 20 and 3 characters.
  std::vector<decl::D301Sectiune> rows = {
      {1, "A-100", "07.03.2025", dec("1000.005"), " eur ", dec("4.97125"), dec("4971.25"), dec("0")},
      {4, std::string(25, '9'), "10.03.2025", dec("119"), "usdx", dec("4.5"), dec("450.50"), dec("94.605")},
      {5, "R&1", "20.03.2025", dec("1210"), "RON", dec("1"), dec("1000"), dec("210")},
  };
  const std::string xml = decl::write_d301_xml(h, rows);
  expect_golden(xml, "d301_2025_03.xml");
  EXPECT_EQ(attr(xml, "baza1"), "4971.25");
  // 94.605 rounds up at the half to two decimals.
  EXPECT_EQ(attr(xml, "tva4"), "94.61");
  EXPECT_EQ(attr(xml, "baza5"), "1000.00");
  // The total from the exact rows: 4971.25 + 450.50 + 94.605 + 1000 + 210 = 6726.355.
  EXPECT_EQ(attr(xml, "totalPlata_A"), "6726");
  EXPECT_EQ(attr(xml, "telefon"), "0264123456");
  EXPECT_EQ(attr(xml, "email"), "(absent)");
  EXPECT_EQ(attr(xml, "pers_inreg"), "1");
  EXPECT_NE(xml.find("nr_doc=\"99999999999999999999\""), std::string::npos);
  EXPECT_NE(xml.find("tip_valuta=\"USD\""), std::string::npos);
  EXPECT_NE(xml.find("nr_doc=\"R&amp;1\""), std::string::npos);
  EXPECT_EQ(xml.back(), '\n');

  // A company without its representative is refused once the bank checks pass.
  co.legal_rep_last_name.reset();
  // The header is built again because h was made while the representative was still complete. Both
  // calls sit inside the lambda, so the check doesn't fix which of them refuses.
  EXPECT_EQ(error_text([&] { decl::write_d301_xml(decl::build_d301_header(co, "1", 3, 2025, 0), rows); }),
            "Completați reprezentantul legal al companiei (nume, prenume, funcție) în datele companiei.");
  // A copy of a header that has just been written without error, with one field changed, so the
  // refusal can come only from that field.
  auto r5b = h;
  r5b.temei = 1;
  EXPECT_EQ(error_text([&] { decl::write_d301_xml(r5b, rows); }),
            "D301 R5b: pentru declarație inițială (d_rec=0), temei trebuie să fie 2 (nu 1). Rectificați valoarea "
            "atributului `temei` la 2.");
}

// The rows the books propose: converted by the posting rule (a group once,
// split back), a rate-less foreign document refused with its reference.
TEST(D301Rows, PostingRuleAndMissingRates) {
  // Builds a line with fixed date, kind and VAT rate. Lines with the same doc belong to one
  // document. The reference gets an R- prefix that the number lacks, so the error text shows which
  // of the two it quotes.
  auto line = [](const char* doc, const char* cat, const char* base, const char* vat, const char* cur,
                 std::optional<double> rate) {
    invoicing::ReverseChargeLine l;
    l.document_id = doc;
    l.ref = std::string("R-") + doc;
    l.number = doc;
    l.issue_date = "2025-03-07";
    l.vat_category = cat;
    l.intra_eu_kind = "goods";
    l.vat_rate = dec("21");
    l.base = dec(base);
    l.vat = dec(vat);
    l.currency = cur;
    l.exchange_rate = rate;
    return l;
  };
  // Two lines of one group: 0.50 EUR each at 4.97 is 4.97 lei together, split 2.49 + 2.48
  // (each on its own, 2.485 rounded twice, would give 4.98).
  const auto rows = decl::d301_rows_from_lines(
      {line("1", "AE", "0.50", "0", "EUR", 4.97), line("1", "AE", "0.50", "0", "EUR", 4.97),
       line("2", "K", "10", "2.10", "RON", std::nullopt), line("3", "S", "10", "2.10", "RON", std::nullopt)});
  // Four lines in, three rows out: the line of category S is no reverse charge and is left out.
  ASSERT_EQ(rows.size(), 3u);
  // Compares the sum, so the test holds whichever of the two rows takes the larger part.
  EXPECT_EQ(rows[0].baza + rows[1].baza, dec("4.97"));
  EXPECT_EQ(rows[0].tip_operatie, 5);
  EXPECT_EQ(rows[2].tip_operatie, 1);
  // The rate starts as a double and must come back as the short decimal, without binary digits
  // trailing.
  EXPECT_EQ(rows[0].curs_valutar.to_string(), "4.97");
  EXPECT_EQ(rows[0].data_doc, "07.03.2025");
  // A zero rate and a missing one are refused alike. Both documents are named in one message, in
  // the order given and not sorted.
  EXPECT_EQ(error_text([&] {
              decl::d301_rows_from_lines({line("9", "K", "1", "0", "EUR", 0.0), line("8", "K", "1", "0", "USD", {})});
            }),
            "Documente în valută fără curs de schimb utilizabil: R-9, R-8 — completați cursul de schimb al "
            "documentului, apoi reluați calculul TVA.");
}

TEST(BoundedZip, LimitsAndBrokenArchives) {
  using support::ZipError;
  // Returns the kind of a ZipError, or nothing if the call succeeds; other exceptions pass through
  // and fail the test.
  auto kind_of = [](const std::function<void()>& f) -> std::optional<ZipError::Kind> {
    try {
      f();
    } catch (const ZipError& e) {
      return e.kind();
    }
    return std::nullopt;
  };
  const std::string ok = fixture::make_zip({{"a.json", "{}"}, {"b/c.json", "[1]"}});
  support::ZipReader r(ok, {});
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r.name(1), "b/c.json");
  EXPECT_EQ(r.read(1), "[1]");

  // A bomb: 60 MiB of zeros packs into a few kilobytes, the reader stops at the limit.
  const std::string bomb = fixture::make_zip({{"x.json", std::string(60u << 20, '0')}});
  // The packed size is under 1 MiB, so a limit checked on the archive's own bytes would let it
  // through; the limit has to apply to the unpacked content.
  EXPECT_LT(bomb.size(), 1u << 20);
  support::ZipLimits lim;
  lim.max_entry_bytes = 50u << 20;
  EXPECT_EQ(kind_of([&] { support::ZipReader(bomb, lim).read(0); }), ZipError::Kind::Limit);
  // The running total of several entries counts too.
  const std::string two = fixture::make_zip({{"a", std::string(600, 'a')}, {"b", std::string(600, 'b')}});
  // The 50 MiB entry limit still stands, so only the total can stop this one: 600 bytes fit, 600 +
  // 600 = 1200 exceed 1000.
  lim.max_total_bytes = 1000;
  // One reader for both reads, because the running total is kept in it; a new reader for each
  // entry would start from zero.
  support::ZipReader both(two, lim);
  EXPECT_EQ(both.read(0).size(), 600u);
  EXPECT_EQ(kind_of([&] { both.read(1); }), ZipError::Kind::Limit);
  std::vector<std::pair<std::string, std::string>> many;
  for (int i = 0; i < 101; ++i) many.emplace_back("f" + std::to_string(i) + ".json", "{}");
  // Back to the defaults, or the total of 1000 bytes set above would still apply.
  lim = {};
  lim.max_entries = 100;
  // Nothing is read here: 101 entries against a limit of 100 are refused on opening.
  EXPECT_EQ(kind_of([&] { support::ZipReader(fixture::make_zip(many), lim); }), ZipError::Kind::Limit);
  EXPECT_EQ(kind_of([&] { support::ZipReader("{}", {}); }), ZipError::Kind::Archive);
  EXPECT_EQ(support::ZipReader("", {}).size(), 0u);  // nothing is an archive without entries
  // Damage inside an entry has its own kind, apart from bytes that are no archive at all.
  EXPECT_EQ(kind_of([&] { support::ZipReader(fakes::FakeAnaf::corrupt_entry_zip(), {}).read(0); }),
            ZipError::Kind::Read);
}

TEST(EtvaArchive, JsonEntriesInArchiveOrder) {
  // The extension is matched in any letter case, the signature is skipped, and names keep their
  // folder.
  const auto files = decl::etva_json_files(fixture::make_zip(
      {{"decont.JSON", R"({"CIF":"1"})"}, {"semnatura.p7s", "sig"}, {"detalii/anexa.json", R"({"x":2})"}}));
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].name, "decont.JSON");
  EXPECT_EQ(files[0].json, R"({"CIF":"1"})");
  EXPECT_EQ(files[1].name, "detalii/anexa.json");
  EXPECT_EQ(error_text([] { decl::etva_json_files(fixture::make_zip({{"decont.pdf", "%PDF"}})); }),
            "Arhiva e-TVA nu conține fișiere JSON.");
  // rfind with position 0 tests for a prefix, leaving the detail after it free to vary.
  EXPECT_EQ(error_text([] { decl::etva_json_files("{}"); }).rfind("Arhivă e-TVA invalidă: ", 0), 0u);
  // An entry of 51 MiB is reported as too large, not as a broken archive.
  EXPECT_EQ(error_text([] { decl::etva_json_files(fixture::make_zip({{"x.json", std::string(51u << 20, ' ')}})); }),
            "Răspunsul e-TVA depășește limita admisă.");
  // These two bytes are not valid UTF-8, so the entry fails on reading and the message names it.
  EXPECT_EQ(error_text([] { decl::etva_json_files(fixture::make_zip({{"x.json", "\xff\xfe"}})); }).rfind("Citire x.json: ", 0),
            0u);
  EXPECT_EQ(error_text([] { decl::etva_json_files(fakes::FakeAnaf::corrupt_entry_zip()); }).rfind("Citire decont.json: ", 0),
            0u);
}

namespace {

// A company signed in to ANAF, the fake in place of the real hosts.
struct Etva {
  fakes::FakeAnaf anaf;
  // Shared with the platform layer, which uses it as the credential store in place of the
  // system's.
  std::shared_ptr<platform::RecordingCredentialStore> creds = std::make_shared<platform::RecordingCredentialStore>();
  // Held by pointer so that the app can be created after the environment is set and destroyed
  // before it is cleared.
  std::unique_ptr<TestApp> owner;

  explicit Etva(int timeout_ms = 30000) {
    // The fake's addresses, the time limit and the credential store are all in place before the
    // app exists.
    anaf.apply_env();
    setenv("TAVORIN_ANAF_TIMEOUT_MS", std::to_string(timeout_ms).c_str(), 1);
    platform::set_credential_store(creds);
    owner = std::make_unique<TestApp>();
    t().sign_in("admin");
    co = books::make_company(t());
    // Expires one hour after the app's own clock, so the first requests go out with this token and
    // no refresh.
    anaf::store_token_bundle({"tok-1", "seed-ref-1", to_unix(t().clock().now()) + 3600}, co);
    // Without this the fake would not know the refresh token, which the forced refresh after a 401
    // needs.
    anaf.accept_refresh_token("seed-ref-1");
  }
  ~Etva() {
    // The app goes first, while the fake and its settings are still there. The variables are then
    // cleared so that later tests in this process are not pointed at a fake that is gone.
    owner.reset();
    for (const char* v : {"TAVORIN_ANAF_TIMEOUT_MS", "TAVORIN_ANAF_API_ROOT", "TAVORIN_ANAF_OAUTH_ROOT",
                          "TAVORIN_ANAF_SPVWS_ROOT", "TAVORIN_ANAF_CA_FILE", "TAVORIN_ANAF_DOMAIN",
                          "TAVORIN_ANAF_ETVA_BASE", "TAVORIN_ANAF_ETVA_TEST_BASE"})
      unsetenv(v);
  }
  TestApp& t() { return *owner; }
  std::string co;
  cmd::Reply fetch(bool test_mode = false) {
    return t().call("etva_fetch_precompletat", {{"companyId", co}, {"an", 2026}, {"luna", 3}, {"testMode", test_mode}});
  }
  static std::string other(const cmd::Reply& r) {
    // The ok check comes first because a successful value is an array, with no kind to look up.
    // Any other reply is returned as text, so a failed comparison shows it.
    if (r.ok || r.value.value("kind", "") != "Other") return "not Other: " + r.value.dump();
    return r.value["message"].get<std::string>();
  }
};

}  // namespace

TEST(EtvaFetch, AgainstTheFakeWithItsFailures) {
  // One instance serves all the cases. A pushed reply is used up by the next request, so each push
  // must be matched by its fetch or the following cases shift.
  Etva e;
  auto r = e.fetch();
  ASSERT_TRUE(r.ok) << r.value;
  ASSERT_EQ(r.value.size(), 2u);
  EXPECT_EQ(r.value[0]["name"], "decont_12345674_3_2026.json");
  EXPECT_EQ(Json::parse(r.value[0]["json"].get<std::string>())["RD9_TVA"], "30000");
  EXPECT_EQ(r.value[1]["name"], "detalii/detalii_12345674.json");
  auto reqs = e.anaf.requests_to(Endpoint::Etva);
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].path, "/decont/ws/v1/info");
  EXPECT_EQ(reqs[0].query, "cui=12345674&an=2026&luna=3");
  EXPECT_EQ(reqs[0].authorization, "Bearer tok-1");

  // The test environment: the same request under the test base.
  ASSERT_TRUE(e.fetch(true).ok);
  EXPECT_EQ(e.anaf.requests_to(Endpoint::Etva).back().path, "/test/decont/ws/v1/info");

  // 401, one forced refresh, one retry with the new token.
  e.anaf.push(Endpoint::Etva, Reply::unauthorized());
  r = e.fetch();
  ASSERT_TRUE(r.ok) << r.value;
  // Exactly one: the two fetches before this needed no refresh.
  EXPECT_EQ(e.anaf.token_requests(), 1);
  EXPECT_EQ(e.anaf.requests_to(Endpoint::Etva).back().authorization, "Bearer " + e.anaf.last_access_token());
  // Two replies, one for the first request and one for the retry; after the second 401 the command
  // gives up.
  e.anaf.push(Endpoint::Etva, Reply::unauthorized(), 2);
  EXPECT_EQ(Etva::other(e.fetch()), "ANAF_UNAUTHORIZED");

  // The message shows the status only; the service's own text in the body is not passed on.
  e.anaf.push(Endpoint::Etva, Reply::json(403, R"({"message":"Nu aveti drept"})"));
  EXPECT_EQ(Etva::other(e.fetch()), "Eroare comunicare ANAF e-TVA (403 Forbidden). Verificați perioada/permisiunile.");
  e.anaf.push(Endpoint::Etva, Reply::html());
  EXPECT_EQ(Etva::other(e.fetch()).rfind("Arhivă e-TVA invalidă: ", 0), 0u);
  e.anaf.push(Endpoint::Etva, Reply::json(200, "{}"));
  EXPECT_EQ(Etva::other(e.fetch()).rfind("Arhivă e-TVA invalidă: ", 0), 0u);
  e.anaf.push(Endpoint::Etva, Reply::huge());
  EXPECT_EQ(Etva::other(e.fetch()), "Răspunsul e-TVA depășește limita admisă.");
  // 21 shifted by 20 bits is 22,020,096 bytes, or 21 MiB.
  Reply twenty_one = Reply::huge(21u << 20);
  e.anaf.push(Endpoint::Etva, twenty_one);
  EXPECT_EQ(Etva::other(e.fetch()), "Răspunsul e-TVA depășește limita admisă.");
  Reply corrupt;
  corrupt.body = fakes::FakeAnaf::corrupt_entry_zip();
  corrupt.content_type = "application/zip";
  e.anaf.push(Endpoint::Etva, corrupt);
  EXPECT_EQ(Etva::other(e.fetch()).rfind("Citire decont.json: ", 0), 0u);
  // Replaces the fake's archive for the rest of the test, not for a single request, so cases that
  // need the normal files must come earlier.
  e.anaf.set_etva_entries({{"decont.pdf", "%PDF-1.4"}});
  EXPECT_EQ(Etva::other(e.fetch()), "Arhiva e-TVA nu conține fișiere JSON.");

  // A stalled service ends at the time limit (a short one here).
  setenv("TAVORIN_ANAF_TIMEOUT_MS", "1500", 1);
  // The shorter limit works on the running app, which was created with 30 seconds.
  e.anaf.push(Endpoint::Etva, Reply::stall());
  EXPECT_EQ(Etva::other(e.fetch()).rfind("Cerere e-TVA decont eșuată: ", 0), 0u);
  // Ends the held reply before the fake is used again.
  e.anaf.release();

  // Without a stored token nothing is sent.
  const auto before = e.anaf.requests_to(Endpoint::Etva).size();
  books::CompanyOptions beta;
  beta.cui = "RO19";
  beta.name = "Beta SRL";
  // Tokens are stored by company, so this second one has none although the first is signed in.
  const std::string other = books::make_company(e.t(), beta);
  r = e.t().call("etva_fetch_precompletat", {{"companyId", other}, {"an", 2026}, {"luna", 3}});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(e.anaf.requests_to(Endpoint::Etva).size(), before);
  // An unknown company must be told apart from a known one without a token.
  EXPECT_EQ(e.t().call("etva_fetch_precompletat", {{"companyId", "none"}, {"an", 2026}, {"luna", 3}}).value["kind"],
            "NotFound");
}

// The pre-filled statement exists only for a company registered for VAT. One
// that is not (it declares the VAT of its intra-Community purchases in D301 and
// deducts none) is refused before anything is asked of ANAF and is shown no
// D300 figures; once registered, and for a registered company, all is as before.
TEST(EtvaVatPayer, RefusedForACompanyNotRegisteredForVat) {
  books::Books b;
  books::CompanyOptions beta;
  beta.cui = "RO19";
  beta.name = "Beta SRL";
  beta.vat_payer = false;
  const std::string other = b.company(beta);
  // Signed in as well, so the refusals below cannot come from a missing token.
  b.sign_in_anaf(other);
  // Each buys 1000 lei of goods from Austria (self-assessed 210 lei); the payer also sells 1000 lei at 21 %.
  for (const std::string& co : {b.co, other})
    b.received().of(co).from("ATU12345678", "Lieferant AG").line("Marfă", "1000.00", "0", "K").date("2026-03-12").make();
  b.invoice().line("Servicii", "1000.00").date("2026-03-10").marked();

  auto reconcile = [&](const std::string& co) {
    return b.t.call("reconcile_etva", {{"companyId", co},
                                       {"periodFrom", "2026-03-01"},
                                       {"periodTo", "2026-03-31"},
                                       {"precompletat", {{"collectedVat", "400"}, {"deductibleVat", "210"}}}});
  };
  auto fetch = [&](const std::string& co) {
    return b.t.call("etva_fetch_precompletat", {{"companyId", co}, {"an", 2026}, {"luna", 3}});
  };
  // The ledger's side of each line, in the order returned: collected, deductible and the
  // difference.
  auto own_figures = [](const cmd::Reply& r) {
    std::vector<std::string> out;
    for (const auto& l : r.value["lines"]) out.push_back(l["d300"].get<std::string>());
    return out;
  };
  // Collected is 210 from the sale and 210 self-assessed on the purchase, deductible the same 210,
  // which leaves 210 to pay.
  const std::vector<std::string> payer = {"420.00", "210.00", "210.00"};

  // Counted after the setup, so that only requests made by the calls below show up.
  const auto requests = b.anaf().requests_to(Endpoint::Etva).size();
  for (const auto& r : {reconcile(other), fetch(other)}) {
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.value["kind"], "Validation") << r.value;
    EXPECT_EQ(r.value["message"], std::string("Date invalide: ") + decl::kEtvaNotVatPayer) << r.value;
  }
  EXPECT_EQ(b.anaf().requests_to(Endpoint::Etva).size(), requests);

  auto r = reconcile(b.co);
  ASSERT_TRUE(r.ok) << r.value;
  EXPECT_EQ(own_figures(r), payer);
  r = fetch(b.co);
  ASSERT_TRUE(r.ok) << r.value;
  EXPECT_EQ(r.value.size(), 2u);
  // One more request in all: the refused company sent none and the payer's fetch needed no retry.
  EXPECT_EQ(b.anaf().requests_to(Endpoint::Etva).size(), requests + 1);

  // Registered later: its purchase's VAT is collected and deducted alike.
  b.ok("update_company", {{"id", other}, {"input", {{"vatPayer", true}}}});
  r = reconcile(other);
  ASSERT_TRUE(r.ok) << r.value;
  // It has no sales, so the purchase's 210 stands on both sides and the difference is zero.
  EXPECT_EQ(own_figures(r), (std::vector<std::string>{"210.00", "210.00", "0.00"}));
  EXPECT_TRUE(fetch(other).ok);
}
