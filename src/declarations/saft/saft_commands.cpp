// The D406 commands: the official audit file as a preview (capped) and as an
// export (streamed to a file, validated, filed with its months locked in one
// commit), and the simple extract of the issued invoices.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

#include "commands/families.h"
#include "declarations/export_road.h"
#include "dividends/dividend_declarations.h"
#include "declarations/saft/saft_document.h"
#include "declarations/saft/saft_params.h"
#include "invoices/saft_reads.h"
#include "payments/saft_reads.h"
#include "ledger/fx_vat.h"
#include "ledger/gl_generation.h"
#include "ledger/posting.h"
#include "ledger/vat_aggregates.h"
#include "state/app.h"
#include "support/dates.h"
#include "support/ids.h"
#include "support/dest_path.h"
#include "support/pending_file.h"
#include "support/xml_writer.h"

namespace tavorin::cmd {

namespace {

namespace saft = decl::saft;
using support::Decimal;

// The file's bytes into the temporary file of the export, written on a
// thread of their own: the reading thread gathers them into 8 MiB stretches
// and goes on reading the books while the stretch before is written, so the
// file's writing and the books' reading take the time of the longer, not of
// both. Each stretch is sent to the disk as it is written: it starts its own
// write-back and waits for the stretch before it, so some 16 MiB of the file
// at most wait in the page cache. Left to the final sync, a gigabyte of it
// would be written out at once, and every sync of the disk meanwhile (a
// save's commit beside the export) would wait behind it. The final sync
// (PendingFile::finish) still makes the file durable; these only spread its
// work, and a failure of theirs comes back from that sync. A failed write
// comes back from the next `put` or from `finish`.
class FileSink : public saft::Sink {
 public:
  explicit FileSink(support::PendingFile& f)
      : f_(f), fd_(::open(f.temp_path().c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW)) {
    filling_.reserve(kStretch + kSlack);
    writing_.reserve(kStretch + kSlack);
    thread_ = std::thread([this] { run(); });
  }
  ~FileSink() override {
    stop();
    if (fd_ >= 0) ::close(fd_);
  }
  FileSink(const FileSink&) = delete;
  FileSink& operator=(const FileSink&) = delete;
  void put(std::string_view bytes) override {
    filling_.append(bytes);
    if (filling_.size() >= kStretch) hand_over();
  }
  // Everything given written to the temporary file (not yet synced).
  void finish() {
    hand_over();
    {
      std::unique_lock lk(mu_);
      done_.wait(lk, [&] { return !busy_; });
    }
    stop();
    if (error_) std::rethrow_exception(error_);
  }

 private:
  static constexpr off_t kStretch = 8 << 20;
  // A put's bytes past the stretch: the writer's chunks are 64 KiB and more.
  static constexpr std::size_t kSlack = 1 << 20;

