#pragma once
// SmartBill's product (stock) list: fetched with the company's SmartBill user
// and token, and read into staged products.
#include <string>
#include <string_view>

#include "db/pool.h"
#include "import/staged.h"

namespace tavorin::imports {

// The products of the JSON answer: an array at the root, under "list",
// "products" or "data", or the stock list's warehouses ("list": [{"products":
// [...]}, ...]). AppError Validation "SmartBill JSON invalid: {}" when the
// bytes are not JSON.
StagedImport parse_smartbill_products(std::string_view json_bytes);

// GET {base}/stocks?cif={company code}&date={today} with Basic user:token, at
// most 30 s and 32 MiB. Validation with the hint when no credentials are
// stored; Other with a Romanian text for a failed exchange or answer.
std::string fetch_smartbill(db::Pool& pool, std::string_view company_id, std::string_view company_cui);

}  // namespace tavorin::imports
