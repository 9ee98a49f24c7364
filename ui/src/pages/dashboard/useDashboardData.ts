// The overview's queries. The page asks only for what it shows: ten invoices for the table and
// one rejected invoice for the banner, whatever the company's number of invoices. The ledger
// and ceiling figures stay fresh for five minutes, so moving between pages does not make the
// ledger sum a year again. A command of a part not built yet is not called at all: its card
// shows the feature's hint instead.

import { useQuery } from "@tanstack/react-query";
import { api } from "../../lib/api";
import type { Contact } from "../../lib/api/contacts";
import type { Invoice, PagedList } from "../../lib/api/invoices";
import type { ProfitAndLoss, TrialBalance } from "../../lib/api/accounting";
import { builtInEurRate, ceilingEurRate, ceilingRateDay } from "../../lib/eurRate";
import { localToday } from "../../lib/format";
import { available, type LaterCommand } from "../../lib/later";
import { queryKeys } from "../../lib/queryKeys";
import { addMonths, monthOf, monthRange, trendMonths } from "./dashboardRules";

export const FIVE_MINUTES = 300_000;

/** The journals that close a month's VAT carry none of its documents' VAT. */
export const VAT_CLOSE_EXCLUDED = ["VAT_CLOSE"];

export type IntrastatFlow = { ytdRon?: string; pct?: number; level?: string };
export type IntrastatStatus = { thresholdRon?: string; dispatches?: IntrastatFlow; arrivals?: IntrastatFlow };

/**
 * Where a figure of a later command stands: not built yet (its hint shows), loading, failed
 * (its card shows "—" or 0) or there. `registered` is the table of later commands, so a test
 * can stand one in.
 */
export function figureState(
  command: LaterCommand | null,
  query: { isPending: boolean; isError: boolean; data?: unknown },
  registered: (command: LaterCommand) => boolean = available,
): "later" | "loading" | "failed" | "ready" {
  if (command !== null && !registered(command)) return "later";
  if (query.data !== undefined) return "ready";
  if (query.isError) return "failed";
  return query.isPending ? "loading" : "failed";
}

/** Each month of the list through `run`, concurrently; a failed month is undefined. */
async function eachMonth<T>(months: { first: string; last: string }[], run: (first: string, last: string) => Promise<T>): Promise<(T | undefined)[]> {
  const settled = await Promise.allSettled(months.map((m) => run(m.first, m.last)));
  return settled.map((s) => (s.status === "fulfilled" ? s.value : undefined));
}

