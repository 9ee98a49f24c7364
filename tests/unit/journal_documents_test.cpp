// Record ids are taken out of the texts the registers show; document numbers stay.
#include <gtest/gtest.h>

#include "ledger/journal_documents.h"

using tavorin::ledger::without_record_ids;

TEST(WithoutRecordIds, IdsGoNumbersStay) {
  struct Case {
    const char *stored, *shown;
  };
  const Case cases[] = {
      {"CUMPARARI 01a27e2e-5b1c-7d2e-9f3a-4b5c6d7e8f90", "CUMPARARI"},
      {"Incasare factura 01a27e2c-0000-7000-8000-000000000001", "Incasare factura"},
      {"STOCURI STK-01a27e2e-5b1c-7d2e-9f3a-4b5c6d7e8f90", "STOCURI"},
      {"Diferențe inventar — sesiune 01a27e2e-5b1c-7d2e-9f3a-4b5c6d7e8f90 (2026-12-31) neimputabil",
       "Diferențe inventar — sesiune (2026-12-31) neimputabil"},
      {"INV-01a27e2e", "INV"},
      // Numbers of documents are digits, and a series may be any letters.
      {"VANZARI FCT-00000012", "VANZARI FCT-00000012"},
      {"BANCA OP-12345678", "BANCA OP-12345678"},
      {"Raport Z 0012 / AB123 / 2026-12-01", "Raport Z 0012 / AB123 / 2026-12-01"},
      {"DIVERSE INCHID-2025-03-31", "DIVERSE INCHID-2025-03-31"},
      // A code that only looks like a short id but is upper case is the document's own.
      {"NIR-ABCDEF12", "NIR-ABCDEF12"},
      {"  ", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(without_record_ids(c.stored), c.shown) << c.stored;
}
