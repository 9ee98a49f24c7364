// The check of an issued invoice's XML and PDF against the fingerprints stored
// when they were written, through the dispatcher, with real files on disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/app_fixture.h"
#include "support/books/books.h"

using namespace tavorin;
using fixture::q_text;
using fixture::TestApp;
using fixture::kNotFound;

namespace {

// SHA-256 of "abc" and of the empty message.
constexpr const char* kAbc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
constexpr const char* kEmpty = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

struct Files {
  books::Books b;
  TestApp& t = b.t;
  std::string file(const std::string& name, const std::string& bytes) {
    auto p = t.dir() / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
  // A draft whose XML or PDF columns hold what an old or damaged file holds
  // (NULL for none): fingerprints written before the program kept them, or
  // changed outside it. No command writes these states.
  std::string invoice(const char* kind, std::optional<std::string> path, std::optional<std::string> sha,
                      std::optional<std::int64_t> size) {
    const std::string id = b.invoice().draft();
    auto c = t.pool().acquire();
    c->prepare(std::string("UPDATE invoices SET ") + kind + "_path = ?2, " + kind + "_sha256 = ?3, " + kind +
               "_size = ?4 WHERE id = ?1")
        .bind(1, id)
        .bind(2, path)
        .bind(3, sha)
        .bind(4, size)
        .run();
    return id;
  }
  // Read by a viewer: the check writes nothing, so it needs no more.
  std::string verify(const std::string& id, const std::string& company = "") {
    t.sign_in("viewer");
    const std::string r = t.call_text("verify_invoice_files", {{"id", id}, {"companyId", company.empty() ? b.co : company}});
    t.sign_in("admin");
    return r;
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
    SCOPED_TRACE(n++);
    EXPECT_EQ(f.verify(f.invoice("xml", c.path, c.sha, c.size)), report(c.want, "not_applicable"));
    EXPECT_EQ(f.verify(f.invoice("pdf", c.path, c.sha, c.size)), report("not_applicable", c.want));
  }
}

TEST(InvoiceFiles, JudgedIndependentlyAndNeverWritten) {
  Files f;
  const std::string id = f.b.invoice().draft();
  EXPECT_EQ(f.verify(id), report("not_applicable", "not_applicable"));
  const std::string xml = f.b.ok("generate_invoice_xml", {{"invoiceId", id}, {"companyId", f.b.co}});
  const std::string pdf = f.b.ok("generate_invoice_pdf", {{"invoiceId", id}, {"companyId", f.b.co}});
  const std::string stored = q_text(f.t, "SELECT xml_sha256 || '/' || xml_size FROM invoices WHERE id = '" + id + "'");
  const auto audits = fixture::q_int(f.t, "SELECT COUNT(*) FROM audit_log");
  EXPECT_EQ(f.verify(id), report("ok", "ok"));
  std::filesystem::remove(pdf);
  EXPECT_EQ(f.verify(id), report("ok", "missing"));
  std::ofstream(xml, std::ios::binary | std::ios::app) << " ";
  EXPECT_EQ(f.verify(id), report("corrupted", "missing"));
  EXPECT_EQ(q_text(f.t, "SELECT xml_sha256 || '/' || xml_size FROM invoices WHERE id = '" + id + "'"), stored);
  EXPECT_EQ(fixture::q_int(f.t, "SELECT COUNT(*) FROM audit_log"), audits);
}

TEST(InvoiceFiles, OnlyTheCompanysOwnInvoice) {
  Files f;
  const std::string other = f.b.company({.cui = "RO16341004", .name = "Alta SRL"});
  const std::string buyer = f.b.partner().set("companyId", other).make();
  const std::string id = f.b.invoice().of(other, buyer).draft();
  EXPECT_EQ(f.verify(id), kNotFound);
  EXPECT_EQ(f.verify("nope"), kNotFound);
  EXPECT_EQ(f.verify(id, other), report("not_applicable", "not_applicable"));
}
