// The invoice register's status column speaks as the invoice screens do.
#include <gtest/gtest.h>

#include "reports/invoice_register.h"

using namespace tavorin;

TEST(InvoiceRegisterLabels, EachStatusAsTheScreensNameIt) {
  const char* cases[][2] = {{"DRAFT", "Ciornă"},     {"QUEUED", "În coadă"},    {"SUBMITTED", "→ Trimis"},
                            {"VALIDATED", "✓ Validat"}, {"REJECTED", "✗ Respins"}, {"STORNED", "Stornat"}};
  for (const auto& c : cases) EXPECT_EQ(reports::register_status_label(c[0]), c[1]) << c[0];
}
