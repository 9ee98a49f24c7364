#pragma once
// A downloaded SPV archive becomes a received invoice: the invoice XML picked
// out of the ZIP under a size cap, kept with the archive in the message's
// folder, and the NEW row with its VAT lines stored in one transaction.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive_root.h"
#include "db/pool.h"
#include "state/app.h"
#include "ubl/reader.h"

namespace tavorin::background {

// The most an invoice XML entry may unpack to (50 MiB); one byte more and the
// entry is passed over as a possible ZIP bomb.
inline constexpr std::size_t kMaxXmlEntryBytes = 52'428'800;

struct PickedXml {
  std::string name;   // the entry's stored name
  std::string bytes;  // its unpacked content
};

// The first entry, in index order, whose name is at least four bytes, ends
// with ".xml" (lower case) and does not contain "semnatura", and that unpacks
// within the cap. None for bytes that are not a ZIP or hold no such entry.
std::optional<PickedXml> pick_invoice_xml(std::string_view zip_bytes);

// The parts of an SPV message the intake uses.
struct IntakeMessage {
  std::string id;
  std::string data_creare;
  std::optional<std::string> id_solicitare;
};

enum class IntakeOutcome {
  Stored,       // row, VAT lines, invoice.xml (and usually original.zip), notification rewritten
  Duplicate,    // the message is stored already: nothing written
  NoInvoice,    // the archive holds no invoice XML: the message stays a notification
  Unreadable,   // a supplier file that cannot be read as an invoice: kept apart with its files, never booked
  Refused,      // the folder would leave the archive root: nothing written
  Failed,       // a database or file step failed: nothing kept, worth another try
};

// `folder` is the message's folder (root/received/<cui>/<year>/<id>, each
// part already cleaned); it must lie inside `archive_root` once both are
// normalised. `notification_id` is the message's claim, rewritten (and its
// pending mark settled) once the invoice is stored; for any other outcome the
// claim is the caller's to settle or give back. With an App,
// `new_notification` is emitted for a stored invoice.
IntakeOutcome intake_spv_message(App* app, db::Pool& pool, const std::string& company_id,
                                 const std::filesystem::path& archive_root, const std::filesystem::path& folder,
                                 const IntakeMessage& message, std::string_view zip_bytes,
                                 const std::string& notification_id);

// One downloaded message of a batch.
struct IntakeItem {
  std::filesystem::path folder;
  IntakeMessage message;
  std::string zip;  // given up (emptied) once its file is written
  std::string notification_id;
};

// The messages of one synchronisation taken in together, each as
// intake_spv_message would take it alone (its outcome at the same index):
// every archive read and its files written and synced before the write lock
// is taken, then one transaction in which each message stands or falls on its
// own (a savepoint each). A failed commit fails every message the
// transaction held, and their files go.
std::vector<IntakeOutcome> intake_spv_messages(App* app, db::Pool& pool, const std::string& company_id,
                                               const std::filesystem::path& archive_root,
                                               std::vector<IntakeItem>& items);

// "Factura {number} de la {supplier} există deja în sistem.": the answer for an
// invoice the company has already received, whichever road brought it.
std::string received_duplicate_text(const ubl::ReceivedUblSummary& s);

// True when `inner`, normalised, begins component by component with `root`.
using archive::path_within;

}  // namespace tavorin::background
