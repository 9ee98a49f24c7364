/*
 * Writes the collected invoices as one SAGA XML file, has the program stage and commit it, and
 * checks that as many invoices were created as were asked for. issued() and received() only
 * collect; nothing reaches the program until make(), which takes its file from xml(). The commit
 * answers with counts, so a test that needs an issued invoice's id finds it afterwards by its full
 * number.
 */
#include "support/books/imports.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "support/books/books.h"
#include "support/xml_writer.h"

namespace tavorin::books {

namespace {

// "2026-03-05" as the export writes it: "05.03.2026".
std::string dotted(const std::string& iso) { return iso.substr(8, 2) + "." + iso.substr(5, 2) + "." + iso.substr(0, 4); }

// The value is escaped, so a name or number may hold "&" or "<"; the tag name is written as it is.
std::string tag(const std::string& name, const std::string& value) {
  return "<" + name + ">" + support::escape_xml_text(value) + "</" + name + ">";
}

}  // namespace

ImportBuilder& ImportBuilder::issued(std::string number, std::string date, std::string series, std::string amount,
                                     std::string rate) {
  // The braces follow the order of Doc's fields (series before number), not the order of the
  // parameters.
  docs_.push_back({true, std::move(series), std::move(number), std::move(date), std::move(amount), std::move(rate)});
  return *this;
}

ImportBuilder& ImportBuilder::received(std::string number, std::string date, std::string amount, std::string rate) {
  docs_.push_back({false, "", std::move(number), std::move(date), std::move(amount), std::move(rate)});
  return *this;
}

std::string ImportBuilder::xml() const {
  // The company's own CUI goes on the supplier's side of an issued invoice and on the client's
  // side of a received one; that is what sets the two directions apart in the file.
  const std::string us = b_.company_options.cui;
  std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Facturi>";
  for (const auto& d : docs_) {
    x += "<Factura><Antet>";
    if (d.issued) {
      x += tag("FurnizorCIF", us) + tag("ClientNume", "Client SRL") + tag("ClientCIF", "RO18547290");
    } else {
      x += tag("FurnizorCIF", "RO16341004") + tag("FurnizorNume", "Furnizor SRL") + tag("ClientCIF", us);
    }
    x += tag("FacturaNumar", d.number);
    if (!d.series.empty()) x += tag("FacturaSerie", d.series);
    // The quantity is 1, so the price is also the line's net: "100" at "21" is 100 net and 21 VAT.
    x += tag("FacturaData", dotted(d.date)) + "</Antet><Detalii><Continut><Linie>" + tag("Descriere", "Servicii") +
         tag("Cantitate", "1") + tag("Pret", d.amount) + tag("ProcTVA", d.rate) + "</Linie></Continut></Detalii></Factura>";
  }
  return x + "</Facturi>";
}

Json ImportBuilder::make() {
  static int files = 0;
  const std::filesystem::path file = b_.t.dir() / ("import-saga-" + std::to_string(++files) + ".xml");
  // The stream is a temporary, closed at the end of this statement, so the whole file is on disk
  // before the stage command reads it.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << xml();
  const Json staged = b_.ok("import_wave_c_stage",
                            {{"companyId", b_.co}, {"source", "SAGA_XML"}, {"filePaths", Json::array({file.string()})}});
  // The commit works on the batch the stage made, so the batchId has to come from that answer.
  const Json done = b_.ok("import_wave_c_commit", {{"companyId", b_.co}, {"batchId", staged["batchId"]}});
  std::filesystem::remove(file);
  // An invoice the import leaves out does not go unnoticed: 1 created of 2 collected throws, with
  // the commit's answer in the message.
  const auto created = done["invoices"]["created"].get<std::size_t>();
  if (created != docs_.size())
    throw std::runtime_error("import_wave_c_commit created " + std::to_string(created) + " of " +
                             std::to_string(docs_.size()) + " invoices: " + compact(done));
  return done;
}

std::string invoice_numbered(Books& b, const std::string& full_number) {
  std::string quoted;
  // A quote is doubled for the SQL literal: "A'1" becomes "A''1".
  for (char c : full_number) quoted += c == '\'' ? std::string("''") : std::string(1, c);
  const std::string id = fixture::q_text(b.t, "SELECT id FROM invoices WHERE company_id = '" + b.co +
                                                  "' AND full_number = '" + quoted + "'");
  if (id == "NULL") throw std::runtime_error("no invoice numbered " + full_number);
  return id;
}

}  // namespace tavorin::books
