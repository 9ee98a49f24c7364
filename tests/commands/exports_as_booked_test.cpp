// The files other programs read say what the books say: the SAGA-type export
// of an intra-community supply names the partner's country and the supply's
// VAT treatment, so the receiving program does not book it as a domestic sale.
#include <gtest/gtest.h>

#include "support/books/books.h"

using namespace tavorin;

namespace {

// The records of a SAGA-type file as its header names the fields: ";"
// between fields, text fields in double quotes (a doubled quote inside).
std::vector<std::map<std::string, std::string>> saga_records(const std::string& file) {
  std::vector<std::vector<std::string>> rows(1);
  std::string field;
  bool quoted = false;
  const std::string body = file.substr(3);  // the byte-order mark
  for (std::size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    if (quoted) {
      if (c == '"' && i + 1 < body.size() && body[i + 1] == '"') field += '"', ++i;
      else if (c == '"') quoted = false;
      else field += c;
    } else if (c == '"') {
      quoted = true;
    } else if (c == ';') {
      rows.back().push_back(field), field.clear();
    } else if (c == '\r' && i + 1 < body.size() && body[i + 1] == '\n') {
      rows.back().push_back(field), field.clear();
      rows.emplace_back();
      ++i;
    } else {
      field += c;
    }
  }
  rows.back().push_back(field);
  std::vector<std::map<std::string, std::string>> out;
  for (std::size_t r = 1; r < rows.size(); ++r) {
    std::map<std::string, std::string> rec;
    for (std::size_t k = 0; k < rows[0].size() && k < rows[r].size(); ++k) rec[rows[0][k]] = rows[r][k];
    out.push_back(std::move(rec));
  }
  return out;
}

}  // namespace

TEST(SagaExport, AnIntraCommunitySupplyCarriesItsCountryAndTreatment) {
  books::Books b;
  const std::string de = b.partner().name("Kunde GmbH").cui("DE129273398").country("DE").make();
  struct Case {
    const char* what;
    std::string partner;
    books::Line line;
    const char* country;
    const char* vat;
  } cases[] = {
      {"intra-community supply to Germany", de, {"Marfă", "1", "1000.00", "0", "K"}, "DE", "K"},
      {"domestic sale with VAT", b.customer(), {"Servicii", "1", "100.00", "21", "S"}, "RO", "1"},
      {"domestic reverse charge", b.customer(), {"Deșeuri", "1", "200.00", "0", "AE"}, "RO", "AE"},
  };
  std::map<std::string, const Case*> by_partner_and_total;
  for (const auto& c : cases) b.invoice().to(c.partner).line(c.line).date("2026-03-10").marked();
  const Json csv = b.ok("export_saga_csv", {{"companyId", b.co}, {"dateFrom", "2026-03-01"}, {"dateTo", "2026-03-31"}});
  const auto records = saga_records(csv.get<std::string>());
  ASSERT_EQ(records.size(), 3u) << csv.get<std::string>();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string net = c.line.unit_price;
    auto it = std::find_if(records.begin(), records.end(), [&](const auto& r) { return r.at("SUMA_NET") == net; });
    ASSERT_NE(it, records.end());
    EXPECT_EQ(it->at("TARA"), c.country);
    EXPECT_EQ(it->at("TVA"), c.vat);
  }
}
