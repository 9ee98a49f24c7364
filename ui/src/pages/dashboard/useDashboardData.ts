// The overview's queries. The page asks only for what it shows: ten invoices for the table (each
// with its client's name) and one rejected invoice for the banner, whatever the company's number
// of invoices or partners. The ledger
// and ceiling figures stay fresh for five minutes, so moving between pages does not make the
// ledger sum a year again. A command of a part not built yet is not called at all: its card
// shows the feature's hint instead.

import { useBnrCeilingEurRate, useCompanies, useTaxRegimeStatus, useVatRegistrationStatus } from "../../lib/queries/companies";
import { useInvoiceList } from "../../lib/queries/invoices";
import { useNotifications } from "../../lib/queries/notifications";
import { useDashboardFigures } from "../../lib/queries/reports";
import type { DashboardFigures } from "../../lib/api/accounting";
import { builtInEurRate } from "../../lib/eurRate";
import { localToday } from "../../lib/format";
import { available, type LaterCommand } from "../../lib/later";
import { useIntrastatStatus } from "../../lib/queries/declarations";
import { monthOf, monthRange, trendMonths } from "./dashboardPeriods";

export const FIVE_MINUTES = 300_000;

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

export function useDashboardData(companyId: string, selectedDay: string) {
  const today = localToday();
  const year = monthOf(today).year;
  const trend = trendMonths(today).map(monthRange);

  const companies = useCompanies();
  const invoices = useInvoiceList({ companyId, page: { offset: 0, limit: 10 } });
  const rejected = useInvoiceList({ companyId, statuses: ["REJECTED"], page: { offset: 0, limit: 1 } });
  // The company's SPV activity: its own messages and the installation's notices.
  const notifications = useNotifications(false, { companyId });

  // The ceiling's EUR rate: the central bank's of 31 December of last year once that command
  // exists, else (and on any failure) the rate built in for the year.
  const bnrReady = available("fetch_bnr_rate");
  const rate = useBnrCeilingEurRate(year, { enabled: bnrReady });
  const eurRon = bnrReady ? rate.data : builtInEurRate(year);
  // The banner tells the rate beside the status; the company's page reads the same status.
  const taxRegime = useTaxRegimeStatus(companyId, year, eurRon, { select: (status) => ({ ...status, eurRate: eurRon! }) });
  const vatRegistration = useVatRegistrationStatus(companyId, year);
  const intrastat = useIntrastatStatus<IntrastatStatus>(companyId, year, today, { enabled: available("intrastat_status") });

  // The cards' ledger and ageing figures come in one answer, read at one moment from the stored
  // monthly balances; each card reads its part of it as it read its own report before.
  const monthKey = (m: { year: number; month: number }) => `${m.year}-${String(m.month).padStart(2, "0")}`;
  const shownMonth = monthKey(monthOf(selectedDay));
  const trendTo = monthKey(monthOf(today));
  const figures = useDashboardFigures(companyId, shownMonth, trendTo);
  const part = <T>(pick: (f: DashboardFigures) => T) => ({
    isPending: figures.isPending,
    isError: figures.isError,
    isFetched: figures.isFetched,
    data: figures.data === undefined ? undefined : pick(figures.data),
  });
  const bilant = part((f) => ({ cashBank: f.cashBank }));
  const cashSparkline = part((f) => f.cashTrend);
  const receivables = part((f) => f.receivables);
  const payables = part((f) => f.payables);
  const trialBalance = part((f) => ({ rows: f.vatRows }));
  const pnl = part((f) => f.profitAndLoss);
  const previousPnl = part((f) => f.previousProfitAndLoss);
  const pnlTrend = part((f) => f.profitAndLossTrend);

  return {
    today,
    year,
    trend,
    companies,
    invoices,
    rejected,
    notifications,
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
