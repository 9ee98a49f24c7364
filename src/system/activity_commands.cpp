// The activity log of a company: its invoice, company and recurring-template
// actions from the audit log, plus the background task runs of the whole
// installation. Read-only.
#include <cstdio>
#include <map>

#include "commands/families.h"
#include "companies/companies.h"
#include "db/audit.h"
#include "ledger/journal_documents.h"
#include "support/csv.h"

namespace tavorin::cmd {

namespace {

using Entry = db::ActivityEntry;

// Days since 1970-01-01 to a proleptic Gregorian date.
void civil_from_days(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
  // Moves day 0 to 0000-03-01. Counting years from March puts the leap day last, so month lengths
  // follow one formula.
  z += 719468;
  // An era is 400 years, or 146097 days. The adjustment for negative z makes the division round
  // down, which keeps doe between 0 and 146096.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days before dividing by 365. For 1970-01-01, z is 719468, era 4 and doe
  // 135080, so yoe is (135080 - 92 + 3 - 0) / 365 = 369 and y starts as 1969.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // mp counts months from March as 0. Continuing the example, doy is 306 and mp is 1532 / 153 =
  // 10, which gives day 1 and month 1.
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  // January and February belong to the year that began the March before, so the calendar year is
  // one more: 1969 becomes 1970.
  if (m <= 2) ++y;
}

std::string utc_time_text(std::int64_t t) {
  // Four-digit years only; anything beyond is written as the number itself.
  constexpr std::int64_t kMin = -62167219200;  // 0000-01-01 00:00:00
  constexpr std::int64_t kMax = 253402300799;  // 9999-12-31 23:59:59
  if (t < kMin || t > kMax) return std::to_string(t);
  std::int64_t days = t / 86400, secs = t % 86400;
  // Division rounds towards zero, so times before 1970 leave a negative remainder. For t = -1,
  // days 0 and secs -1 become -1 and 86399, which prints as 1969-12-31 23:59:59.
  if (secs < 0) {
    secs += 86400;
    --days;
  }
  std::int64_t y;
  unsigned m, d;
  civil_from_days(days, y, m, d);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u %02lld:%02lld:%02lld", static_cast<long long>(y), m, d,
                static_cast<long long>(secs / 3600), static_cast<long long>(secs / 60 % 60),
                static_cast<long long>(secs % 60));
  return buf;
}

// What the entry did, as the activity card says it.
std::string action_text(std::string_view action) {
  // std::less<> lets find take the string_view directly, without building a string for each
  // lookup.
  static const std::map<std::string, std::string, std::less<>> texts = {
      {"background_task_run", "Sarcină automată"},
      {"invoice_created", "Factură creată"},
      {"invoice_updated", "Factură modificată"},
      {"invoice_deleted", "Factură ștearsă"},
      {"invoice_stornoed", "Factură de stornare emisă"},
      {"invoice_duplicated", "Factură duplicată"},
      {"invoice_submitted_anaf", "Factură trimisă la ANAF"},
      {"company_created", "Companie creată"},
      {"company_updated", "Datele companiei modificate"},
      {"recurring_updated", "Factură recurentă modificată"},
  };
  const auto it = texts.find(action);
  // An action missing from the table is shown under its own code, so a new one still appears in
  // the log.
  return it == texts.end() ? std::string(action) : it->second;
}

std::string task_text(std::string_view task) {
  if (task == "sync_spv_messages") return "sincronizarea mesajelor și facturilor primite din SPV";
  if (task == "poll_status") return "verificarea stării facturilor trimise la ANAF";
  return std::string(task);
}

// The result as words: a run's {"result": ...} answer, an invoice's number, a
// template's new state; a text that is none of these as it was written.
std::string result_text(const db::ActivityEntry& e) {
  const std::string& m = e.metadata;
  // Only text starting with a brace is tried as JSON. If parsing or reading a field throws, or
  // "result" is missing or empty, control falls through to the plain-text rules below.
  if (!m.empty() && m.front() == '{') {
    try {
      const Json j = Json::parse(m);
      const std::string r = j.value("result", std::string());
      if (r == "ok") return "Reușit";
      if (r == "error") return "Eșuat" + (j.contains("message") ? ": " + j.value("message", std::string()) : std::string());
      if (!r.empty()) return r;
    } catch (const std::exception&) {
    }
  }
  // The same metadata field means something different for each action, so the action picks the
  // wording: invoice_stornoed with "A-12" reads "stornează factura A-12". Empty metadata skips
  // these lines and goes to the last return.
  if (e.action == "invoice_stornoed" && !m.empty()) return "stornează factura " + m;
  if (e.action == "invoice_duplicated" && !m.empty()) return "copie după factura " + m;
  if (e.action == "invoice_submitted_anaf" && !m.empty()) return "index de încărcare " + m;
  if (e.action == "company_created" && !m.empty()) return "CUI " + m;
  if (m == "activated") return "Activată";
  if (m == "paused") return "Suspendată";
  return ledger::without_record_ids(m);
}

Json get_activity_log(Ctx&, AppState& state, std::string company_id) {
  const auto entries = db::list_activity_entries(*state.pool, company_id, 50);
  // The invoices named by their numbers, through the lookup the invoices register.
  std::map<std::pair<std::string, std::string>, ledger::JournalDocument> invoices;
  std::map<std::string, std::string> companies;
  {
    auto c = state.pool->acquire();
    // All invoice keys are gathered first and looked up in one call, instead of one query per log
    // line.
    std::vector<std::pair<std::string, std::string>> keys;
    for (const auto& e : entries)
      if (e.entity_type == "invoice") keys.emplace_back("INVOICE", e.entity_id);
    invoices = ledger::named_documents(*c, company_id, keys);
    for (const auto& e : entries) {
      // Each company is loaded once, however many entries name it.
      if (e.entity_type != "company" || companies.count(e.entity_id)) continue;
      try {
        companies[e.entity_id] = db::load_company(*c, e.entity_id).legal_name;
      } catch (const AppError&) {
        // The empty name is stored on purpose: it marks the lookup as done, so a company that
        // cannot be loaded is not tried again, and its entries show the action without a name.
        companies[e.entity_id] = "";
      }
    }
  }
  Json out = Json::array();
  for (auto& e : entries) {
    std::string task = action_text(e.action);
    if (e.entity_type == "invoice") {
      const auto it = invoices.find({"INVOICE", e.entity_id});
      // An invoice the lookup did not return keeps its line with the action text alone.
      if (it != invoices.end()) {
        ledger::JournalDocument d = it->second;
        task += " — " + ledger::document_name(d) + (d.partner.empty() ? "" : ", " + d.partner);
      }
    } else if (e.entity_type == "company") {
      const auto it = companies.find(e.entity_id);
      if (it != companies.end() && !it->second.empty()) task += " — " + it->second;
    } else if (e.entity_type == "background") {
      // For background entries entity_id holds the task's code, not a record's id.
      task += ": " + task_text(e.entity_id);
    }
    Json j = Json::object();
    j["id"] = e.id;
    j["entityId"] = e.entity_id;
    // The raw metadata goes out beside the worded result, so the receiver has both forms.
    j["metadata"] = e.metadata;
    j["createdAt"] = e.created_at;
    j["task"] = task;
    j["result"] = result_text(e);
    out.push_back(std::move(j));
  }
  return out;
}

Json export_activity_log_csv(Ctx&, AppState& state, std::string company_id) {
  // Starts with the UTF-8 byte order mark, by which spreadsheet programs recognise the encoding
  // and show the diacritics correctly.
  std::string csv = "\xEF\xBB\xBF" "ID,Task,Rezultat,Timp\r\n";
  // Takes up to 500 entries where the on-screen log takes 50, and writes entity_id and metadata as
  // stored, without the wording of action_text and result_text.
  for (auto& e : db::list_activity_entries(*state.pool, company_id, 500)) {
    // The task name is quoted like the result, so a comma or a line break in
    // it cannot split the row.
    csv += e.id + "," + csv::quoted(csv::formula_guard(e.entity_id)) + "," + csv::quoted(csv::formula_guard(e.metadata)) + "," +
           utc_time_text(e.created_at) + "\r\n";
  }
  return csv;
}

}  // namespace

static void register_activity_commands(CommandTable& t) {
  // The listed names stand in the order of the handler's parameters after Ctx&, so a change to the
  // signature has to be made here too.
  t.add("get_activity_log", Mode::Async, get_activity_log, {"state", "companyId"});
  t.add("export_activity_log_csv", Mode::Async, export_activity_log_csv, {"state", "companyId"});
}

// Constructed during static initialisation, which hands the registering function over without any
// call from this code.
const FamilyRegistrar kFamily("activity", register_activity_commands);

}  // namespace tavorin::cmd
