// The check of an issued invoice's XML and PDF against the fingerprints stored
// when they were written, through the dispatcher, with real files on disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/app_fixture.h"

using namespace tavorin;
using fixture::exec;
using fixture::q_text;
using fixture::TestApp;
using fixture::kNotFound;

namespace {

// SHA-256 of "abc" and of the empty message.
constexpr const char* kAbc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
constexpr const char* kEmpty = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

struct Files {
  TestApp t;
  Files() {
    t.sign_in("viewer");
    for (const char* c : {"c1", "c2"}) {
      exec(t, std::string("INSERT INTO companies (id, cui, legal_name, address, city, county) VALUES ('") + c +
                  "', 'RO-" + c + "', 'F', 'a', 'b', 'c')");
      exec(t, std::string("INSERT INTO contacts (id, company_id, contact_type, legal_name) VALUES ('k-") + c +
                  "', '" + c + "', 'CUSTOMER', 'K')");
    }
  }
  std::string file(const std::string& name, const std::string& bytes) {
    auto p = t.dir() / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
  // One invoice with the given XML and PDF fingerprint columns (NULL for none).
  void invoice(const std::string& id, std::optional<std::string> xml_path, std::optional<std::string> xml_sha,
               std::optional<std::int64_t> xml_size, std::optional<std::string> pdf_path = std::nullopt,
               std::optional<std::string> pdf_sha = std::nullopt, std::optional<std::int64_t> pdf_size = std::nullopt,
               const std::string& company = "c1") {
    static int number = 0;
    auto c = t.pool().acquire();
    c->prepare(
         "INSERT INTO invoices (id, company_id, contact_id, series, number, full_number, issue_date, due_date, "
         "subtotal_amount, vat_amount, total_amount, xml_path, xml_sha256, xml_size, pdf_path, pdf_sha256, pdf_size) "
         "VALUES (?1, ?2, 'k-' || ?2, 'F', ?3, 'F-' || ?3, '2025-01-01', '2025-01-31', '100', '19', '119', ?4, ?5, ?6, "
         "?7, ?8, ?9)")
        .bind(1, id)
        .bind(2, company)
        .bind(3, static_cast<std::int64_t>(++number))
        .bind(4, xml_path)
        .bind(5, xml_sha)
        .bind(6, xml_size)
        .bind(7, pdf_path)
        .bind(8, pdf_sha)
        .bind(9, pdf_size)
        .run();
  }
  std::string verify(const std::string& id, const std::string& company = "c1") {
    return t.call_text("verify_invoice_files", {{"id", id}, {"companyId", company}});
  }
};

std::string report(const std::string& xml, const std::string& pdf) {
  return R"({"xml":")" + xml + R"(","pdf":")" + pdf + R"("})";
}

}  // namespace

TEST(InvoiceFiles, VerdictTable) {
  Files f;
  const std::string abc = f.file("abc.bin", "abc");
  const std::string empty = f.file("empty.bin", "");
  const std::string same_size = f.file("xyz.bin", "xyz");
  const std::string appended = f.file("abcd.bin", "abcd");
  const std::string upper = [] {
    std::string s = kAbc;
    for (auto& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return s;
  }();
  std::filesystem::create_directory(f.t.dir() / "folder");
  const std::string folder = (f.t.dir() / "folder").string();
  const std::string gone = (f.t.dir() / "gone.xml").string();

  struct Case {
    std::optional<std::string> path, sha;
    std::optional<std::int64_t> size;
    std::string want;
  } cases[] = {
      {std::nullopt, std::nullopt, std::nullopt, "not_applicable"},
      {"", kAbc, 3, "not_applicable"},
      {gone, std::nullopt, std::nullopt, "not_fingerprinted"},  // never opened, so a deleted file does not matter
      {abc, kAbc, std::nullopt, "not_fingerprinted"},
      {abc, std::nullopt, 3, "not_fingerprinted"},
      {abc, kAbc, 3, "ok"},
      {empty, kEmpty, 0, "ok"},
      {gone, kAbc, 3, "missing"},
      {folder, kAbc, 3, "missing"},
      {appended, kAbc, 3, "corrupted"},   // one byte appended
      {same_size, kAbc, 3, "corrupted"},  // other bytes, same size
      {abc, kAbc, 4, "corrupted"},        // size differs
      {abc, upper, 3, "corrupted"},       // the digest compares case-sensitively
      {abc, "", 3, "corrupted"},
  };
  int n = 0;
  for (auto& c : cases) {
    const std::string id = "x" + std::to_string(n++);
    f.invoice(id, c.path, c.sha, c.size);
    EXPECT_EQ(f.verify(id), report(c.want, "not_applicable")) << id;
    const std::string pid = "p" + std::to_string(n);
    f.invoice(pid, std::nullopt, std::nullopt, std::nullopt, c.path, c.sha, c.size);
    EXPECT_EQ(f.verify(pid), report("not_applicable", c.want)) << pid;
  }
}

TEST(InvoiceFiles, JudgedIndependentlyAndNeverWritten) {
  Files f;
  const std::string xml = f.file("a.xml", "abc");
  const std::string pdf = f.file("a.pdf", "abc");
  f.invoice("i1", xml, kAbc, 3, pdf, kAbc, 3);
  EXPECT_EQ(f.verify("i1"), report("ok", "ok"));
  std::filesystem::remove(pdf);
  EXPECT_EQ(f.verify("i1"), report("ok", "missing"));
  f.file("a.xml", "abC");
  EXPECT_EQ(f.verify("i1"), report("corrupted", "missing"));
  EXPECT_EQ(q_text(f.t, "SELECT xml_sha256 || '/' || xml_size FROM invoices WHERE id = 'i1'"), std::string(kAbc) + "/3");
  EXPECT_EQ(fixture::q_int(f.t, "SELECT COUNT(*) FROM audit_log"), 0);
}

TEST(InvoiceFiles, OnlyTheCompanysOwnInvoice) {
  Files f;
  f.invoice("i1", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, "c2");
  EXPECT_EQ(f.verify("i1", "c1"), kNotFound);
  EXPECT_EQ(f.verify("nope", "c1"), kNotFound);
  EXPECT_EQ(f.verify("i1", "c2"), report("not_applicable", "not_applicable"));
}
