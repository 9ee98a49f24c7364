import { afterEach, expect, test, vi } from "vitest";
import { api } from "../../lib/api";
import { fetchMonthInvoices } from "../../lib/queries/invoices";
import { amountInLei, fetchMonthInvoiceCounts, fetchMonthInvoicePage } from "./monthInvoices";

afterEach(() => vi.restoreAllMocks());

test("the month's invoices are asked by their issue dates and read past the first 10000", async () => {
  const total = 10_500;
  const asked: unknown[] = [];
  vi.spyOn(api.invoices, "list").mockImplementation((async (filter: { page: { offset: number; limit: number } }) => {
    asked.push(filter);
    const count = Math.max(0, Math.min(filter.page.limit, total - filter.page.offset));
    return { items: Array.from({ length: count }, (_, i) => ({ id: `i${filter.page.offset + i}` })), total };
  }) as never);
  const items = await fetchMonthInvoices("c1", "2028-02-01", "2028-02-29");
  expect(items).toHaveLength(total);
  expect(asked).toEqual([
    { companyId: "c1", dateFrom: "2028-02-01", dateTo: "2028-02-29", page: { offset: 0, limit: 10_000 } },
    { companyId: "c1", dateFrom: "2028-02-01", dateTo: "2028-02-29", page: { offset: 10_000, limit: 10_000 } },
  ]);
});

test("a month's counts are two pages of no rows, the counted ones by the statuses the VAT return counts", async () => {
  const asked: unknown[] = [];
  vi.spyOn(api.invoices, "list").mockImplementation((async (filter: { statuses?: string[] }) => {
    asked.push(filter);
    return { items: [], total: filter.statuses ? 4_100 : 4_321 };
  }) as never);
  expect(await fetchMonthInvoiceCounts("c1", "2028-02-01", "2028-02-29")).toEqual({ all: 4_321, counted: 4_100 });
  expect(asked).toEqual([
    { companyId: "c1", dateFrom: "2028-02-01", dateTo: "2028-02-29", page: { offset: 0, limit: 0 } },
    { companyId: "c1", dateFrom: "2028-02-01", dateTo: "2028-02-29", statuses: ["QUEUED", "SUBMITTED", "VALIDATED", "STORNED"], page: { offset: 0, limit: 0 } },
  ]);
});

test.each([
  [1, 0],
  [3, 100],
  [0, 0],
])("the table's page %i starts at row %i and holds 50", async (page, offset) => {
  const list = vi.spyOn(api.invoices, "list").mockResolvedValue({ items: [], total: 0 } as never);
  await fetchMonthInvoicePage("c1", "2028-02-01", "2028-02-29", page);
  expect(list).toHaveBeenCalledWith({ companyId: "c1", dateFrom: "2028-02-01", dateTo: "2028-02-29", page: { offset, limit: 50 } });
});

test.each([
  ["1755.00", "EUR", 4.9771, "8734.81"],
  ["1000", "RON", null, "1000.00"],
  ["0.125", "EUR", 2, "0.25"],
  ["100.00", "EUR", null, null],
  ["100.00", "USD", 0, null],
])("%s %s at %s is %s lei", (amount, currency, rate, lei) => {
  expect(amountInLei(amount, currency, rate)).toBe(lei);
});
