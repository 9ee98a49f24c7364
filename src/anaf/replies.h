#pragma once
// The forms of what e-Factura answers, and the readers of its upload, status
// and download replies. Pure functions over the body text (the requests are
// in upload.h, status.h and spv_api.h). A reply that claims success but holds
// a value outside the service's forms is an unreadable reply: nothing of it
// is stored, put into an address or shown as the authority's word.
#include <optional>
#include <string>
#include <string_view>

#include "anaf/client.h"

namespace tavorin::anaf {

// An upload index (index_incarcare, id_solicitare) and a message id
// (id_descarcare, a list's id): a whole number of 1 to 18 digits without a
// leading zero, as the service numbers them.
bool upload_index_in_form(std::string_view index);
bool message_id_in_form(std::string_view id);

// The states stareMesaj documents for an upload.
bool upload_state_in_form(std::string_view stare);

// True when an XML reply declares a document type: the service never sends
// one, and what it would bring (entities, a second markup) is never read.
bool declares_doctype(std::string_view body);

// The reader of a download reply's 2xx body: the ZIP bytes unchanged, or the
// reason (the authority's `eroare` explained, a page, anything else).
Result<std::string> read_download_reply(std::string body);

}  // namespace tavorin::anaf
