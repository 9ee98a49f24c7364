// The start page: for the active company and a chosen month, the warnings, the figures, the
// six-month trend, the latest notifications and the latest invoices.

import { useNavigate } from "@tanstack/react-router";
import { useCallback, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { Banner } from "../../components/Banner";
import { Icon } from "../../components/Icon";
import { Popover } from "../../components/kit";
import { QueryErrorPanel } from "../../components/QueryErrorPanel";
import { formatWholeLei, localToday, parseDate } from "../../lib/format";
import { notify } from "../../lib/invoke";
import { useAppStore } from "../../lib/store";
import { useRefreshShown } from "../../lib/queries/shell";
import { ceilingBanners } from "./ceilingBanners";
import { addMonths, calendarGrid, MONTH_KEYS, monthOf, type Month } from "./dashboardPeriods";
import { FigureCards } from "./DashboardCards";
import { ActivityCard, PnlChart } from "./DashboardTrend";
import { RecentInvoices } from "./RecentInvoices";
import { usePopupClose } from "../../lib/usePopupClose";
import { useDashboardData, type DashboardData } from "./useDashboardData";

const WEEKDAY_KEYS = ["su", "mo", "tu", "we", "th", "fr", "sa"] as const;

export function DashboardPage() {
  const { t } = useTranslation();
  const companyId = useAppStore((s) => s.activeCompanyId);
  if (!companyId) {
    return (
      <section className="page" data-testid="start-page">
        <h2 className="page-title">{t("dashboard.title")}</h2>
        <div className="card text-center py-10" data-testid="dashboard-no-company">
          <p className="m-0 font-semibold">{t("dashboard.noCompany.title")}</p>
          <p className="dim mt-2 mb-0">{t("dashboard.noCompany.hint")}</p>
        </div>
      </section>
    );
  }
  return <Dashboard key={companyId} companyId={companyId} />;
}

function Dashboard({ companyId }: { companyId: string }) {
  const [selectedDay, setSelectedDay] = useState(() => localToday());
  const data = useDashboardData(companyId, selectedDay);
  const company = data.companies.data?.find((c) => c.id === companyId);
  return (
    <section className="page dashboard" data-testid="start-page">
      <Alerts data={data} />
      <Head selectedDay={selectedDay} onSelect={setSelectedDay} legalName={company?.legalName} />
      <FigureCards data={data} selectedDay={selectedDay} />
      <div className="gap-4 grid grid-cols-[minmax(0,1.6fr)_minmax(0,1fr)]">
        <PnlChart data={data} selectedDay={selectedDay} />
        <ActivityCard data={data} />
      </div>
      <RecentInvoices data={data} />
    </section>
  );
}

// ---- alerts -------------------------------------------------------------------------

function Alerts({ data }: { data: DashboardData }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const items: ReactNode[] = [];
  if (data.invoices.isError) {
    items.push(
      <div key="invoices" data-testid="dashboard-invoices-error">
        <QueryErrorPanel error={data.invoices.error} label={t("dashboard.errors.invoicesLabel")} onRetry={() => void data.invoices.refetch()} />
      </div>,
    );
  }
  const rejected = data.rejected.data?.items?.[0];
  if (rejected && rejected.status === "REJECTED") {
    // The banner already says ANAF refused it: the stored reason's own "Eroare ANAF: " would say it twice.
    const reason = rejected.rejectionReason?.trim().replace(/^Eroare ANAF:\s*/, "");
    items.push(
      <div key="rejected" data-testid="banner-rejected">
        <Banner
          variant="error"
          title={t("dashboard.banners.rejectedTitle")}
          actions={
            <button type="button" className="btn text-(--vr-error)" onClick={() => void navigate({ to: "/invoices/$id", params: { id: rejected.id } })}>
              {t("dashboard.banners.viewInvoice")}
            </button>
          }
        >
          <span data-testid="rejected-text">
            {t("dashboard.banners.rejectedInvoice")} <b>{rejected.fullNumber}</b> {t("dashboard.banners.rejectedBody")}
            {reason ? (
              <>
                : <i>{reason}</i>
              </>
            ) : null}
            .
          </span>
        </Banner>
      </div>,
    );
  }
  // The ceilings' labels (Intrastat's flow names) are translation keys of their own.
  const banners = ceilingBanners({ year: data.year, tax: data.taxRegime.data, vat: data.vatRegistration.data, intrastat: data.intrastat.data });
  const text = (x: { key: string; values?: Record<string, string | number> }) => {
    const values = { ...(x.values ?? {}) };
    if (typeof values.label === "string") values.label = t(values.label);
    return t(x.key, values);
  };
  for (const b of banners) {
    items.push(
      <div key={b.id} data-testid={`banner-${b.id}`} data-level={b.variant === "error" ? "exceeded" : "approaching"}>
        <Banner variant={b.variant} title={text(b.title)}>
          {text(b.prefix)} <b>{formatWholeLei(b.amount)}</b> {text(b.body)}
        </Banner>
      </div>,
    );
  }
  if (items.length === 0) return null;
  return (
    <div className="gap-2 flex flex-col" data-testid="dashboard-alerts">
      {items}
    </div>
  );
}

// ---- head ---------------------------------------------------------------------------

function longDate(day: string, language: string): string {
  const text = new Intl.DateTimeFormat(language.startsWith("en") ? "en-GB" : "ro-RO", {
    weekday: "long",
    day: "numeric",
    month: "long",
    year: "numeric",
  }).format(parseDate(day));
  return text.charAt(0).toUpperCase() + text.slice(1);
}

function Head({ selectedDay, onSelect, legalName }: { selectedDay: string; onSelect: (day: string) => void; legalName?: string }) {
  const { t, i18n } = useTranslation();
  const navigate = useNavigate();
  const refreshShown = useRefreshShown();
  const [open, setOpen] = useState(false);
  const closeCalendar = useCallback(() => setOpen(false), []);
  const calendarRef = usePopupClose(open, closeCalendar);
  const [refreshing, setRefreshing] = useState(false);
  const selected = monthOf(selectedDay);

  async function refresh() {
    setRefreshing(true);
    try {
      const failed = await refreshShown();
      if (failed) notify.warn(t("dashboard.notify.refreshFailed"));
      else notify.success(t("dashboard.notify.refreshed"));
    } finally {
      setRefreshing(false);
    }
  }

  return (
    <div className="gap-3 flex items-start flex-wrap">
      <div className="flex-1 min-w-[240px]">
        <h2 className="page-title">{t("dashboard.title")}</h2>
        <div className="dim mt-1 text-[13px]" data-testid="dashboard-subtitle">
          {longDate(selectedDay, i18n.language)}
          {legalName ? ` · ${legalName}` : ""}
        </div>
      </div>
      <div className="gap-2 flex items-center">
        <div className="relative" ref={calendarRef}>
          <button
            type="button"
            className="btn"
            aria-haspopup="dialog"
            aria-expanded={open}
            aria-label={t("dashboard.actions.chooseMonth")}
            data-testid="month-button"
            onClick={() => setOpen((o) => !o)}
          >
            <Icon name="calendar" />
            <span>
              {t(`dashboard.months.${MONTH_KEYS[selected.month - 1]}`)} {selected.year}
            </span>
            <Icon name="chevD" />
          </button>
          {open && (
            <CalendarPopup
              selectedDay={selectedDay}
              onPick={(day) => {
                onSelect(day);
                setOpen(false);
              }}
            />
          )}
        </div>
        <button type="button" className={`btn${refreshing ? " refreshing" : ""}`} disabled={refreshing} onClick={() => void refresh()} data-testid="dashboard-refresh">
          <span className={refreshing ? "inline-flex animate-spin" : "inline-flex"}>
            <Icon name="sync" />
          </span>
          {t("dashboard.actions.refresh")}
        </button>
        <button type="button" className="btn primary" onClick={() => void navigate({ to: "/invoices/new" })} data-testid="dashboard-new-invoice">
          <Icon name="plus" />
          {t("dashboard.actions.newInvoice")}
        </button>
      </div>
    </div>
  );
}

function CalendarPopup({ selectedDay, onPick }: { selectedDay: string; onPick: (day: string) => void }) {
  const { t } = useTranslation();
  const [shown, setShown] = useState<Month>(() => monthOf(selectedDay));
  const today = localToday();
  const days = calendarGrid(shown);
  return (
    <Popover label={t("dashboard.actions.chooseMonth")} className="right-0 top-[38px] w-[288px] min-w-0" testId="calendar-popup">
      <div className="px-1 pb-2 gap-1 flex items-center">
        <button type="button" className="icon-btn small" aria-label={t("dashboard.actions.prevMonth")} onClick={() => setShown((m) => addMonths(m, -1))}>
          <Icon name="chevL" />
        </button>
        <span className="flex-1 text-center font-semibold text-[13px]" data-testid="calendar-month">
          {t(`dashboard.months.${MONTH_KEYS[shown.month - 1]}`)} {shown.year}
        </span>
        <button type="button" className="icon-btn small" aria-label={t("dashboard.actions.nextMonth")} onClick={() => setShown((m) => addMonths(m, 1))}>
          <Icon name="chevR" />
        </button>
      </div>
      <div className="grid grid-cols-7 gap-0.5 text-center">
        {WEEKDAY_KEYS.map((k) => (
          <span key={k} className="dim text-[11px] font-semibold py-1">
            {t(`dashboard.weekdays.${k}`)}
          </span>
        ))}
        {days.map((day) => {
          const m = monthOf(day);
          const out = m.month !== shown.month || m.year !== shown.year;
          const classes = [out ? "out" : "", day === today ? "today" : "", day === selectedDay ? "sel" : ""].filter(Boolean).join(" ");
          return (
            <button
              key={day}
              type="button"
              data-day={day}
              className={`cal-day ${classes} h-[32px] rounded-[7px] border-0 text-[12.5px] cursor-pointer ${
                day === selectedDay ? "bg-(--accent) text-(--on-accent) font-semibold" : day === today ? "bg-(--accent-soft) font-semibold" : "bg-transparent"
              } ${out && day !== selectedDay ? "text-(--text-dim) opacity-60" : day === selectedDay ? "" : "text-(--text)"}`}
              onClick={() => onPick(day)}
            >
              {Number(day.slice(8))}
            </button>
          );
        })}
      </div>
    </Popover>
  );
}