  // The stretch gathered goes to the writing thread once the one before is written.
  void hand_over() {
    std::unique_lock lk(mu_);
    done_.wait(lk, [&] { return !busy_; });
    if (error_) std::rethrow_exception(error_);
    if (filling_.empty()) return;
    filling_.swap(writing_);
    filling_.clear();
    busy_ = true;
    wanted_.notify_one();
  }
  void stop() {
    {
      std::lock_guard lk(mu_);
      stopped_ = true;
      wanted_.notify_one();
    }
    if (thread_.joinable()) thread_.join();
  }
  void run() {
    std::unique_lock lk(mu_);
    for (;;) {
      wanted_.wait(lk, [&] { return busy_ || stopped_; });
      if (!busy_) return;
      lk.unlock();
      std::exception_ptr failed;
      try {
        write(writing_);
      } catch (...) {
        failed = std::current_exception();
      }
      lk.lock();
      if (failed && !error_) error_ = failed;
      busy_ = false;
      done_.notify_one();
    }
  }
  void write(std::string_view bytes) {
    f_.write(bytes);
    written_ += static_cast<off_t>(bytes.size());
    if (fd_ < 0 || written_ - started_ < kStretch) return;
    ::sync_file_range(fd_, started_, written_ - started_, SYNC_FILE_RANGE_WRITE);
    if (started_ > 0)
      ::sync_file_range(fd_, previous_, started_ - previous_,
                        SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
    previous_ = started_;
    started_ = written_;
  }

  support::PendingFile& f_;
  int fd_;
  // The writing thread's own.
  off_t written_ = 0, started_ = 0, previous_ = 0;
  // The reading thread's own.
  std::string filling_;
  // The writing thread's while busy_, else the reading thread's.
  std::string writing_;
  std::mutex mu_;
  std::condition_variable wanted_, done_;
  bool busy_ = false, stopped_ = false;
  std::exception_ptr error_;
  std::thread thread_;
};

// What the annual file (which locks no month) rests on, cheap to read again
// at the filing: the count of
// writes to the company's journals of every month up to the period's last
// (the period's entries and every opening balance), and the period's
// invoices and payments, which have no journal until the month's generation
// books them. The file is streamed from one snapshot, so it is always one
// moment of the books; the filing refuses it only when what it rests on
// changed since that moment (it would lock a month on a file without that
// document), never for a partner or a product saved meanwhile.
std::string period_fingerprint(db::Connection& c, const saft::SaftRequest& r) {
  return ledger::journal_changes(c, r.company.id, "0000-00", r.last.substr(0, 7)) + "|" +
         invoicing::saft_documents_mark(c, r.company.id, r.first, r.last) + "|" +
         payments::saft_payments_mark(c, r.company.id, r.first, r.last);
}

// How many months of a period are posted again at once. Each month's run
// holds one of the pool's five connections from its start to its end. Three
// at a time were slower than two: their writes take the one write lock in
// turn, and each commit's sync then waits on the others' and on the
// checkpointer's.
constexpr std::size_t kMonthsAtOnce = 2;

// The ledger of every unlocked month of the period posted again from its
// documents; documents without a usable rate refuse the file. A month's run
// reads its own documents and its own month's journals (a journal it takes
// from another month is checked again on its write transaction, as against
// any other writer), so the months are posted side by side (kMonthsAtOnce),
// each run on its own connection
// (reading and building on a snapshot, then its short write, the writes
// taking SQLite's write lock one after the other). The answer is that of
// one month after the other: the earliest month's refusal, else the
// documents without a rate in the months' order. A month not yet begun when
// another is refused is not posted.
// After each month is posted the event "gl_generation_progress" names it with
// the months of the period done and in it, as the ledger's own generation
// does: the locked months count as done from the start (their ledger stays
// as filed), so the count is of the file's months and the screen that asked
// checks it against its period. The months end in any order; the count still
// rises with each event.
//
// With `held` (the export's), each month takes its lock on the write
// transaction that posts its ledger: from then on nothing is saved into it,
// so the file read after carries the ledger of the documents it lists.
void regenerate_saft_ledger(App& app, db::Pool& pool, const std::string& company_id, const saft::Period& p,
                            decl::HeldFilingLocks* held) {
  const auto locked_list = ledger::locked_periods_between(pool, company_id, p.first, p.last);
  const std::set<std::string> locked(locked_list.begin(), locked_list.end());
  const auto [y0, m0] = saft::parse_year_month(p.first);
  const auto [y1, m1] = saft::parse_year_month(p.last);
  struct Month {
    std::string from, to;
    std::vector<std::string> no_rate;
    std::exception_ptr refused;
  };
  std::vector<Month> months;
  std::size_t in_period = 0;
  for (long long y = y0, m = m0; y < y1 || (y == y1 && m <= m1);) {
    ++in_period;
    char key[32];
    std::snprintf(key, sizeof key, "%04lld-%02lld", y, m);
    if (!locked.count(key)) {
      char to[40];
      std::snprintf(to, sizeof to, "%s-%02d", key, saft::last_day_of_month(static_cast<int>(y), static_cast<int>(m)));
      months.push_back({std::string(key) + "-01", to, {}, nullptr});
    }
    if (++m > 12) {
      m = 1;
      ++y;
    }
  }
  std::atomic<std::size_t> next{0};
  std::atomic<bool> refused{false};
  // Counted and told under one lock, so the events come with their counts rising.
  std::mutex telling;
  std::size_t done = in_period - months.size();
  auto told = [&](const std::string& from) {
    std::lock_guard hold(telling);
    app.emit("gl_generation_progress", Json{{"companyId", company_id},
                                            {"month", from.substr(0, 7)},
                                            {"monthsDone", ++done},
                                            {"monthsTotal", in_period}});
  };
  auto post_months = [&] {
    for (std::size_t i; !refused && (i = next++) < months.size();) {
      Month& month = months[i];
      try {
        try {
          ledger::MonthWrite lock;
          if (held) lock = [&](db::Connection& tx, const std::string& m) { held->take(tx, m); };
          month.no_rate =
              ledger::generate_gl_journals(pool, company_id, month.from, month.to, {}, lock).skipped_no_rate_refs;
        } catch (const AppError& e) {
          // A month locked since the locks were read (another export filed it
          // meanwhile) keeps its ledger, as a month locked before would.
          if (e.kind() != AppError::Kind::Validation) throw;
          if (ledger::locked_periods_between(pool, company_id, month.from, month.to).empty()) throw;
        }
        told(month.from);
      } catch (...) {
        month.refused = std::current_exception();
        refused = true;
      }
    }
  };
  std::vector<std::thread> beside;
  try {
    for (std::size_t k = 1; k < std::min(kMonthsAtOnce, months.size()); ++k) beside.emplace_back(post_months);
  } catch (const std::system_error&) {
    // No thread to be had: the months are posted by fewer at once.
  }
  post_months();
  for (auto& t : beside) t.join();
  std::vector<std::string> no_rate;
  for (const auto& month : months) {
    if (month.refused) std::rethrow_exception(month.refused);
    no_rate.insert(no_rate.end(), month.no_rate.begin(), month.no_rate.end());
  }
  if (!no_rate.empty()) throw AppError::validation(ledger::missing_rate_text(no_rate));
  // What the months wrote copied into the database file before the file's
  // snapshot begins: a snapshot begun on a WAL not yet all copied reads each
  // of its pages from the WAL file (and looks every page up there) for the
  // whole export, instead of through the database file's map.
  auto c = pool.acquire();
  c->checkpoint_passive(2000);
}

saft::SaftRequest prepare(App& app, AppState& state, const saft::SaftOfficialParams& params, saft::Period& p,
                          decl::HeldFilingLocks* held = nullptr) {
  p = saft::saft_period_bounds(params.year, params.month, params.quarter);
  saft::SaftRequest r;
  r.company = db::load_company(*state.pool, params.company_id);
  r.first = p.first;
  r.last = p.last;
  r.annual = p.annual;
  // Refusals that depend on the company come before anything is stored.
  if (!dividends::legal_representative_of(r.company)) throw AppError::validation(dividends::kRepresentativeMissing);
  if (!p.annual) regenerate_saft_ledger(app, *state.pool, r.company.id, p, held);
  return r;
}

Json preview_saft_official_xml(Ctx& cx, AppState& state, saft::SaftOfficialParams params) {
  saft::Period p;
  const saft::SaftRequest r = prepare(cx.app, state, params, p);
  saft::CappedBuffer buf(saft::kPreviewCap);
  auto c = state.pool->acquire();
  db::Transaction tx(*c, db::Transaction::Mode::Deferred);
  saft::write_saft_document(*c, r, buf);
  tx.commit();
  return buf.take();
}

Json export_saft_official(Ctx& cx, AppState& state, saft::SaftOfficialParams params, bool skip_duk_override) {
  const auto duk = decl::load_duk_setup(*state.pool, cx.app.app_data_dir());
  // The destination first: a refused path reads and regenerates nothing.
  support::validate_dest_path(params.dest_path, duk.data_dir);
  // The months of a monthly or quarterly file are locked as their ledger is
  // posted, before the file is read: a save into them meanwhile is refused
  // with the filing's reason, and the export is refused for none. The annual
  // file posts and locks nothing; it is checked again at its filing.
  decl::HeldFilingLocks held(*state.pool, params.company_id, "SAFT", new_id());
  saft::Period p;
  const saft::SaftRequest r = prepare(cx.app, state, params, p, &held);

  decl::StreamedExport ex;
  ex.destination = params.dest_path;
  ex.form = decl::DeclFormKind::D406;
  ex.skip_duk_override = skip_duk_override;
  ex.filing.company_id = r.company.id;
  ex.filing.kind = "SAFT";
  ex.filing.period = p.filing_period;
  ex.filing.lock_months = p.lock_months;
  ex.filing.id = held.filing_id();
  ex.write = [&](db::Connection& c, support::PendingFile& file) {
    FileSink sink(file);
    saft::write_saft_document(c, r, sink);
    sink.finish();
    return period_fingerprint(c, r);
  };
  if (p.annual)
    ex.digest = [&](db::Connection& c) { return period_fingerprint(c, r); };
  else
    ex.held = &held;
  return decl::serialize_decl_export_result(decl::export_streamed_declaration(*state.pool, duk, ex));
}

// ---- the simple extract ------------------------------------------------------------

std::string display(const Decimal& v) { return v.to_fixed(2, support::Rounding::HalfEven); }

std::string simple_tax_code(std::string_view category, const Decimal& rate) {
  if (category == "S") {
    for (int r : {5, 9, 11})
      if (rate == Decimal::from_int(r)) return "AA";
    return "S";
  }
  if (category == "AE") return "AE";
  for (const char* x : {"E", "K", "O", "Z", "G"})
    if (category == x) return x;
  return "S";
}

struct ExtractLine {
  std::int64_t position = 0;
  std::string description, category;
  Decimal qty, price, rate, net, vat, total;
};
struct ExtractInvoice {
  std::string id, number, date, client_name, client_cui, currency;
  Decimal net, vat, total;
  std::optional<double> rate;
  bool storno = false;
  std::vector<ExtractLine> lines;
};

void push(std::string& out, int indent, std::string_view name, std::string_view value) {
  out.append(static_cast<std::size_t>(indent), ' ');
  out += '<';
  out += name;
  out += '>';
  out += value;
  out += "</";
  out += name;
  out += ">\n";
}
void tag(std::string& out, int indent, std::string_view text) {
  out.append(static_cast<std::size_t>(indent), ' ');
  out += text;
  out += '\n';
}

void write_extract_invoice(std::string& out, const ExtractInvoice& inv) {
  const auto rate = ledger::usable_rate(inv.rate);
  auto ron = [&](const Decimal& a) { return ledger::amount_in_ron(a, inv.currency, rate); };
  const auto esc = [](std::string_view t) { return support::escape_xml_text(t); };
  tag(out, 6, "<Invoice>");
  push(out, 8, "InvoiceNo", esc(inv.number));
  push(out, 8, "InvoiceDate", inv.date);
  push(out, 8, "InvoiceType", inv.storno ? "381" : "380");
  push(out, 8, "CustomerName", esc(inv.client_name));
  push(out, 8, "CustomerTaxID", esc(inv.client_cui));
  push(out, 8, "NetTotal", display(ron(inv.net)));
  push(out, 8, "VatTotal", display(ron(inv.vat)));
  push(out, 8, "GrossTotal", display(ron(inv.total)));
  push(out, 8, "Currency", esc(inv.currency));
  tag(out, 8, "<Lines>");
  std::map<std::pair<std::string, std::string>, std::pair<Decimal, Decimal>> groups;
  for (const auto& l : inv.lines) {
    const Decimal net = ron(l.net), vat = ron(l.vat);
    tag(out, 10, "<Line>");
    push(out, 12, "LineNumber", std::to_string(l.position));
    push(out, 12, "Description", esc(l.description));
    push(out, 12, "Quantity", display(l.qty));
    push(out, 12, "UnitPrice", display(ron(l.price)));
    push(out, 12, "TaxCode", simple_tax_code(l.category, l.rate));
    push(out, 12, "TaxPercentage", display(l.rate));
    push(out, 12, "NetAmount", display(net));
    push(out, 12, "TaxAmount", display(vat));
    push(out, 12, "GrossAmount", display(ron(l.total)));
    tag(out, 10, "</Line>");
    auto& g = groups[{display(l.rate), l.category}];
    g.first += net;
    g.second += vat;
  }
  tag(out, 8, "</Lines>");
  if (!inv.lines.empty()) {
    tag(out, 8, "<DocumentTotals>");
    for (const auto& [key, sums] : groups) {
      tag(out, 10, "<TaxInformation>");
      push(out, 12, "TaxCode", simple_tax_code(key.second, support::parse_decimal_or_zero(key.first)));
      push(out, 12, "TaxPercentage", key.first);
      push(out, 12, "TaxBaseAmount", display(sums.first));
      push(out, 12, "TaxAmount", display(sums.second));
      tag(out, 10, "</TaxInformation>");
    }
    tag(out, 8, "</DocumentTotals>");
  }
  tag(out, 6, "</Invoice>");
}

Json export_saft_d406(Ctx&, AppState& state, saft::SaftParams params) {
  const saft::Period p = saft::saft_period_bounds(params.year, params.month, std::nullopt);
  auto c = state.pool->acquire();
  db::Transaction tx(*c, db::Transaction::Mode::Deferred);
  const db::Company co = db::load_company(*c, params.company_id);
  std::string out;
  out.reserve(32768);
  out += "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<AuditFile xmlns=\"urn:StandardAuditFile-Taxation-Financial:RO\"\n";
  tag(out, 11, "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">");
  tag(out, 2, "<Header>");
  push(out, 4, "AuditFileVersion", "1.0");
  push(out, 4, "AuditFileCountry", "RO");
  push(out, 4, "AuditFileDateCreated", support::escape_xml_text(dates::local_today_text()));
  push(out, 4, "SoftwareCompanyName", saft::kSoftwareCompanyName);
  push(out, 4, "SoftwareID", App::kName);
  push(out, 4, "SoftwareVersion", App::kVersion);
  tag(out, 4, "<Company>");
  push(out, 6, "RegistrationNumber", support::escape_xml_text(co.cui));
  push(out, 6, "Name", support::escape_xml_text(co.legal_name));
  tag(out, 4, "</Company>");
  push(out, 4, "DefaultCurrencyCode", "RON");
  tag(out, 4, "<SelectionCriteria>");
  push(out, 6, "SelectionStartDate", p.first);
  push(out, 6, "SelectionEndDate", p.last);
  tag(out, 4, "</SelectionCriteria>");
  tag(out, 2, "</Header>");
  tag(out, 2, "<SourceDocuments>");
  tag(out, 4, "<SalesInvoices>");
  ExtractInvoice inv;
  bool have = false;
  invoicing::for_each_saft_sales_row(*c, co.id, p.first, p.last, [&](const invoicing::SaftSalesRow& r) {
    if (!have || inv.id != r.id) {
      if (have) write_extract_invoice(out, inv);
      inv = ExtractInvoice{std::string(r.id),          std::string(r.full_number), std::string(r.issue_date),
                           std::string(r.client_name), std::string(r.contact_cui), std::string(r.currency),
                           r.net,                      r.vat,                      r.total,
                           r.exchange_rate,            r.storno,                   {}};
      have = true;
    }
    if (r.has_line)
      inv.lines.push_back({r.position, std::string(r.line_description), std::string(r.vat_category), r.quantity,
                           r.unit_price, r.vat_rate, r.line_net, r.line_vat, r.line_total});
  });
  if (have) write_extract_invoice(out, inv);
  tx.commit();
  tag(out, 4, "</SalesInvoices>");
  tag(out, 2, "</SourceDocuments>");
  tag(out, 0, "</AuditFile>");
  return out;
}

void register_saft_commands(CommandTable& t) {
  t.add("preview_saft_official_xml", Mode::Async, preview_saft_official_xml, {"state", "params"});
  t.add("export_saft_official", Mode::Async, export_saft_official, {"state", "params", "skipDukOverride"});
  t.add("export_saft_d406", Mode::Async, export_saft_d406, {"state", "params"});
}

const FamilyRegistrar kFamily("declarations_saft", register_saft_commands);

}  // namespace

}  // namespace tavorin::cmd
