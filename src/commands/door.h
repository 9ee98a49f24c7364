#pragma once
// The door: what each command's arguments may hold, declared as data and
// checked before the handler runs. A call that breaks a declaration is
// refused with a Romanian text that names the field, before anything of the
// books is read for it or written; the handlers keep only the rules that need
// the books (a locked month, a stock level, the last known rate).
//
// A declaration names a command, the path of an argument ("companyId",
// "input.issueDate", "input.lines[].quantity", "ids[]") and its kind. A value
// of the wrong JSON type is left to the decoder, whose English texts callers
// rely on; a value left out or null is left to the handler, which knows
// whether it is needed.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/json_args.h"

namespace tavorin::db {
class Connection;
}

namespace tavorin::cmd {

struct Call;

namespace door {

using Json = args::Json;

enum class Kind {
  Company,   // the company the call works for: it must exist (a blank one is not found, or refused by its
             // label when that is a whole sentence)
  Id,        // an id of a kind (`what`) that belongs to the call's company; one the call stores (it has a
             // label) must name a stored row, unless `lo` is kMayBeAbsent (a link kept by value)
  Date,      // a calendar date that exists, year 1900 to 2099: "YYYY-MM-DD"; `what` "short": month and day
             // may have one digit; "dmy": "DD.MM.YYYY" (or D/M/YYYY); "ddmmyy": "DDMMYY" (the forms' own ways);
             // "moment": the day may be followed by a time ("YYYY-MM-DDTHH:MM…")
  Month,     // "YYYY-MM", or a month number 1 to 12
  Year,      // a year 1900 to 2099
  Amount,    // money: `lo`..`hi`, by default -999,999,999,999.99..999,999,999,999.99 (support/plausible)
  Quantity,  // a quantity: by default -999,999,999.999..999,999,999.999
  Rate,      // an exchange rate: by default 0.000001..100,000 lei for one unit (the BNR feed's range); `what`
             // "text": one the command keeps as its text, which must read as a plain decimal
  Percent,   // a percentage: by default 0..100
  Count,     // a whole number: `lo`..`hi`
  Code,      // one of the texts in `what`, separated by '|'
  Text,      // a text of at most `hi` characters; `lo` = "1": not blank
  Lines,     // a JSON text holding a list of at least one record (lines kept as text)
  Free,      // declared and taken as it is; `what` names its kind of free value, then says why (below)
};

// The kinds of value the door takes as they are (Kind::Free): `what` starts
// with the kind's word and a colon. Nothing else is free: a date, an id, a
// figure or a code has its own Kind, checked here.
//   flag:         a yes or no, decoded as a JSON boolean
//   choice:       a word its decoder reads from its fixed list, whose refusal names the list
//   file:         a whole file, form or record, read by its own reader (nothing of it is decoded key by key)
//   list:         a list whose elements are declared beneath it ("path[]")
//   record:       a record whose fields are declared beneath it ("path.key")
//   window:       where a page of rows starts and how many it holds: whole numbers its reader clamps
//   part:         a line of the document the call names beside it, or a value of such a line, checked
//                 with that document by its own check, which names the line
//   installation: a row of this installation that no company holds (a user, a notification, a VAT
//                 rate, the activity log of a company that may be gone)
//   transition:   a state asked for a document the call names, weighed by its handler against the
//                 state the document is in, naming both
//   finding:      the subject of a check whose absence the check reports as its first finding
//   bounded:      a figure its handler holds to both ends in the form's own words (one for each end,
//                 or after another field of the form)
//   lookup:       a figure a what-if or a lookup is made at, nothing being stored: any value its
//                 type takes has its answer
inline constexpr const char* kFlag = "flag: a yes or no, read by its decoder as a JSON boolean";

struct Arg {
  const char* command;
  const char* path;
  Kind kind;
  // The field as the page names it, in the refusal ("Data emiterii",
  // "Partenerul ales"), or the whole refusal (see whole_text); none: the
  // kind's own word and the path (only the company and the document acted on
  // go without one).
  const char* label = nullptr;
  const char* what = "";
  const char* lo = nullptr;
  const char* hi = nullptr;
};

// The kind word of a free value's `what` ("flag"), empty when it names none.
std::string_view free_kind(const Arg& a);

// Two dates of one call (or a year and a date) in the order they must keep.
enum class Order {
  NotBefore,  // `later` is the same day as `earlier` or after it
  YearOf,     // the date `later` lies in the year `earlier` or the first half of the next
};
struct Pair {
  const char* command;
  const char* earlier;
  const char* later;
  Order order;
  const char* text;  // the refusal; "{earlier}" and "{later}" stand for the two values as given
};

// The refusal of a period whose end comes before its start, as the writers of
// declarations and extracts word it.
inline constexpr const char* kReversedPeriod =
    "Perioada {earlier} – {later} este inversată: data de început este după data de sfârșit.";

// Fills the table while the program's static objects are built.
struct Rows {
  Rows(std::vector<Arg> args, std::vector<Pair> pairs = {});
};

// The arguments several commands read alike, declared once: `shared` (their
// command left empty) as `command` takes them, each path under `prefix` (a
// form's export reads its preview's arguments inside "params.").
std::vector<Arg> as_taken_by(const char* command, const std::vector<Arg>& shared, std::string_view prefix = {});
// The lists one after another, for a command's own arguments around shared ones.
std::vector<Arg> joined(std::initializer_list<std::vector<Arg>> parts);

// An id kind and how its owning domain finds the company of a stored id:
// none when no row has the id, an empty text for a row of no company. The
// domain keeps its own tables; the door only asks.
using OwnerLookup = std::optional<std::string> (*)(db::Connection& c, std::string_view id);
struct IdKind {
  IdKind(const char* kind, OwnerLookup owner);
};

// For a domain's lookup: the first column of the row its `sql` finds with the
// id bound as ?1 (NULL as an empty text); none when no row is found.
std::optional<std::string> owner_by(db::Connection& c, std::string_view sql, std::string_view id);

const std::vector<Arg>& args_of(std::string_view command);
const std::vector<Pair>& pairs_of(std::string_view command);
std::vector<std::string> declared_commands();
std::vector<std::string> id_kinds();
// The company of a stored id of the kind; none for an id that is not stored.
// Throws std::logic_error for a kind nobody registered.
std::optional<std::string> owner_of(db::Connection& c, std::string_view kind, std::string_view id);

// The refusal of the call, if any (AppError Validation). `conn` is asked for
// only when a declaration needs the books' ids; none: ids are not looked at.
void check(const Call& call, const std::function<db::Connection*()>& conn);

// The values under a path of an argument tree (each element of a list).
std::vector<const Json*> values_at(const Json& args, std::string_view path);

// The default bounds, for messages and tests.
inline constexpr const char* kMaxAmount = "999999999999.99";
inline constexpr const char* kMaxQuantity = "999999999.999";
inline constexpr const char* kMinRate = "0.000001";
inline constexpr const char* kMaxRate = "100000";
// The label of a company the page must choose first: a blank one is refused so.
inline constexpr const char* kSelectCompany = "Selectați o companie activă.";
// `what` of a company whose handler refuses a blank one itself, after the checks it makes first.
inline constexpr const char* kBlankRefusedByHandler = "blank: refused by its handler after its first checks";
// `lo` of an id that may name no stored row.
inline constexpr const char* kMayBeAbsent = "may-be-absent";
// The noun the refusals use for an id of the kind ("Partenerul ales").
const char* kind_noun(std::string_view kind);

// Whether the label is the whole refusal rather than the field's name: a
// sentence, one that ends, says the value is invalid or says what it must be
// ("Metoda de plată trebuie să fie cash sau bank.", "Frecvență invalidă.
// Valori acceptate: monthly, quarterly, annual", "Ziua lunii trebuie să fie
// între 1 și 28"), or a text with "{}" where the value given stands ("Tip
// instrument invalid: '{}'. Valori acceptate: CEC, BO.").
bool whole_text(const Arg& a);
// That refusal for the value given.
std::string whole_refusal(const Arg& a, const Json& value);

}  // namespace door
}  // namespace tavorin::cmd
