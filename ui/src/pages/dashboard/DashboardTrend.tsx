// The six-month revenue and expense chart, and the latest notifications.

import { Link } from "@tanstack/react-router";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { dateTimeFormat, formatWholeLei } from "../../lib/format";
import { MONTH_KEYS, monthOf } from "./dashboardPeriods";
import { activityIcon, bani, barHeight, baniText, chartScale, grossMargin } from "./dashboardRules";
import type { DashboardData } from "./useDashboardData";

export function PnlChart({ data, selectedDay }: { data: DashboardData; selectedDay: string }) {
  const { t } = useTranslation();
  const answers = data.pnlTrend.data;
  const columns = data.trend.map((range, i) => {
    const p = answers?.[i];
    return { month: monthOf(range.first), revenue: bani(p?.totalRevenue), expense: bani(p?.totalExpense) };
  });
  const scale = chartScale(columns.flatMap((c) => [c.revenue, c.expense]));
  const pnl = data.pnl.data;
  const selected = monthOf(selectedDay);
  const hasTrend = answers !== undefined && answers.some((a) => a !== undefined);
  return (
    <div className="card p-4 gap-3 flex flex-col min-w-0" data-testid="pnl-chart">
      <div className="gap-3 flex items-start flex-wrap">
        <div className="flex-1 min-w-0">
          <div className="font-semibold text-[14px]">{t("dashboard.pnlChart.title")}</div>
          <div className="dim text-[12px]" data-testid="pnl-sub">
            {t("dashboard.pnlChart.sub")}
            {pnl && ` · ${t("dashboard.pnlChart.margin", { pct: grossMargin(pnl.totalRevenue, pnl.totalExpense) })}`}
          </div>
        </div>
        <div className="gap-3 flex items-center text-[12px]">
          <span className="gap-1.5 inline-flex items-center">
            <span className="w-[10px] h-[10px] rounded-[3px] bg-(--text)" />
            {t("dashboard.pnlChart.revenue")}
          </span>
          <span className="gap-1.5 inline-flex items-center">
            <span className="w-[10px] h-[10px] rounded-[3px] bg-(--border-strong)" />
            {t("dashboard.pnlChart.expense")}
          </span>
        </div>
      </div>
      {!hasTrend && data.pnlTrend.isFetched ? (
        <div className="dim h-[200px] flex items-center justify-center text-[13px]" data-testid="pnl-empty">
          {t("dashboard.pnlChart.empty")}
        </div>
      ) : (
        <div className="h-[200px] gap-2 flex items-end">
          {columns.map((c, i) => {
            const label = t(`dashboard.monthsShort.${MONTH_KEYS[c.month.month - 1]}`);
            const current = c.month.month === selected.month && c.month.year === selected.year;
            return (
              <div
                key={`${c.month.year}-${c.month.month}`}
                className={`flex-1 min-w-0 gap-1 flex flex-col items-center rounded-[8px] pt-1 ${current ? "bg-(--accent-soft)" : ""}`}
                data-testid="pnl-column"
                data-current={current || undefined}
                title={`${label} ${c.month.year}: ${t("dashboard.pnlChart.revenue")} ${formatWholeLei(baniText(c.revenue))} RON · ${t("dashboard.pnlChart.expense")} ${formatWholeLei(baniText(c.expense))} RON`}
              >
                <div className="h-[172px] gap-1 flex items-end">
                  <span
                    className="dash-bar w-[14px] rounded-t-[4px] bg-(--text)"
                    style={{ height: barHeight(c.revenue, scale), animationDelay: `${i * 40}ms` }}
                    data-testid="bar-revenue"
                  />
                  <span
                    className="dash-bar w-[14px] rounded-t-[4px] bg-(--border-strong)"
                    style={{ height: barHeight(c.expense, scale), animationDelay: `${i * 40 + 20}ms` }}
                    data-testid="bar-expense"
                  />
                </div>
                <span className={`text-[11.5px] ${current ? "font-semibold" : "dim"}`}>{label}</span>
              </div>
            );
          })}
        </div>
      )}
    </div>
  );
}

function timeOf(createdAt: number, language: string): string {
  return dateTimeFormat(language.startsWith("en") ? "en-GB" : "ro-RO", { hour: "2-digit", minute: "2-digit" }).format(new Date(createdAt * 1000));
}

export function ActivityCard({ data }: { data: DashboardData }) {
  const { t, i18n } = useTranslation();
  const items = (data.notifications.data ?? []).slice(0, 8);
  return (
    <div className="card p-4 gap-2 flex flex-col min-w-0" data-testid="activity-card">
      <div className="gap-2 flex items-center">
        <div className="flex-1 font-semibold text-[14px]">{t("dashboard.activity.title")}</div>
        <Link to="/notifications" className="link text-[12.5px]">
          {t("dashboard.activity.seeAll")}
        </Link>
      </div>
      {items.length === 0 ? (
        <div className="dim py-6 text-center text-[13px]" data-testid="activity-empty">
          {t("dashboard.activity.empty")}
        </div>
      ) : (
        <ul className="m-0 p-0 list-none flex flex-col gap-1">
          {items.map((n) => (
            <li key={n.id} className="py-1.5 gap-2.5 flex items-start text-[12.5px]" data-testid="activity-row">
              <span className="mt-0.5 w-[26px] h-[26px] rounded-[7px] inline-flex items-center justify-center shrink-0 bg-(--accent-soft)" data-icon={activityIcon(n.notificationType)}>
                <Icon name={activityIcon(n.notificationType)} size={14} />
              </span>
              <span className="min-w-0 flex-1">
                <span className="block font-medium truncate">{n.title}</span>
                <span className="dim block truncate">{n.body ? n.body : timeOf(n.createdAt, i18n.language)}</span>
              </span>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
