// The reports page's accounting-export tab: the validated invoices of the selected month as
// a CSV file for SAGA or for WinMentor. It holds no data of its own; the page hands it the
// month's invoices and first and last day.

import { useQuery } from "@tanstack/react-query";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { QueryErrorPanel } from "../../components/QueryErrorPanel";
import { api } from "../../lib/api";
import type { Invoice } from "../../lib/api/types";
import { localToday } from "../../lib/format";
import { notify } from "../../lib/invoke";
import { queryKeys } from "../../lib/queryKeys";
import { useAppStore } from "../../lib/store";
import { runAccountingExport, type AccountingProgram } from "./accountingExport";

type Props = { periodInvoices: Invoice[]; dateFrom: string; dateTo: string };

export function AccountingExportTab({ periodInvoices, dateFrom, dateTo }: Props) {
  const { t } = useTranslation();
  const companyId = useAppStore((s) => s.activeCompanyId);
  const [busy, setBusy] = useState<Record<AccountingProgram, boolean>>({ saga: false, winmentor: false });

  const run = async (program: AccountingProgram) => {
    if (!companyId) {
      notify.warn(t("reports.accountingExport.selectCompany"));
      return;
    }
    if (periodInvoices.length === 0) {
      notify.info(t("reports.accountingExport.noData"));
      return;
    }
    setBusy((b) => ({ ...b, [program]: true }));
    try {
      await runAccountingExport(program, companyId, dateFrom, dateTo, t);
    } finally {
      setBusy((b) => ({ ...b, [program]: false }));
    }
  };

  const card = (program: AccountingProgram) => {
    const k = `reports.accountingExport.${program}`;
    return (
      <section className="card p-4 gap-3 flex flex-col" data-testid={`export-${program}`}>
        <h3 className="m-0 text-[14px] font-semibold">{t(`${k}.title`)}</h3>
        <p className="m-0 text-[13px] text-(--text-dim)">
          {t(`${k}.lead`)} <b>{t(`${k}.product`)}</b>
          {program === "saga" ? ". " : " "}
          {t(`${k}.text`)}
        </p>
        <div>
          <button type="button" className="btn" disabled={busy[program] || !companyId} onClick={() => void run(program)}>
            <Icon name="dl" />
            {busy[program] ? t("reports.accountingExport.exporting") : t(`${k}.button`)}
          </button>
        </div>
      </section>
    );
  };

  return (
    <div className="gap-4 grid grid-cols-2" data-testid="accounting-export-tab">
      {card("saga")}
      {card("winmentor")}
    </div>
  );
}

function monthBounds(month: string): { dateFrom: string; dateTo: string } {
  const [y, m] = month.split("-").map(Number);
  const last = new Date(y, m, 0).getDate();
  return { dateFrom: `${month}-01`, dateTo: `${month}-${String(last).padStart(2, "0")}` };
}

function shiftMonth(month: string, by: number): string {
  const [y, m] = month.split("-").map(Number);
  const d = new Date(y, m - 1 + by, 1);
  return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, "0")}`;
}

/** The tab in its frame until the reports page has its own: the month and its invoices. */
export function AccountingExportView() {
  const { t, i18n } = useTranslation();
  const companyId = useAppStore((s) => s.activeCompanyId);
  const [month, setMonth] = useState(() => localToday().slice(0, 7));
  const filter = { companyId, page: { offset: 0, limit: 10000 } };
  const invoices = useQuery({
    queryKey: queryKeys.invoices.list(filter),
    queryFn: () => api.invoices.list(filter),
    enabled: !!companyId,
  });
  const { dateFrom, dateTo } = monthBounds(month);
  const period = (invoices.data?.items ?? []).filter((i) => i.issueDate >= dateFrom && i.issueDate <= dateTo);
  const [y, m] = month.split("-").map(Number);
  const label = new Intl.DateTimeFormat(i18n.language.startsWith("en") ? "en-GB" : "ro-RO", { month: "long", year: "numeric" }).format(new Date(y, m - 1, 1));
  return (
    <section className="page" data-testid="reports-page">
      <div className="gap-3 flex items-center">
        <h2 className="page-title flex-1">
          {t("shell.nav.reports")} · {t("reports.accountingExport.tab")}
        </h2>
        <button type="button" className="icon-btn" aria-label="‹" onClick={() => setMonth((mm) => shiftMonth(mm, -1))}>
          <Icon name="chevL" />
        </button>
        <span className="min-w-[140px] text-center text-[13px] font-medium" data-testid="reports-month">
          {label.charAt(0).toUpperCase() + label.slice(1)}
        </span>
        <button type="button" className="icon-btn" aria-label="›" onClick={() => setMonth((mm) => shiftMonth(mm, 1))}>
          <Icon name="chevR" />
        </button>
      </div>
      {invoices.isError && (
        <QueryErrorPanel error={invoices.error} label={t("reports.accountingExport.loadLabel")} onRetry={() => void invoices.refetch()} />
      )}
      <AccountingExportTab periodInvoices={period} dateFrom={dateFrom} dateTo={dateTo} />
    </section>
  );
}
