// Bank statements along the command road: the import of a camt.053 file of
// 10,000 entries (about 8 MiB) sent as the page sends it (the bytes as a JSON
// array, parsed by the dispatcher), with the peak memory it takes; and the
// listing of a 1,000-line statement with its suggestions against 100,000 open
// issued invoices. Prints figures; asserts nothing.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "bank/bank.h"
#include "bench_books.h"
#include "db/sqlite.h"
#include "state/app.h"

using namespace tavorin;

namespace {

// The sizes of the seeds. kEntries is also the number of transactions the import must report back.
constexpr int kEntries = 10000;
constexpr int kInvoices = 100000;
constexpr int kLines = 1000;

// The high-water mark of the resident set, in MiB (Linux: VmHWM).
double peak_rss_mib() {
  std::ifstream in("/proc/self/status");
  std::string line;
  // The line reads like "VmHWM: 204800 kB". substr(6) drops the label, stod skips the blanks and
  // stops before the unit, and 204800 / 1024 gives 200 MiB.
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  // Reached when the file cannot be read or has no such line. The memory counters then show 0.
  return 0;
}

// On Linux, writing 5 to clear_refs sets VmHWM back to the current resident size. The temporary
// stream is flushed and closed at the end of the statement, so the reset has taken place on
// return.
void reset_peak() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

// The variant goes into the message id, the statement id and every entry reference, so two files
// with different variants never have the same content.
std::string camt_file(int entries, int variant) {
  std::ostringstream o;
  o << R"(<?xml version="1.0" encoding="UTF-8"?>)" "\n"
    << R"(<Document xmlns="urn:iso:std:iso:20022:tech:xsd:camt.053.001.02"><BkToCstmrStmt>)"
    << "<GrpHdr><MsgId>BENCH-" << variant << "</MsgId><CreDtTm>2024-02-01T08:00:00</CreDtTm></GrpHdr>"
    << "<Stmt><Id>STMT-" << variant << "</Id><CreDtTm>2024-02-01T08:00:00</CreDtTm>"
    << "<Acct><Id><IBAN>RO49AAAA1B31007593840000</IBAN></Id><Ccy>RON</Ccy></Acct>";
  long long total = 0;
  // The closing balance stands before the entries in the file, so the sum is made in a pass of its
  // own. It must use the same amount formula as the entries below. For 10,000 entries: 11 full
  // cycles of 494,550 plus 14,950 for the last 100 make 5,455,000, with an opening balance of 0.
  for (int i = 0; i < entries; ++i) total += 100 + i % 900;
  o << R"(<Bal><Tp><CdOrPrtry><Cd>OPBD</Cd></CdOrPrtry></Tp><Amt Ccy="RON">0.00</Amt><CdtDbtInd>CRDT</CdtDbtInd>)"
    << "<Dt><Dt>2024-01-01</Dt></Dt></Bal>";
  char closing[32];
  std::snprintf(closing, sizeof closing, "%lld.00", total);
  o << R"(<Bal><Tp><CdOrPrtry><Cd>CLBD</Cd></CdOrPrtry></Tp><Amt Ccy="RON">)" << closing
    << "</Amt><CdtDbtInd>CRDT</CdtDbtInd><Dt><Dt>2024-01-31</Dt></Dt></Bal>";
  for (int i = 0; i < entries; ++i) {
    char day[16];
    // Days run from 01 to 28, inside the period between the two balance dates.
    std::snprintf(day, sizeof day, "2024-01-%02d", i % 28 + 1);
    // The amount appears twice, for the entry and for its transaction, and both must match the sum
    // above. The debtor's IBAN is a 19-character prefix plus five digits, 24 characters in all,
    // which holds while i stays below 90,000.
    o << "<Ntry><NtryRef>" << variant << "-" << i << R"(</NtryRef><Amt Ccy="RON">)" << (100 + i % 900)
      << ".00</Amt><CdtDbtInd>CRDT</CdtDbtInd><Sts>BOOK</Sts><BookgDt><Dt>" << day << "</Dt></BookgDt><ValDt><Dt>"
      << day << "</Dt></ValDt><BkTxCd><Domn><Cd>PMNT</Cd><Fmly><Cd>RCDT</Cd><SubFmlyCd>ESCT</SubFmlyCd></Fmly></Domn>"
      << "</BkTxCd><NtryDtls><TxDtls><Refs><EndToEndId>E2E-" << variant << "-" << i
      << "</EndToEndId></Refs><AmtDtls><TxAmt><Amt Ccy=\"RON\">" << (100 + i % 900)
      << ".00</Amt></TxAmt></AmtDtls><RltdPties><Dbtr><Nm>Client Numarul " << i
      << " SRL</Nm><PstlAdr><StrtNm>Strada Lunga</StrtNm><BldgNb>" << i % 300
      << "</BldgNb><TwnNm>Cluj-Napoca</TwnNm><Ctry>RO</Ctry></PstlAdr></Dbtr><DbtrAcct><Id><IBAN>RO66BACX00000012345"
      << (10000 + i) << "</IBAN></Id></DbtrAcct></RltdPties><RmtInf><Ustrd>Plata factura FCT-" << (1000 + i)
      << " conform contract de prestari servicii nr. " << i % 97 << " din 2023, CUI:RO" << (10000000 + i)
      << "</Ustrd></RmtInf></TxDtls></NtryDtls><AddtlNtryInf>Incasare OP client " << i
      << " — transfer intrabancar</AddtlNtryInf></Ntry>";
  }
  o << "</Stmt></BkToCstmrStmt></Document>\n";
  return o.str();
}

std::string import_args(const std::string& company, const std::string& file) {
  std::string out = R"({"companyId":")" + company + R"(","sourceFormat":"CAMT053","bankAccountId":null,"fileBytes":[)";
  // A byte takes at most four characters, three digits and a comma, so the string does not grow
  // again in the loop.
  out.reserve(out.size() + file.size() * 4);
  // Read as unsigned char so that bytes above 127 stay positive: the dash in the entry text is
  // sent as 226,128,148. As signed char they would come out negative.
  for (unsigned char c : file) {
    out += std::to_string(static_cast<int>(c));
    out += ',';
  }
  // Turns the last comma into the closing bracket. The file must not be empty, or the opening
  // bracket would be overwritten.
  out.back() = ']';
  out += '}';
  return out;
}

void BM_ImportCamt053TenThousandEntries(benchmark::State& state) {
  bench::BenchBooks b("bank-import");
  const std::string co = b.create_company();
  int variant = 0;
  double peak = 0, file_mib = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string file = camt_file(kEntries, ++variant);
    file_mib = static_cast<double>(file.size()) / (1024.0 * 1024.0);
    std::string args = import_args(co, file);
    // Reset after the file and the arguments are built, so their memory is part of the baseline
    // and the peak shows what the import adds on top.
    reset_peak();
    const double before = peak_rss_mib();
    state.ResumeTiming();
    // The arguments go in as raw text, so parsing the large JSON array is part of the time. They
    // are moved, not copied, which keeps a second copy out of the peak.
    auto r = cmd::invoke_raw(*b.app, "import_bank_statement", std::move(args));
    state.PauseTiming();
    if (!r.ok) throw std::runtime_error("import_bank_statement: " + cmd::wire_text(std::move(r)));
    peak = std::max(peak, peak_rss_mib() - before);
    state.ResumeTiming();
  }
  state.counters["file_MiB"] = file_mib;
  state.counters["peak_extra_MiB"] = peak;
}
BENCHMARK(BM_ImportCamt053TenThousandEntries)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseRealTime();

