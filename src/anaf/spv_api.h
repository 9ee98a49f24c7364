#pragma once
// The company's SPV messages: the e-Factura lists (the paged one by time
// window and filter, and the plain one by days) and the download of one
// message's ZIP archive, and the SPV web service's list for the inbox.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "anaf/client.h"

namespace tavorin::anaf {

struct SpvMessage {
  std::string id;           // the key for download_message
  std::string tip;          // "FACTURA PRIMITA", "FACTURA TRIMISA", "ERORI FACTURA", "MESAJ CUMPARATOR ..."
  std::string data_creare;  // as the authority writes it ("yyyyMMddHHmm"), not parsed
  std::string cif;
  std::optional<std::string> id_solicitare;  // the upload index, for sent invoices and errors
  std::optional<std::string> detalii;
};

// The `filtru` of the lists: none, P (received), T (sent), E (errors), R (buyer messages).
enum class MessageFilter { All, Received, Sent, Errors, BuyerMessages };

inline constexpr int kMaxPages = 1000;
// The longest window a list is asked for: 60 days (the service's reach) less
// ten minutes.
inline constexpr std::int64_t kMaxListSpanMs = 60LL * 86'400'000 - 600'000;

// listaMesajePaginatieFactura?startTime=&endTime=&cif=&pagina=&filtru= over
// the window [start_ms, end_ms] (Unix milliseconds), every page until
// numar_total_pagini (or an empty page). A reply `eroare` "Nu exista mesaje…"
// is an empty list; any other `eroare` fails the listing. Any failure on any
// page fails the whole call.
Result<std::vector<SpvMessage>> list_messages_between(const AnafClient& c, std::string_view access_token,
                                                      std::string_view cif, std::int64_t start_ms,
                                                      std::int64_t end_ms, MessageFilter filter);

// The last `days` days up to the client's clock now (at most kMaxListSpanMs),
// paged as above.
Result<std::vector<SpvMessage>> list_messages(const AnafClient& c, std::string_view access_token,
                                              std::string_view cif, std::uint32_t days,
                                              MessageFilter filter = MessageFilter::All);

// listaMesajeFactura?zile=&cif=[&filtru=]: one request, no pages.
Result<std::vector<SpvMessage>> list_messages_recent(const AnafClient& c, std::string_view access_token,
                                                     std::string_view cif, std::uint32_t days,
                                                     MessageFilter filter = MessageFilter::All);

// descarcare?id=: the ZIP bytes unchanged (at most 25 MiB). A 2xx reply that
// is a JSON `eroare` fails.
Result<std::string> download_message(const AnafClient& c, std::string_view access_token, std::string_view id);

// The SPV web service: spvws_base() + "/listaMesaje?zile=&cif=", one request,
// no retries, same in test and production.
Result<std::vector<SpvMessage>> list_spv_messages(const AnafClient& c, std::string_view access_token,
                                                  std::string_view cif, std::uint32_t days);

// The reply readers, for tests and the fuzzers: a body of a list reply.
Result<std::vector<SpvMessage>> parse_messages_reply(std::string_view body);

}  // namespace tavorin::anaf
