#pragma once
// Namespace: tavorin::books. Invoices brought over from another program (see books.h).
#include <string>
#include <vector>

#include "support/app_fixture.h"

namespace tavorin::books {

class Books;

// Invoices of another program's export (SAGA's XML), taken in as the import
// page does: import_wave_c_stage of the file, then import_wave_c_commit.
// An issued one becomes a draft under the number the source printed ("FCT
// 12/2026", "A/1"), which the program's own numbering never gives; a received
// one names no file ("import:<key>" as its XML path). One line each.
class ImportBuilder {
 public:
  explicit ImportBuilder(Books& b) : b_(b) {}
  // Issued by the company to the default customer: `number` as the source
  // writes it, under `series` ("" leaves the series out). The full number
  // is the series and number joined, or the number alone when it starts
  // with its series.
  ImportBuilder& issued(std::string number, std::string date, std::string series = "", std::string amount = "100",
                        std::string rate = "21");
  // Received from the default supplier.
  ImportBuilder& received(std::string number, std::string date, std::string amount = "100", std::string rate = "21");
  // The SAGA file this builder stages.
  std::string xml() const;
  // Staged and committed: the commit's answer (every invoice created, or the test fails).
  Json make();

 private:
  struct Doc {
    bool issued;
    std::string series, number, date, amount, rate;
  };
  Books& b_;
  std::vector<Doc> docs_;
};

// The issued invoice of a company whose full number is `full_number`: its id.
std::string invoice_numbered(Books& b, const std::string& full_number);

}  // namespace tavorin::books