export function useDashboardData(companyId: string, selectedDay: string) {
  const today = localToday();
  const year = monthOf(today).year;
  const selected = monthRange(monthOf(selectedDay));
  const previous = monthRange(addMonths(monthOf(selectedDay), -1));
  const trend = trendMonths(today).map(monthRange);
  const trendFirst = trend[0].first;
  const trendLast = trend[trend.length - 1].last;

  const companies = useQuery({ queryKey: queryKeys.companies.list(), queryFn: () => api.companies.list() });
  const invoiceFilter = { companyId, page: { offset: 0, limit: 10 } };
  const invoices = useQuery<PagedList<Invoice>>({
    queryKey: queryKeys.invoices.list(invoiceFilter),
    queryFn: () => api.invoices.list(invoiceFilter),
  });
  const rejectedFilter = { companyId, statuses: ["REJECTED"], page: { offset: 0, limit: 1 } };
  const rejected = useQuery<PagedList<Invoice>>({
    queryKey: queryKeys.invoices.list(rejectedFilter),
    queryFn: () => api.invoices.list(rejectedFilter),
  });
  const notifications = useQuery({ queryKey: queryKeys.notifications.list(false), queryFn: () => api.notifications.list(false) });
  const contacts = useQuery<Contact[]>({
    queryKey: queryKeys.contacts.list({ companyId }),
    queryFn: () => api.contacts.list({ companyId }),
  });

  // The ceiling's EUR rate: the central bank's of 31 December of last year once that command
  // exists, else (and on any failure) the rate built in for the year.
  const bnrReady = available("fetch_bnr_rate");
  const rate = useQuery({
    queryKey: ["bnrRate", "EUR", ceilingRateDay(year)],
    queryFn: async () => {
      try {
        return ceilingEurRate(year, await api.bnr.fetchRate("EUR", ceilingRateDay(year)));
      } catch {
        return builtInEurRate(year);
      }
    },
    enabled: bnrReady,
    staleTime: FIVE_MINUTES,
    retry: false,
  });
  const eurRon = bnrReady ? rate.data : builtInEurRate(year);
  const taxRegime = useQuery({
    queryKey: [...queryKeys.companies.taxRegimeStatus(companyId, year), eurRon],
    queryFn: async () => ({ ...(await api.companies.taxRegimeStatus(companyId, year, eurRon!)), eurRate: eurRon! }),
    enabled: eurRon !== undefined,
    staleTime: FIVE_MINUTES,
    retry: false,
  });
  const vatRegistration = useQuery({
    queryKey: queryKeys.companies.vatRegistrationStatus(companyId, year),
    queryFn: () => api.companies.vatRegistrationStatus(companyId, year),
    staleTime: FIVE_MINUTES,
    retry: false,
  });
  const intrastat = useQuery({
    queryKey: ["intrastatStatus", companyId, year],
    queryFn: () => api.declarations.intrastatStatus(companyId, today) as Promise<IntrastatStatus>,
    enabled: available("intrastat_status"),
    staleTime: FIVE_MINUTES,
    retry: false,
  });

  const bilantReady = available("bilant");
  const bilant = useQuery({
    queryKey: ["bilant", companyId, selected.first, selected.last],
    queryFn: () => api.gl.bilant(companyId, selected.first, selected.last),
    enabled: bilantReady,
    staleTime: FIVE_MINUTES,
    retry: false,
  });
  const cashSparkline = useQuery({
    queryKey: ["cashSparkline", companyId, trendFirst, trendLast],
    queryFn: () => eachMonth(trend, (first, last) => api.gl.bilant(companyId, first, last)),
    enabled: bilantReady,
    staleTime: FIVE_MINUTES,
    retry: false,
  });
  const agingReady = available("aging_report");
  const receivables = useQuery({
    queryKey: ["aging", companyId, "RECEIVABLE", selected.last],
    queryFn: () => api.reports.aging(companyId, "RECEIVABLE", selected.last),
    enabled: agingReady,
    staleTime: FIVE_MINUTES,
    retry: false,
  });
  const payables = useQuery({
    queryKey: ["aging", companyId, "PAYABLE", selected.last],
    queryFn: () => api.reports.aging(companyId, "PAYABLE", selected.last),
    enabled: agingReady,
    staleTime: FIVE_MINUTES,
    retry: false,
  });
  const trialBalance = useQuery<TrialBalance>({
    queryKey: ["trialBalance", companyId, selected.first, selected.last, VAT_CLOSE_EXCLUDED],
    queryFn: () => api.gl.trialBalance(companyId, selected.first, selected.last, VAT_CLOSE_EXCLUDED),
    staleTime: FIVE_MINUTES,
    retry: false,
  });
  const pnl = useQuery<ProfitAndLoss>({
    queryKey: ["profitAndLoss", companyId, selected.first, selected.last],
    queryFn: () => api.gl.profitAndLoss(companyId, selected.first, selected.last),
    staleTime: FIVE_MINUTES,
    retry: false,
  });
  const previousPnl = useQuery<ProfitAndLoss>({
    queryKey: ["profitAndLoss", companyId, previous.first, previous.last],
    queryFn: () => api.gl.profitAndLoss(companyId, previous.first, previous.last),
    staleTime: FIVE_MINUTES,
    retry: false,
  });
  const pnlTrend = useQuery({
    queryKey: ["pnlTrend", companyId, trendFirst, trendLast],
    queryFn: () => eachMonth(trend, (first, last) => api.gl.profitAndLoss(companyId, first, last)),
    staleTime: FIVE_MINUTES,
    retry: false,
  });

  return {
    today,
    year,
    trend,
    companies,
    invoices,
    rejected,
    notifications,
    contacts,
    taxRegime,
    vatRegistration,
    intrastat,
    bilant,
    cashSparkline,
    receivables,
    payables,
    trialBalance,
    pnl,
    previousPnl,
    pnlTrend,
  };
}

export type DashboardData = ReturnType<typeof useDashboardData>;
