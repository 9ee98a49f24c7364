// Every invoice issued in one month, asked of the backend by the month's issue dates and read
// page after page: the page's list of the company's first 10000 invoices would silently leave
// out the later ones of a month. The reports page and its tabs share the one cached answer.

import { api } from "../../lib/api";
import type { Invoice } from "../../lib/api/types";
import { queryKeys } from "../../lib/queryKeys";

const PAGE = 10_000;

export function monthInvoicesKey(companyId: string, dateFrom: string, dateTo: string) {
  return queryKeys.invoices.list({ companyId, dateFrom, dateTo, all: true });
}

export async function fetchMonthInvoices(companyId: string, dateFrom: string, dateTo: string): Promise<Invoice[]> {
  const out: Invoice[] = [];
  for (let offset = 0; ; offset += PAGE) {
    const page = await api.invoices.list({ companyId, dateFrom, dateTo, page: { offset, limit: PAGE } });
    out.push(...page.items);
    if (page.items.length < PAGE || out.length >= page.total) return out;
  }
}
