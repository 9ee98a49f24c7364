#include "anaf/submission_store.h"

#include "invoices/invoices_store.h"
#include "support/clock.h"
#include "support/ids.h"

namespace tavorin::db {

int claim_invoice_for_upload(Pool& pool, std::string_view invoice_id, std::string_view company_id) {
  auto c = pool.acquire();
  return c->prepare(
              "UPDATE invoices SET status = 'QUEUED', updated_at = ?3 "
              "WHERE id = ?1 AND status = 'DRAFT' AND company_id = ?2")
      .bind(1, invoice_id)
      .bind(2, company_id)
      .bind(3, now_unix())
      .run();
}

int record_sent_xml(Pool& pool, std::string_view invoice_id, const std::string& path, const std::string& sha256,
                    std::int64_t size) {
  auto c = pool.acquire();
  return c->prepare(
              "UPDATE invoices SET xml_path = ?1, xml_sha256 = ?3, xml_size = ?4, updated_at = ?5 WHERE id = ?2")
      .bind(1, path)
      .bind(2, invoice_id)
      .bind(3, sha256)
      .bind(4, size)
      .bind(5, now_unix())
      .run();
}

int mark_upload_started(Pool& pool, std::string_view invoice_id, std::int64_t at) {
  auto c = pool.acquire();
  return c->prepare(
              "UPDATE invoices SET anaf_upload_started_at = ?2, updated_at = ?2 "
              "WHERE id = ?1 AND status = 'QUEUED'")
      .bind(1, invoice_id)
      .bind(2, at)
      .run();
}

int revert_queued_to_draft(Pool& pool, std::string_view invoice_id) {
  auto c = pool.acquire();
  return c->prepare(
              "UPDATE invoices SET status = 'DRAFT', anaf_upload_started_at = NULL, updated_at = ?2 "
              "WHERE id = ?1 AND status = 'QUEUED'")
      .bind(1, invoice_id)
      .bind(2, now_unix())
      .run();
}

int mark_submitted(Pool& pool, std::string_view invoice_id, std::string_view company_id, std::string_view upload_id,
                   std::int64_t at) {
  auto c = pool.acquire();
  return c->prepare(
              "UPDATE invoices SET status = 'SUBMITTED', anaf_upload_id = ?2, anaf_submitted_at = ?3, "
              "updated_at = ?3 WHERE id = ?1 AND company_id = ?4 AND status = 'QUEUED'")
      .bind(1, invoice_id)
      .bind(2, upload_id)
      .bind(3, at)
      .bind(4, company_id)
      .run();
}

int store_upload_id(Pool& pool, std::string_view invoice_id, std::string_view company_id, std::string_view upload_id,
                    std::int64_t at) {
  auto c = pool.acquire();
  return c->prepare("UPDATE invoices SET anaf_upload_id = ?2, updated_at = ?3 WHERE id = ?1 AND company_id = ?4")
      .bind(1, invoice_id)
      .bind(2, upload_id)
      .bind(3, at)
      .bind(4, company_id)
      .run();
}

namespace {

constexpr const char* kUnconfirmedSelect =
    "SELECT id, company_id, full_number, issue_date, anaf_upload_started_at FROM invoices "
    "WHERE status = 'QUEUED' AND anaf_upload_started_at IS NOT NULL "
    "AND (anaf_upload_id IS NULL OR anaf_upload_id = '') ";

UnconfirmedUpload read_unconfirmed(const Statement& st) {
  return {st.get_text(0), st.get_text(1), st.get_text(2), st.get_text(3), st.get_int(4)};
}

}  // namespace

std::vector<UnconfirmedUpload> list_unconfirmed_uploads(Pool& pool, std::string_view company_id) {
  auto c = pool.acquire();
  auto st = c->prepare(std::string(kUnconfirmedSelect) + "AND company_id = ?1 ORDER BY anaf_upload_started_at, id");
  st.bind(1, company_id);
  std::vector<UnconfirmedUpload> out;
  while (st.step()) out.push_back(read_unconfirmed(st));
  return out;
}

std::optional<UnconfirmedUpload> find_unconfirmed_upload(Pool& pool, std::string_view invoice_id) {
  auto c = pool.acquire();
  auto st = c->prepare(std::string(kUnconfirmedSelect) + "AND id = ?1");
  st.bind(1, invoice_id);
  if (!st.step()) return std::nullopt;
  return read_unconfirmed(st);
}

std::vector<std::string> known_upload_ids(Pool& pool, std::string_view company_id) {
  auto c = pool.acquire();
  auto st = c->prepare(
      "SELECT anaf_upload_id FROM invoices WHERE company_id = ?1 AND anaf_upload_id IS NOT NULL "
      "AND anaf_upload_id <> ''");
  st.bind(1, company_id);
  std::vector<std::string> out;
  while (st.step()) out.push_back(st.get_text(0));
  return out;
}

int release_unconfirmed_upload(Pool& pool, std::string_view invoice_id, std::string_view event_message,
                               std::int64_t at) {
  auto c = pool.acquire();
  Transaction tx(*c);
  const int n = c->prepare(
                     "UPDATE invoices SET status = 'DRAFT', anaf_upload_started_at = NULL, updated_at = ?2 "
                     "WHERE id = ?1 AND status = 'QUEUED' AND anaf_upload_started_at IS NOT NULL "
                     "AND (anaf_upload_id IS NULL OR anaf_upload_id = '')")
                    .bind(1, invoice_id)
                    .bind(2, at)
                    .run();
  if (n == 1) insert_invoice_event(*c, invoice_id, "UPLOAD_RELEASED", event_message, at);
  tx.commit();
  return n;
}

void add_invoice_event(Pool& pool, std::string_view invoice_id, std::string_view type, std::string_view message,
                       std::int64_t at) {
  auto c = pool.acquire();
  Transaction tx(*c);
  insert_invoice_event(*c, invoice_id, type, message, at);
  tx.commit();
}

}  // namespace tavorin::db
