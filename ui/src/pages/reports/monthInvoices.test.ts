import { afterEach, expect, test, vi } from "vitest";
import { api } from "../../lib/api";
import { fetchMonthInvoiceCounts, fetchMonthInvoicePage } from "../../lib/queries/invoices";
import { amountInLei, tablePageView } from "./monthInvoices";

afterEach(() => vi.restoreAllMocks());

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

test("the table's pages: 120 invoices are three pages of 50, a page past the last is the last", () => {
  expect(tablePageView(120, 3)).toEqual({ page: 3, pages: 3, first: 101, last: 120, buttons: [1, 2, 3] });
  expect(tablePageView(120, 9).page).toBe(3);
  expect(tablePageView(0, 1)).toEqual({ page: 1, pages: 1, first: 0, last: 0, buttons: [1] });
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
