#pragma once
// Namespace: tavorin::books. What the declarations' tests need beside the
// documents (see books.h): an invoice left at ANAF, a supplier's document as
// its own XML says it, a partner of another member state, a folder for the
// files the exports write.
#include <filesystem>
#include <string>

#include "support/app_fixture.h"

namespace tavorin::books {

class Books;

// A draft sent to the fake ANAF and not yet asked about: it stays SUBMITTED.
void submit(Books& b, const std::string& invoice_id);

// A supplier's document exactly as `xml` holds it, through the SPV inbox and
// its synchronisation: the received invoice's id. For what a builder does not
// write (a VAT total its breakdown falls short of); ReceivedBuilder::xml()
// gives the document to start from.
std::string received_as(Books& b, const std::string& xml);

// `text` with its first `from` replaced by `to` (the test fails when there is none).
std::string replaced(std::string text, const std::string& from, const std::string& to);

// The month's D406 written to `dest` by the official export, as the page asks
// for it (the validator's refusal stands): the command's reply.
cmd::Reply export_saft_month(Books& b, int year, int month, const std::filesystem::path& dest);

// A customer registered for VAT in Germany, for intra-Community deliveries:
// made the first time it is asked for.
std::string eu_customer(Books& b);

// A folder beside the program's data for the files an export writes, removed with it.
class OutDir {
 public:
  OutDir(fixture::TestApp& t, const std::string& name);
  ~OutDir();
  OutDir(const OutDir&) = delete;
  OutDir& operator=(const OutDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace tavorin::books
