// The reports page: one reporting month of the active company shared by fifteen tabs, each
// with its own address (/reports?view=…). The frame asks how many invoices the month holds
// and hands the counts to every tab; the tabs' content lives in their own files.

import { useNavigate, useSearch } from "@tanstack/react-router";
import { useCallback, useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { MonthPopover } from "../../components/MonthPopover";
import { QueryErrorPanel } from "../../components/QueryErrorPanel";
import { localToday } from "../../lib/format";
import { MONTH_KEYS, monthBounds } from "../../lib/months";
import { useAppStore } from "../../lib/store";
import { REPORT_VIEWS, type ReportView } from "../../routes";
import { INVOICE_LIST_TABS, TAB_LABEL_KEYS, monthSlices, type ReportTabProps } from "./frame";
import { useMonthInvoiceCounts } from "../../lib/queries/invoices";
import { REPORT_TABS } from "./tabRegistry";

export function ReportsFrame() {
  const { t, i18n } = useTranslation();
  const companyId = useAppStore((s) => s.activeCompanyId);
  const { view } = useSearch({ strict: false }) as { view?: ReportView };
  const current: ReportView = view ?? "tva";
  const navigate = useNavigate();
  const [today] = useState(() => localToday());
  const [year, setYear] = useState(() => Number(today.slice(0, 4)));
  const [month, setMonth] = useState(() => Number(today.slice(5, 7)));
  const [periodOpen, setPeriodOpen] = useState(false);
  const closePeriod = useCallback(() => setPeriodOpen(false), []);

  // The month's invoices counted by the backend from their issue dates: no invoice is read
  // to be counted here, whatever the size of the month.
  const { dateFrom, dateTo } = monthBounds(year, month);
  const monthList = useMonthInvoiceCounts(companyId, dateFrom, dateTo);
  const counts = monthList.data;
  const slices = useMemo(() => monthSlices(counts, year, month), [counts, year, month]);
  const selectView = useCallback((v: ReportView) => void navigate({ to: "/reports", search: { view: v } }), [navigate]);

  if (!companyId) {
    return (
      <section className="page" data-testid="reports-page">
        <h2 className="page-title">{t("reports.frame.title")}</h2>
        <p className="text-center text-(--text-dim) mt-10">{t("reports.frame.noCompany")}</p>
      </section>
    );
  }

  const monthNames = MONTH_KEYS.map((k) => t(`declarations.months.${k}`));
  const monthName = monthNames[month - 1];
  const Tab = REPORT_TABS[current];
  const listLabel = INVOICE_LIST_TABS[current];
  const props: ReportTabProps = {
    companyId,
    year,
    month,
    ...slices,
    invoicesLoading: monthList.isLoading,
    selectView,
  };

  return (
    <section className="page" data-testid="reports-page">
      <div className="gap-3 flex items-start">
        <div className="flex-1">
          <h2 className="page-title">{t("reports.frame.title")}</h2>
          <p className="m-0 text-[13px] text-(--text-dim)" data-testid="reports-subtitle">
            {t("reports.frame.subtitle", {
              count: slices.countedCount,
              // Inside a Romanian sentence the month is written in small letters.
              month: i18n.language.startsWith("en") ? monthName : monthName.toLocaleLowerCase("ro-RO"),
              year,
            })}
          </p>
        </div>
        <div className="relative">
          <button
            type="button"
            className="btn"
            aria-expanded={periodOpen}
            data-testid="reports-period"
            onMouseDown={(e) => e.stopPropagation()}
            onClick={() => setPeriodOpen((o) => !o)}
          >
            <Icon name="calendar" size={14} />
            {t("reports.frame.period", { month: monthName, year })}
            <Icon name="chevD" size={14} />
          </button>
          {periodOpen ? (
            <MonthPopover
              testId="reports-period-pop"
              year={year}
              month={month}
              monthNames={monthNames}
              prevYearLabel={t("reports.frame.prevYear")}
              nextYearLabel={t("reports.frame.nextYear")}
              onYear={setYear}
              onMonth={(y, m) => {
                setYear(y);
                setMonth(m);
                setPeriodOpen(false);
              }}
              onClose={closePeriod}
            />
          ) : null}
        </div>
      </div>

      {/* Every tab in view: the bar wraps onto a second line in a narrow window instead of hiding tabs behind a sideways scroll. */}
      <div role="tablist" className="flex flex-wrap gap-x-1 border-b border-(--border) whitespace-nowrap" data-testid="reports-tabs">
        {REPORT_VIEWS.map((v) => (
          <button
            key={v}
            type="button"
            role="tab"
            aria-selected={v === current}
            className={`px-3 py-2 text-[13px] border-b-2 ${v === current ? "border-(--accent) font-semibold" : "border-transparent text-(--text-dim)"}`}
            onClick={() => selectView(v)}
          >
            {t(TAB_LABEL_KEYS[v])}
          </button>
        ))}
      </div>

      {listLabel && monthList.isError ? <QueryErrorPanel error={monthList.error} label={t(listLabel)} onRetry={() => void monthList.refetch()} /> : null}

      <div role="tabpanel" data-testid={`reports-tab-${current}`}>
        {Tab ? <Tab {...props} /> : <p className="text-(--text-dim) text-[13px]" data-testid="reports-later">{t("invoices.later.hint")}</p>}
      </div>
    </section>
  );
}
