// The partners of a company through the guard and the dispatcher: the code
// rules of creation and update, the search, and the refusal to delete a
// partner that documents still point to.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "db/sqlite.h"
#include "support/app_fixture.h"
#include "support/books/books.h"
#include "support/fiscal_code.h"
#include "support/migration_harness.h"

using namespace tavorin;
using fixture::exec;
using fixture::q_int;
using fixture::q_text;
using fixture::TestApp;
using fixture::validation;
using fixture::kNotFound;

namespace {

// The three texts are bare messages. Tests wrap them in validation() before comparing them with
// the compacted reply, so a change to the wording in the program must be repeated here letter for
// letter.
constexpr const char* kOwn = "Nu puteți adăuga propria companie ca și contact.";
constexpr const char* kDup = "Există deja un contact cu acest CUI pentru această companie.";
constexpr const char* kControl = "CUI invalid (cifra de control nu corespunde).";

// A signed-in app with two companies. Most calls act on co; other is there to show that partners,
// duplicates and deletions stay within one company.
struct Partners {
  TestApp t;
  std::string co, other;
  Partners() {
    // The session stays with this role until a test signs in again, as ViewerMayReadButNotWrite
    // does after the companies are made.
    t.sign_in("admin");
    // This code returns as "RO12345674" and "ro 12345674 " in the tests of the own-company
    // refusal, so changing it here means changing it there.
    co = company("RO12345674", "Firma Mea SRL");
    other = company("9999999994", "Alta SRL");
  }
  std::string company(const std::string& cui, const std::string& name) { return t.add_company(cui, name); }
  // Fills in only what the caller left out, so a test can pass a wrong contactType and see it
  // refused. The companyId is the exception: it is overwritten on each call. The reply is returned
  // as it is, refusal or not.
  cmd::Reply create(Json input, const std::string& company_id = "") {
    input["companyId"] = company_id.empty() ? co : company_id;
    if (!input.contains("contactType")) input["contactType"] = "CUSTOMER";
    if (!input.contains("legalName")) input["legalName"] = "Partener";
    return t.call("create_contact", {{"input", input}});
  }
  // For setup steps that must succeed: a refusal throws with the reply's text, so the test stops
  // there instead of going on without an id.
  std::string add(Json input, const std::string& company_id = "") {
    auto r = create(std::move(input), company_id);
    if (!r.ok) throw std::runtime_error(compact(r.value));
    return r.value["id"];
  }
  // Turns a reply into one text, so a single EXPECT_EQ covers success and refusal, and a mismatch
  // prints what was really answered.
  std::string err(const cmd::Reply& r) { return r.ok ? "ok" : compact(r.value); }
};

// Reads the key directly from the table. A row without a key comes back as the text "NULL", which
// is what the tests below compare with.
std::string key_of(TestApp& t, const std::string& id) {
  return q_text(t, "SELECT cui_key FROM contacts WHERE id = '" + id + "'");
}

TEST(Contacts, CreateStoresTrimmedCodeAndDefaults) {
  Partners p;
  // Padding and lower case are cleaned on storing, but the RO prefix stays in the visible code;
  // only the key drops it. An explicit null email counts as no email.
  auto r = p.create({{"cui", "  ro1234565 "}, {"email", nullptr}});
  ASSERT_TRUE(r.ok) << compact(r.value);
  EXPECT_EQ(r.value["cui"], "RO1234565");
  EXPECT_EQ(r.value["country"], "RO");
  EXPECT_EQ(r.value["vatPayer"], false);
  EXPECT_TRUE(r.value["email"].is_null());
  EXPECT_EQ(r.value["createdAt"], r.value["updatedAt"]);
  // A blank code becomes null, while an empty country is kept as "". The default RO is therefore
  // given only when the country is absent.
  auto blank = p.create({{"cui", "   "}, {"country", ""}});
  ASSERT_TRUE(blank.ok);
  EXPECT_TRUE(blank.value["cui"].is_null());
  EXPECT_EQ(blank.value["country"], "");
}

TEST(Contacts, CreateCodeRulesTable) {
  // The control digit is worked out from the digits before it. For 123456 the weights are 2, 1, 7,
  // 5, 3, 2, the sum is 72, and 720 mod 11 leaves 5. So 1234565 passes, while 1234566 and 1234567
  // fail. The rows then show who is exempt: private persons, other countries and 13-digit codes.
  struct Case {
    Json input;
    std::string want;  // "ok" or the Validation text
  } cases[] = {
      {{{"cui", "1234566"}}, kControl},
      {{{"cui", "1234566"}, {"isIndividual", true}}, "ok"},
      {{{"cui", "1234566"}, {"country", "DE"}}, "ok"},
      {{{"cui", "1234567"}, {"country", " ro "}}, kControl},
      {{{"cui", "1234567"}, {"country", "AT"}}, "ok"},
      {{{"cui", "ro 12345674 "}}, kOwn},     // the company's own code, spelled otherwise
      {{{"cui", "1960101123456"}}, "ok"},     // a personal numeric code is not tested
      {{{"cui", "DE123456789"}, {"country", "DE"}}, "ok"},
  };
  for (auto& c : cases) {
    // A new app for each row, because 1234566 and 1234567 appear in more than one row. With a
    // shared app an accepted code could make a later row fail as a duplicate.
    Partners p;
    auto r = p.create(c.input);
    EXPECT_EQ(p.err(r), c.want == "ok" ? "ok" : validation(c.want)) << c.input.dump();
  }
}

TEST(Contacts, DuplicateByCanonicalCodeWithinOneCompany) {
  Partners p;
  p.add({{"cui", "RO1234565"}});
  // These spellings all reduce to the key 1234565, so neither case, spaces nor the RO prefix makes
  // a code new.
  for (const char* again : {"1234565", "ro1234565", " RO 1234565", "Ro1234565"})
    EXPECT_EQ(p.err(p.create({{"cui", again}})), validation(kDup)) << again;
  // A private person with that identifier is a duplicate too; another company is free.
  EXPECT_EQ(p.err(p.create({{"cui", "1234565"}, {"isIndividual", true}})), validation(kDup));
  // The same code is free in the second company, since uniqueness is judged per company.
  EXPECT_EQ(p.err(p.create({{"cui", "1234565"}}, p.other)), "ok");
  // A foreign code keeps its country prefix in the key, so here only the letter case differs
  // between the two attempts.
  p.add({{"cui", "DE123456789"}, {"country", "DE"}});
  EXPECT_EQ(p.err(p.create({{"cui", "de123456789"}, {"country", "DE"}})), validation(kDup));
  // The two rows are RO1234565 and DE123456789. A higher count would mean that one of the refused
  // creations had still written its row.
  EXPECT_EQ(q_int(p.t, "SELECT COUNT(*) FROM contacts WHERE company_id = '" + p.co + "'"), 2);
}

TEST(Contacts, ConcurrentCreationsOfOneCodeLeaveOnePartner) {
  Partners p;
  // Six threads add to this counter at once, so a plain int would be a data race.
  std::atomic<int> ok{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 6; ++i)
    threads.emplace_back([&, i] {
      // Odd threads send the code with RO and even ones without it. A uniqueness rule on the raw
      // text would let one of each through; only the reduced key leaves a single winner.
      Json in = {{"companyId", p.co}, {"contactType", "SUPPLIER"}, {"legalName", "P" + std::to_string(i)},
                 {"cui", i % 2 ? "RO1234565" : "1234565"}};
      if (cmd::invoke(p.t.app(), "create_contact", {{"input", in}}).ok) ++ok;
    });
  // The threads use p and ok by reference, so they must have ended before the counts are read and
  // before p goes away. Destroying a std::thread that was not joined would also end the program.
  for (auto& th : threads) th.join();
  EXPECT_EQ(ok.load(), 1);
  EXPECT_EQ(q_int(p.t, "SELECT COUNT(*) FROM contacts"), 1);
}

TEST(Contacts, DecodingRefusesUnknownTypeAndMissingCompany) {
  Partners p;
  // The contact type is matched with its case: "customer" is not CUSTOMER. Only a fragment of the
  // decoding error is checked.
  auto r = p.create({{"contactType", "customer"}});
  EXPECT_FALSE(r.ok);
  EXPECT_NE(compact(r.value).find("unknown variant"), std::string::npos) << compact(r.value);
  // The code sent is valid, so the unknown company is the only reason left for the refusal.
  auto missing = p.create({{"cui", "1234565"}}, "no-such-company");
  EXPECT_EQ(p.err(missing), kNotFound);
}

TEST(Contacts, ListAndSearch) {
  Partners p;
  p.add({{"legalName", "Exemplu SRL"}});
  // The lower-case name tests that the search ignores case, and the code 19 gives the later search
  // something to find that is not in a name.
  p.add({{"legalName", "exemplu srl"}, {"cui", "19"}});
  p.add({{"legalName", "Reducere 10% SA"}});
  // Belongs to the other company. It contains "SRL" too, so a search that ignored the company
  // would return three rows instead of two.
  p.add({{"legalName", "Alt Exemplu SRL"}}, p.other);
  EXPECT_EQ(p.err(p.t.call("list_contacts", {{"filter", {{"companyId", ""}}}})),
            validation("Selectați o companie activă."));
  // Leaving out the filter altogether gets the same message as an empty companyId, not a decoding
  // error.
  EXPECT_EQ(p.err(p.t.call("list_contacts")), validation("Selectați o companie activă."));
  // An empty query means no filtering by text, so all three partners of the company come back.
  auto all = p.t.call("list_contacts", {{"filter", {{"companyId", p.co}, {"query", ""}}}});
  ASSERT_TRUE(all.ok);
  ASSERT_EQ(all.value.size(), 3u);
  EXPECT_EQ(all.value[0]["legalName"], "Exemplu SRL");  // byte order: capitals first
  auto srl = p.t.call("search_contacts", {{"query", "srl"}, {"companyId", p.co}});
  ASSERT_TRUE(srl.ok);
  EXPECT_EQ(srl.value.size(), 2u);
  // The query is looked for in the code as well as in the name: no name here contains "19".
  auto by_code = p.t.call("search_contacts", {{"query", "19"}, {"companyId", p.co}});
  ASSERT_EQ(by_code.value.size(), 1u);
  EXPECT_EQ(by_code.value[0]["legalName"], "exemplu srl");
  EXPECT_EQ(p.err(p.t.call("search_contacts", {{"query", "srl"}, {"companyId", ""}})),
            validation("Selectați o companie activă."));
}

// The list is in the byte order of the names (capitals first, letters with
// diacritics after z) whether it is the whole list or a search.
TEST(Contacts, ListAndSearchOrderByTheBytesOfTheName) {
  Partners p;
  for (const char* name : {"beta", "Zeta", "ăla", "Beta", "alfa", "Ștefan", "10% Reducere", "1x0 Alt"})
    p.add({{"legalName", name}});
  // Takes the names from either form of reply: a bare array, or an object with the rows under
  // "items", which a search with a limit sends.
  auto names = [&](const cmd::Reply& r) {
    std::vector<std::string> out;
    for (auto& c : r.value.is_object() ? r.value["items"] : r.value) out.push_back(c["legalName"]);
    return out;
  };
  auto all = p.t.call("list_contacts", {{"filter", {{"companyId", p.co}}}});
  ASSERT_TRUE(all.ok) << compact(all.value);
  // The order follows the UTF-8 bytes: digits, capitals, small letters, then ă (C4 83) before Ș
  // (C8 98). Between the first two names, '0' (30) comes before 'x' (78).
  EXPECT_EQ(names(all), (std::vector<std::string>{"10% Reducere", "1x0 Alt", "Beta", "Zeta", "alfa", "beta", "ăla",
                                                  "Ștefan"}));
  auto some = p.t.call("search_contacts", {{"query", "ETA"}, {"companyId", p.co}});
  EXPECT_EQ(names(some), (std::vector<std::string>{"Beta", "Zeta", "beta"}));
  // "%" and "_" in the query match any text and any one character.
  EXPECT_EQ(names(p.t.call("search_contacts", {{"query", "1_0"}, {"companyId", p.co}})),
            (std::vector<std::string>{"1x0 Alt"}));
  // The percent sign in the query stands for the "% " between 0 and Red. It matches there as a
  // wildcard, not as a literal sign.
  EXPECT_EQ(names(p.t.call("search_contacts", {{"query", "0%Red"}, {"companyId", p.co}})),
            (std::vector<std::string>{"10% Reducere"}));
}

// The list is written as text row by row; each row must be the text of the
// partner's own page, whatever its characters, and a row that cannot be read
// fails the list instead of being sent broken.
TEST(Contacts, TheListSendsEachPartnerAsItsOwnPageDoes) {
  Partners p;
  std::vector<std::string> ids;
  // Quotes, a backslash, a tab, a line break and a control character must be escaped in JSON,
  // while diacritics and the emoji take several bytes. A hand-written row would go wrong here
  // first.
  for (const char* name : {"Zeta \"Ghilimele\" SRL", "Alfa\\Beta\tSRL", "Ștefan Țesătorie — 😀", "Linie\nnouă\x01\x7f"})
    ids.push_back(p.add({{"legalName", name}}));
  // Fills the text, number and boolean fields that the other partners leave empty, so both null
  // and set values are compared.
  ids.push_back(p.add({{"legalName", "Complet SRL"}, {"cui", "RO1234565"}, {"address", "Str. \"Lungă\" 1"}, {"city", "Cluj"}, {"postalCode", "400001"},
                       {"email", "a@b.ro"}, {"iban", "RO49AAAA1B31007593840000"}, {"paymentTermDays", 30},
                       {"vatPayer", true}, {"cashVat", true}}));
  std::vector<std::pair<std::string, std::string>> pages;  // name, page text
  for (auto& id : ids) {
    auto one = p.t.call("get_contact", {{"id", id}, {"companyId", p.co}});
    ASSERT_TRUE(one.ok) << compact(one.value);
    pages.emplace_back(one.value["legalName"], compact(one.value));
  }
  // std::string compares bytes as unsigned values, so this sort gives the list's own order. The
  // result starts with Alfa at index 0 and Complet at index 1, which the searches below rely on.
  std::sort(pages.begin(), pages.end());
  std::string want = "[";
  for (auto& [name, text] : pages) want += (want.size() > 1 ? "," : "") + text;
  want += "]";
  // Compares the raw text that is sent. The next check parses the reply and writes it again, which
  // shows that the text is also valid JSON.
  EXPECT_EQ(p.t.call_text("list_contacts", {{"filter", {{"companyId", p.co}}}}), want);
  EXPECT_EQ(compact(p.t.call("list_contacts", {{"filter", {{"companyId", p.co}}}}).value), want);
  EXPECT_EQ(p.t.call_text("search_contacts", {{"query", "Complet"}, {"companyId", p.co}}), "[" + pages[1].second + "]");
  // Giving a limit changes the shape of the reply from a bare array to an object with "items" and
  // "more".
  EXPECT_EQ(p.t.call_text("search_contacts", {{"query", "Complet"}, {"companyId", p.co}, {"limit", 50}}),
            R"({"items":[)" + pages[1].second + R"(],"more":false})");
  // Three names contain SRL, so a limit of one leaves rows behind and "more" must be true. The row
  // sent is the first in byte order.
  EXPECT_EQ(p.t.call_text("search_contacts", {{"query", "SRL"}, {"companyId", p.co}, {"limit", 1}}),
            R"({"items":[)" + pages[0].second + R"(],"more":true})");
  EXPECT_EQ(p.t.call_text("search_contacts", {{"query", "nimic"}, {"companyId", p.co}}), "[]");
  EXPECT_EQ(p.t.call_text("list_contacts", {{"filter", {{"companyId", p.other}}}}), "[]");

  // C3 opens a two-byte UTF-8 character, but 28 cannot continue it, so the city is not valid text.
  // One such row makes the whole list answer with the database error.
  exec(p.t, "UPDATE contacts SET city = CAST(x'c328' AS TEXT) WHERE id = '" + ids[0] + "'");
  EXPECT_EQ(p.t.call_text("list_contacts", {{"filter", {{"companyId", p.co}}}}), fixture::kDatabase);
  // The city is emptied first, so that the payment term is the only fault left. SQLite keeps a
  // word that is not a number as text even in an integer column.
  exec(p.t, "UPDATE contacts SET city = NULL, payment_term_days = 'treizeci' WHERE id = '" + ids[0] + "'");
  EXPECT_EQ(p.t.call_text("search_contacts", {{"query", "Zeta"}, {"companyId", p.co}}), fixture::kDatabase);
}

TEST(Contacts, GetIsScopedToTheCompany) {
  Partners p;
  auto id = p.add({});
  EXPECT_TRUE(p.t.call("get_contact", {{"id", id}, {"companyId", p.co}}).ok);
  // A partner of another company gets the same reply as one that does not exist.
  EXPECT_EQ(p.err(p.t.call("get_contact", {{"id", id}, {"companyId", p.other}})), kNotFound);
}

TEST(Contacts, UpdateMergesAndChecksOnlyAChangedCode) {
  Partners p;
  auto id = p.add({{"cui", "1234565"}, {"email", "a@b.ro"}, {"city", "Iași"}});
  p.add({{"cui", "19"}});
  // Moves the app's clock, so that an update can be told from the creation by its time.
  p.t.advance(std::chrono::seconds(5));
  auto r = p.t.call("update_contact",
                    {{"id", id}, {"companyId", p.co}, {"input", {{"legalName", "Nou"}, {"email", nullptr}}}});
  ASSERT_TRUE(r.ok) << compact(r.value);
  EXPECT_EQ(r.value["legalName"], "Nou");
  EXPECT_EQ(r.value["email"], "a@b.ro");
  EXPECT_EQ(r.value["city"], "Iași");
  EXPECT_TRUE(r.value["postalCode"].is_null());
  // The postal code is its own field: set, kept by an edit that leaves it out, emptied by "".
  auto coded = p.t.call("update_contact", {{"id", id}, {"companyId", p.co}, {"input", {{"postalCode", "700259"}}}});
  ASSERT_TRUE(coded.ok) << compact(coded.value);
  EXPECT_EQ(coded.value["postalCode"], "700259");
  EXPECT_EQ(p.t.call("update_contact", {{"id", id}, {"companyId", p.co}, {"input", {{"city", "Iași"}}}}).value["postalCode"],
            "700259");
  // Emptying stores "" rather than null, so a postal code that was cleared differs from one that
  // was never given.
  EXPECT_EQ(p.t.call("update_contact", {{"id", id}, {"companyId", p.co}, {"input", {{"postalCode", ""}}}}).value["postalCode"],
            "");
  // r is still the reply of the first update. The times are in seconds, so the difference is
  // exactly the five that the clock was moved.
  EXPECT_EQ(r.value["updatedAt"].get<std::int64_t>(), r.value["createdAt"].get<std::int64_t>() + 5);
  auto upd = [&](Json in) { return p.err(p.t.call("update_contact", {{"id", id}, {"companyId", p.co}, {"input", in}})); };
  // RO19 reduces to 19, the key of the second partner added above.
  EXPECT_EQ(upd({{"cui", "RO19"}}), validation(kDup));
  EXPECT_EQ(upd({{"cui", "RO12345674"}}), validation(kOwn));
  EXPECT_EQ(upd({{"cui", "1234566"}}), "ok");  // no control-digit test on update
  EXPECT_EQ(upd({{"cui", ""}}), "ok");
  // An update keeps the empty code as "", whereas creation turns a blank one into null.
  EXPECT_EQ(q_text(p.t, "SELECT cui FROM contacts WHERE id = '" + id + "'"), "");
  EXPECT_EQ(p.err(p.t.call("update_contact", {{"id", id}, {"companyId", p.other}, {"input", Json::object()}})),
            kNotFound);
}

TEST(Contacts, ExistingDuplicateLeavesBothPartnersEditable) {
  Partners p;
  auto a = p.add({{"cui", "1234565"}});
  auto b = p.add({});
  // Two partners with one code, as older data holds them: the later one without a key.
  exec(p.t, "UPDATE contacts SET cui = 'RO1234565' WHERE id = '" + b + "'");
  // Each of the two first gets an edit that leaves the code out, then its own code in another
  // spelling. Neither may run the duplicate check, or partners with a shared code could no longer
  // be edited.
  for (const auto& id : {a, b}) {
    auto r = p.t.call("update_contact", {{"id", id}, {"companyId", p.co}, {"input", {{"phone", "0744"}}}});
    EXPECT_TRUE(r.ok) << compact(r.value);
    r = p.t.call("update_contact", {{"id", id}, {"companyId", p.co}, {"input", {{"cui", "ro1234565"}}}});
    EXPECT_TRUE(r.ok) << compact(r.value);  // the same code, spelled otherwise, is no change
  }
  EXPECT_EQ(key_of(p.t, a), "1234565");
  // The later partner stays without a key, because the earlier one already holds 1234565 in this
  // company.
  EXPECT_EQ(key_of(p.t, b), "NULL");
  // The later partner may move to a free code, and then not back.
  auto upd = [&](Json in) { return p.err(p.t.call("update_contact", {{"id", b}, {"companyId", p.co}, {"input", in}})); };
  EXPECT_EQ(upd({{"cui", "19"}}), "ok");
  EXPECT_EQ(key_of(p.t, b), "19");
  // Coming from 19 this is a real change of code, so the duplicate check applies, although the
  // partner once had this very code.
  EXPECT_EQ(upd({{"cui", "RO1234565"}}), validation(kDup));
  EXPECT_EQ(q_text(p.t, "SELECT cui FROM contacts WHERE id = '" + b + "'"), "19");
}

TEST(Contacts, TheStoredKeyFollowsTheCode) {
  Partners p;
  auto id = p.add({{"cui", " ro 1234565 "}});
  EXPECT_EQ(key_of(p.t, id), "1234565");
  EXPECT_EQ(key_of(p.t, p.add({{"cui", "  "}})), "NULL");
  // The space goes and the letters are raised, but the hyphen and the foreign prefix stay.
  EXPECT_EQ(key_of(p.t, p.add({{"cui", "de 123-4"}, {"country", "DE"}})), "DE123-4");
  // Upper-casing covers letters beyond ASCII, and ß becomes two letters, so the key can be longer
  // than the code.
  EXPECT_EQ(key_of(p.t, p.add({{"cui", "ăß12"}, {"country", "DE"}})), "ĂSS12");
  auto upd = [&](Json in) { return p.err(p.t.call("update_contact", {{"id", id}, {"companyId", p.co}, {"input", in}})); };
  EXPECT_EQ(upd({{"cui", "RO19"}}), "ok");
  EXPECT_EQ(key_of(p.t, id), "19");
  // An edit that does not mention the code must leave the key as it was.
  EXPECT_EQ(upd({{"legalName", "Alt nume"}}), "ok");
  EXPECT_EQ(key_of(p.t, id), "19");
  EXPECT_EQ(upd({{"cui", ""}}), "ok");
  EXPECT_EQ(key_of(p.t, id), "NULL");
  // The freed code can be taken by another partner.
  EXPECT_EQ(p.err(p.create({{"cui", "19"}})), "ok");
}

TEST(Contacts, ACodeKeptWithoutAKeyStillBlocksItsDuplicatesAndGainsItsKey) {
  Partners p;
  auto id = p.add({{"legalName", "Vechi"}});
  // Written before the key existed, with letters SQL cannot upper-case.
  exec(p.t, "UPDATE contacts SET cui = 'ș-12', country = 'DE', cui_key = NULL WHERE id = '" + id + "'");
  // No stored key can match here, so the duplicate is found only if the key is worked out from the
  // stored code ș-12 itself.
  EXPECT_EQ(p.err(p.create({{"cui", " Ș-12"}, {"country", "DE"}})), validation(kDup));
  // Only the phone is edited, yet the missing key is filled in, because no other partner holds it.
  auto r = p.t.call("update_contact", {{"id", id}, {"companyId", p.co}, {"input", {{"phone", "0744"}}}});
  ASSERT_TRUE(r.ok) << compact(r.value);
  EXPECT_EQ(key_of(p.t, id), "Ș-12");
  EXPECT_EQ(p.err(p.create({{"cui", "ș-12"}, {"country", "DE"}})), validation(kDup));
}

// Another writer that stores the same code between the check and the write
// (played here by a trigger) runs into the unique index; the refusal is the
// duplicate message, not a database fault, and nothing is written.
TEST(Contacts, ACodeStoredByAnotherWriterMeanwhileIsRefusedAsADuplicate) {
  Partners p;
  // The rival row takes the company and key of the row being written, so it collides with it in
  // the unique index. Its name, Racer, does not meet the condition of either trigger.
  const std::string racer = "INSERT INTO contacts (id, company_id, contact_type, cui, cui_key, legal_name) VALUES "
                            "('racer', NEW.company_id, 'CUSTOMER', 'RO' || NEW.cui_key, NEW.cui_key, 'Racer')";
  exec(p.t, "CREATE TRIGGER race_insert BEFORE INSERT ON contacts WHEN NEW.legal_name = 'Slow' BEGIN " + racer +
                "; END");
  EXPECT_EQ(p.err(p.create({{"cui", "1234565"}, {"legalName", "Slow"}})), validation(kDup));
  // The rival's insert is part of the statement that failed, so SQLite undoes it together with the
  // refused row and the table stays empty.
  EXPECT_EQ(q_int(p.t, "SELECT COUNT(*) FROM contacts"), 0);

  // Slow2 does not match the insert trigger's 'Slow', so this partner is created undisturbed,
  // without a code or a key.
  auto id = p.add({{"legalName", "Slow2"}});
  exec(p.t, "CREATE TRIGGER race_update BEFORE UPDATE OF cui_key ON contacts WHEN NEW.cui_key IS NOT NULL "
            "AND NEW.legal_name = 'Slow2' BEGIN " + racer + "; END");
  EXPECT_EQ(p.err(p.t.call("update_contact", {{"id", id}, {"companyId", p.co}, {"input", {{"cui", "1234565"}}}})),
            validation(kDup));
  EXPECT_EQ(q_text(p.t, "SELECT cui FROM contacts WHERE id = '" + id + "'"), "NULL");
  EXPECT_EQ(q_int(p.t, "SELECT COUNT(*) FROM contacts"), 1);
}

// An installation whose partners already share codes: the migration keeps the
// oldest of each code keyed and leaves the later ones without a key.
TEST(ContactKeyMigration, ExistingDuplicatesKeepTheOldestKeyed) {
  fixture::MigrationHarness h;
  // Stops before the key exists, so that the rows below are stored as older data and the remaining
  // migrations have duplicates to sort out.
  h.migrate_through(100);
  h.db().exec("INSERT INTO companies (id, cui, legal_name, address, city, county) VALUES "
              "('co', 'RO12345674', 'Firma', 'Str. 1', 'Cluj', 'CJ'), ('co2', 'RO9999999994', 'Alta', 'Str. 2', "
              "'Cluj', 'CJ')");
  // Within one company the smallest created_at keeps the key: a (100) gets 1234565, while b (200)
  // and c (300) get none. The company is part of the rule, so d keeps the same key in co2.
  struct Row {
    const char* id;
    const char* company;
    std::optional<std::string> cui;
    int created_at;
    const char* key;  // after the migration; "NULL" for none
  } rows[] = {
      {"a", "co", "RO1234565", 100, "1234565"},
      {"b", "co", " 1234565 ", 200, "NULL"},       // a later duplicate
      {"c", "co", "  ro 1234565", 300, "NULL"},   // the same once reduced
      {"d", "co2", "1234565", 400, "1234565"},    // another company
      {"e", "co", "de123", 100, "DE123"},
      {"f", "co", "ro555", 100, "555"},
      {"g", "co", "RORO5", 100, "RO5"},
      {"m2", "co", "777", 100, "NULL"},           // equal times: the smaller id keeps it
      {"m1", "co", "RO777", 100, "777"},
      {"n1", "co", "ț123", 100, "NULL"},          // beyond ASCII: left to the program
      {"n2", "co", "12\t3", 100, "NULL"},
      {"z1", "co", "", 100, "NULL"},
      {"z2", "co", std::nullopt, 100, "NULL"},
      {"z3", "co", "RO", 100, "NULL"},
      {"z4", "co", "   ", 100, "NULL"},
  };
  for (auto& r : rows) {
    auto st = h.db().prepare("INSERT INTO contacts (id, company_id, contact_type, cui, legal_name, created_at, "
                             "updated_at) VALUES (?1, ?2, 'CUSTOMER', replace(?3, '\\t', char(9)), 'P', ?4, ?4)");
    // The empty optional of z2 is bound as SQL NULL, which is a different case from the empty text
    // of z1.
    st.bind(1, r.id).bind(2, r.company).bind(3, r.cui).bind(4, r.created_at).run();
  }
  h.migrate_all();
  for (auto& r : rows) {
    auto st = h.db().prepare("SELECT cui, cui_key FROM contacts WHERE id = ?1");
    st.bind(1, r.id);
    ASSERT_TRUE(st.step());
    // Result columns count from 0, so 1 is cui_key, while bind() counts its parameters from 1.
    EXPECT_EQ(st.opt_text(1).value_or("NULL"), r.key) << r.id;
    // Where SQL gave a key it is the program's own.
    if (auto key = st.opt_text(1)) {
      // If SQL and the program reduced a code differently, later duplicate checks would miss the
      // migrated rows. The code can be read as plain text here because a row with a key has one.
      EXPECT_EQ(*key, fiscal::cui_match_key(st.get_text(0))) << r.id;
    }
  }
  // From now on the index holds: a second keyed 1234565 in the company is refused.
  EXPECT_THROW(h.db().exec("INSERT INTO contacts (id, company_id, contact_type, cui, cui_key, legal_name) VALUES "
                           "('x', 'co', 'CUSTOMER', '1234565', '1234565', 'X')"),
               db::Error);
  // Row e already holds DE123 in company co. The same key goes into co2 without an error, so the
  // index covers company and key together.
  h.db().exec("INSERT INTO contacts (id, company_id, contact_type, cui, cui_key, legal_name) VALUES "
              "('y', 'co2', 'CUSTOMER', 'DE123', 'DE123', 'Y')");
}

// One line of a quote or an order.
Json doc_line() {
  return {{"name", "Produs"}, {"quantity", 1}, {"unitPrice", 10}, {"vatRate", 21}, {"vatCategory", "S"}};
}

// The postal code typed on an EU customer (the VIES answer's) reaches its
// invoice in its own element, not in the street.
TEST(Contacts, ThePostalCodeReachesTheInvoiceInItsOwnElement) {
  books::Books b;
  const std::string id = b.ok("create_contact", {{"input",
                                                  {{"companyId", b.co},
                                                   {"contactType", "CUSTOMER"},
                                                   {"legalName", "Muster Handels GmbH"},
                                                   {"cui", "DE123456789"},
                                                   {"vatPayer", true},
                                                   {"country", "DE"},
                                                   {"address", "Hauptstraße 1"},
                                                   {"postalCode", "10115"},
                                                   {"city", "Berlin"}}}})["id"];
  // The line has a rate of 0 and category AE, the reverse charge, as fits a customer with a VAT
  // code in another EU country.
  const std::string invoice = b.invoice().to(id).line("Consultanță", "1000.00", "0", "AE").make();
  // The command answers with the path of the file it wrote, so the XML has to be read from there.
  const std::string xml =
      fixture::slurp(b.ok("generate_invoice_xml", {{"invoiceId", invoice}, {"companyId", b.co}}).get<std::string>());
  // The elements are searched as one unbroken text. This also proves that the street closes right
  // after its number and that the elements stand in the order UBL asks for.
  EXPECT_NE(xml.find("<cbc:StreetName>Hauptstraße 1</cbc:StreetName><cbc:CityName>Berlin</cbc:CityName>"
                     "<cbc:PostalZone>10115</cbc:PostalZone><cac:Country><cbc:IdentificationCode>DE"),
            std::string::npos)
      << xml;
}

TEST(Contacts, DeleteRefusesWhileDocumentsPointToThePartner) {
  books::Books b;
  const std::string other = b.company({.cui = "9999999994", .name = "Alta SRL"});
  const std::string id = b.customer();
  // The ids are kept because the documents must be deleted later to free the partner.
  std::vector<std::string> quotes, orders;
  for (int i = 0; i < 2; ++i)
    quotes.push_back(b.ok("create_quote", {{"args",
                                            {{"companyId", b.co},
                                             {"contactId", id},
                                             {"issueDate", "2026-01-01"},
                                             {"lines", Json::array({doc_line()})}}}})["id"]);
  orders.push_back(b.ok("create_order", {{"args",
                                          {{"companyId", b.co},
                                           {"contactId", id},
                                           {"orderDate", "2026-01-01"},
                                           {"lines", Json::array({doc_line()})}}}})["id"]);
  auto del = [&](const std::string& company) {
    auto r = b.t.call("delete_contact", {{"id", id}, {"companyId", company}});
    return r.ok ? "ok" : compact(r.value);
  };
  // The message counts each kind of document and names only the kinds that are present, quotes
  // before orders.
  EXPECT_EQ(del(b.co), validation("Partenerul este referențiat de 2 ofertă/oferte, 1 comandă/comenzi — ștergeți sau "
                                  "reasignați-le mai întâi."));
  for (const auto& q : quotes) b.ok("delete_quote", {{"id", q}, {"companyId", b.co}});
  for (const auto& o : orders) b.ok("delete_order", {{"id", o}, {"companyId", b.co}});
  // A cash receipt alone blocks the deletion with its own label, not a database fault.
  const std::string receipt = b.ok("create_receipt", {{"companyId", b.co},
                                                      {"input", {{"contactId", id}, {"amount", "10"}, {"issueDate", "2026-01-01"}}}})["id"];
  EXPECT_EQ(del(b.co), validation("Partenerul este referențiat de 1 chitanță(e) — ștergeți sau reasignați-le mai întâi."));
  b.ok("delete_receipt", {{"id", receipt}, {"companyId", b.co}});
  // Nothing blocks the deletion any more, so the wrong company is the only reason for this
  // refusal. The partner must survive it, as the next call deletes it.
  EXPECT_EQ(del(other), kNotFound);
  auto r = b.t.call("delete_contact", {{"id", id}, {"companyId", b.co}});
  ASSERT_TRUE(r.ok) << compact(r.value);
  EXPECT_TRUE(r.value.is_null());
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM contacts WHERE id = '" + id + "'"), 0);
  EXPECT_EQ(del(b.co), kNotFound);
}

TEST(Contacts, DeleteCountsDeliveryNotesAndRecurringTemplates) {
  books::Books b;
  const std::string id = b.customer();
  // A delivery note counts even while it is a draft.
  b.aviz().to(id).line(b.product().make(), "1", "10.00").draft();
  // The template points to the partner through clientId, not contactId as quotes and orders do,
  // and carries its lines as JSON text.
  b.ok("create_recurring_invoice", {{"args",
                                     {{"companyId", b.co},
                                      {"clientId", id},
                                      {"templateName", "Lunar"},
                                      {"frequency", "monthly"},
                                      {"nextIssueDate", "2026-02-01"},
                                      {"dayOfMonth", 1},
                                      {"autoSubmitAnaf", false},
                                      {"series", "FACT"},
                                      {"linesJson", R"([{"name":"Abonament","quantity":1,"unitPrice":100,"vatRate":21,"vatCategory":"S"}])"},
                                      {"notes", nullptr}}}});
  auto r = b.t.call("delete_contact", {{"id", id}, {"companyId", b.co}});
  EXPECT_EQ(r.ok ? "ok" : compact(r.value),
            validation("Partenerul este referențiat de 1 aviz(e) de însoțire, 1 șablon(oane) de factură "
                       "recurentă — ștergeți sau reasignați-le mai întâi."));
  // The refusal must come before anything is removed, so the partner is still in the table.
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM contacts WHERE id = '" + id + "'"), 1);
}

TEST(Contacts, ViewerMayReadButNotWrite) {
  Partners p;
  p.t.sign_in("viewer");
  EXPECT_TRUE(p.t.call("list_contacts", {{"filter", {{"companyId", p.co}}}}).ok);
  // The same empty input is accepted from an admin in the tests above, so the role alone causes
  // this refusal.
  auto r = p.create({});
  EXPECT_FALSE(r.ok);
  EXPECT_NE(compact(r.value).find("FORBIDDEN"), std::string::npos) << compact(r.value);
}

}  // namespace