// The import's own part of the same work: the file's bytes handed over as
// bytes, without the JSON array the page sends them in.
void BM_ImportCamt053OwnPart(benchmark::State& state) {
  bench::BenchBooks b("bank-import-own");
  const std::string co = b.create_company();
  int variant = 0;
  double peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string file = camt_file(kEntries, ++variant);
    reset_peak();
    const double before = peak_rss_mib();
    state.ResumeTiming();
    // No bank account is given, matching the null in import_args.
    const Json r = bank::import_statement(*b.app->state()->pool, co, "CAMT053", file, std::nullopt);
    state.PauseTiming();
    // Checked with the clock stopped. An import that stored fewer entries would otherwise give a
    // figure that looks too good.
    if (r["importedTxns"] != kEntries) throw std::runtime_error("the import stored " + r["importedTxns"].dump());
    peak = std::max(peak, peak_rss_mib() - before);
    state.ResumeTiming();
  }
  state.counters["peak_extra_MiB"] = peak;
}
BENCHMARK(BM_ImportCamt053OwnPart)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();

struct ListingBooks : bench::BenchBooks {
  std::string co, statement = "stmt-bench";
  ListingBooks() : BenchBooks("bank-list") {
    co = create_company();
    auto c = app->state()->pool->acquire();
    // One transaction for the whole seed, which spares a commit per row.
    db::Transaction tx(*c);
    c->exec("INSERT INTO contacts (id, company_id, contact_type, legal_name, cui) VALUES ('k-1', '" + co +
            "', 'CUSTOMER', 'Client SRL', 'RO111')");
    auto inv = c->prepare(
        "INSERT INTO invoices (id, company_id, contact_id, series, number, full_number, issue_date, due_date, "
        "currency, subtotal_amount, vat_amount, total_amount, status) VALUES (?1, ?2, 'k-1', 'F', ?3, ?4, ?5, ?5, "
        "'RON', '0', '0', ?6, 'VALIDATED')");
    char date[16], amount[32];
    for (int i = 0; i < kInvoices; ++i) {
      // For i = 5123 this gives the date 2025-12-28 and the amount 223.23. Days stop at 28, so the
      // date exists in every month.
      std::snprintf(date, sizeof date, "2025-%02d-%02d", i % 12 + 1, i % 28 + 1);
      std::snprintf(amount, sizeof amount, "%d.%02d", 100 + i % 5000, i % 100);
      inv.bind(1, "inv-" + std::to_string(i)).bind(2, co).bind(3, i + 1).bind(4, "F-" + std::to_string(i + 1));
      inv.bind(5, std::string(date)).bind(6, std::string(amount));
      inv.run();
      inv.reset();
    }
    auto pay = c->prepare(
        "INSERT INTO payments (id, invoice_id, company_id, amount, currency, paid_at, method) VALUES (?1, ?2, ?3, "
        "'10.00', 'RON', '2025-06-01', 'transfer')");
    // Pays 10.00 on every second invoice. The smallest total is 100.00, so all of these stay
    // partly unpaid and the listing has payments to take into account.
    for (int i = 0; i < kInvoices / 2; ++i) {
      pay.bind(1, "pay-" + std::to_string(i)).bind(2, "inv-" + std::to_string(i * 2)).bind(3, co);
      pay.run();
      pay.reset();
    }
    c->prepare("INSERT INTO bank_statements (id, company_id, source_format, content_hash) VALUES (?1, ?2, 'MT940', "
               "'bench')")
        .bind(1, statement)
        .bind(2, co)
        .run();
    // The transaction id also serves as txn_hash, which makes the hash differ on every line.
    auto line = c->prepare(
        "INSERT INTO bank_transactions (id, statement_id, company_id, booking_date, amount, currency, reference, "
        "txn_hash) VALUES (?1, ?2, ?3, '2025-12-01', ?4, 'RON', ?5, ?1)");
    for (int i = 0; i < kLines; ++i) {
      // Every fourth line is a debit. For i = 3 the amount is -211.03: 100 + 3 x 37 = 211, with
      // the sign written apart.
      std::snprintf(amount, sizeof amount, "%s%d.%02d", i % 4 == 3 ? "-" : "", 100 + (i * 37) % 5000, i % 100);
      line.bind(1, "txn-" + std::to_string(i)).bind(2, statement).bind(3, co).bind(4, std::string(amount));
      // Names invoices F-0 to F-6993 in steps of seven. The first line matches no invoice number,
      // since those start at F-1.
      line.bind(5, "plata factura F-" + std::to_string(i * 7));
      line.run();
      line.reset();
    }
    tx.commit();
    // Gives SQLite's planner statistics on the filled tables, so the listing runs with plans
    // chosen for this size.
    c->exec("ANALYZE");
  }
};

void BM_ListBankTransactions1000LinesAgainst100kInvoices(benchmark::State& state) {
  // Static because the library calls this function several times, to settle the iteration count
  // and for each repetition. The books are built once, on the first call and before the timed
  // loop.
  static ListingBooks b;
  const std::string args = R"({"statementId":")" + b.statement + R"(","companyId":")" + b.co + R"("})";
  std::size_t suggestions = 0;
  for (auto _ : state) {
    auto r = cmd::invoke(*b.app, "list_bank_transactions", Json::parse(args));
    if (!r.ok) throw std::runtime_error("list_bank_transactions failed");
    // Set back each time, so the counter shows the suggestions of one listing, not a sum over the
    // iterations.
    suggestions = 0;
    for (const auto& l : r.value) suggestions += l["suggestions"].size();
  }
  state.counters["suggestions"] = static_cast<double>(suggestions);
}
BENCHMARK(BM_ListBankTransactions1000LinesAgainst100kInvoices)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

}  // namespace
