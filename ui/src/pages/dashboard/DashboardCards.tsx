// The six figure cards of the selected month: cash, receivables, payables, VAT, result and
// turnover. An aging card whose source is a part not built yet shows that feature's hint; a
// figure not known (its query failed, or the cash before its source exists) shows "—" (or 0
// for the ages), never a made-up number, and the cash card without a figure has no runway.

import { useEffect, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { formatWholeLei } from "../../lib/format";
import { laterHint } from "../../lib/later";
import {
  AGE_COLOURS,
  AGE_LABELS,
  ageShares,
  ageTotals,
  bani,
  baniText,
  cashBars,
  cashTrend,
  countingValue,
  due30,
  netMargin,
  overdue30,
  runway,
  turnoverChange,
  vatPosition,
  wholeLei,
  type AgeTotals,
} from "./dashboardRules";
import { addMonths, MONTH_KEYS, monthOf } from "./dashboardPeriods";
import { figureState, type DashboardData } from "./useDashboardData";

function reducedMotion(): boolean {
  return typeof window !== "undefined" && !!window.matchMedia?.("(prefers-reduced-motion: reduce)").matches;
}

/** Whole lei counted up from 0 in 500 ms, restarting when the value changes; at once with reduced motion. */
export function CountUp({ bani: value, testId }: { bani: bigint; testId?: string }) {
  const target = Number(wholeLei(value));
  const [shown, setShown] = useState(() => (reducedMotion() ? target : 0));
  useEffect(() => {
    if (reducedMotion() || target === 0) {
      setShown(target);
      return;
    }
    let frame = 0;
    const start = performance.now();
    const step = (now: number) => {
      const v = countingValue(target, now - start);
      setShown(v);
      if (v !== target) frame = requestAnimationFrame(step);
    };
    setShown(0);
    frame = requestAnimationFrame(step);
    return () => cancelAnimationFrame(frame);
  }, [target]);
  return (
    <span data-testid={testId} data-value={String(target)}>
      {formatWholeLei(Math.round(shown))}
    </span>
  );
}

function Card(props: { title: string; testId: string; value: ReactNode; extra?: ReactNode; children?: ReactNode; tone?: "bad" | "good" }) {
  const colour = props.tone === "bad" ? "text-(--vr-error)" : props.tone === "good" ? "text-(--vr-success)" : "";
  return (
    <div className="card p-4 gap-1.5 flex flex-col min-w-0" data-testid={props.testId}>
      <div className="gap-2 flex items-start">
        <div className="dim flex-1 min-w-0 text-[12.5px] font-medium">{props.title}</div>
        {props.extra}
      </div>
      <div className={`mono text-[22px] font-[650] leading-tight whitespace-nowrap ${colour}`} data-testid="figure">
        {props.value}
      </div>
      <div className="dim text-[12px] min-h-[16px]">{props.children}</div>
    </div>
  );
}

function Later({ command }: { command: Parameters<typeof laterHint>[0] }) {
  const { t } = useTranslation();
  return (
    <span className="dim" data-testid="later-hint">
      {t(laterHint(command))}
    </span>
  );
}

const DASH = <span data-testid="no-value">—</span>;

function money(value: bigint, testId?: string) {
  return (
    <>
      <CountUp bani={value} testId={testId} /> <span className="text-[13px] font-medium">RON</span>
    </>
  );
}

function AgeBar({ totals }: { totals: AgeTotals }) {
  const shares = ageShares(totals);
  if (shares.length === 0) return <div className="h-[6px] rounded-[3px] bg-(--fill)" />;
  return (
    <div className="overflow-hidden h-[6px] rounded-[3px] flex bg-(--fill)" data-testid="age-bar">
      {shares.map((s) => (
        <span
          key={s.part}
          title={`${AGE_LABELS[s.index]}${formatWholeLei(baniText(s.amount))} RON`}
          style={{ width: `${s.pct}%`, background: AGE_COLOURS[s.index] }}
        />
      ))}
    </div>
  );
}

function CashBars({ trend }: { trend: bigint[] }) {
  const bars = cashBars(trend);
  return (
    <svg width={bars.length * 20} height={28} viewBox={`0 0 ${bars.length * 20} 28`} aria-hidden="true" data-testid="cash-bars">
      {bars.map((b, i) => (
        <rect
          key={i}
          x={i * 20 + 2}
          y={28 - b.height}
          width={16}
          height={b.height}
          rx={2}
          fill={b.negative ? "var(--vr-error)" : "var(--text)"}
          opacity={i === bars.length - 1 ? 1 : 0.35}
        />
      ))}
    </svg>
  );
}

export function FigureCards({ data, selectedDay }: { data: DashboardData; selectedDay: string }) {
  const { t, i18n } = useTranslation();

  // Cash and its trend.
  const cashState = figureState("bilant", data.bilant);
  const cash = cashState === "ready" ? bani((data.bilant.data as { cashBank?: unknown } | undefined)?.cashBank) : null;
  const trendCash = data.cashSparkline.data ? cashTrend(data.cashSparkline.data) : null;
  const trendExpenses = (data.pnlTrend.data ?? []).map((p) => bani(p?.totalExpense));
  const months = runway(cash, trendExpenses);

  // Ages.
  const agingState = figureState("aging_report", data.receivables);
  const ar = ageTotals(data.receivables.data);
  const ap = ageTotals(data.payables.data);
  const arOverdue = overdue30(ar);
  const apDue = due30(ap);

  // VAT of the month, its closing left out.
  const vat = data.trialBalance.data ? vatPosition(data.trialBalance.data.rows) : null;

  // Result and turnover.
  const pnl = data.pnl.data;
  const net = pnl ? bani(pnl.netResult) : null;
  const margin = pnl ? netMargin(pnl.netResult, pnl.totalRevenue) : null;
  const ca = pnl ? bani(pnl.cifraAfaceri) : null;
  const change = pnl ? turnoverChange(pnl.cifraAfaceri, data.previousPnl.data?.cifraAfaceri) : null;
  const previousMonth = addMonths(monthOf(selectedDay), -1);
  // "față de martie" in Romanian, "vs. March" in English.
  const monthName = t(`dashboard.months.${MONTH_KEYS[previousMonth.month - 1]}`);
  const previousName = i18n.language.startsWith("en") ? monthName : monthName.toLocaleLowerCase("ro-RO");

  return (
    <>
      <div className="gap-4 grid grid-cols-3" data-testid="figures-row-1">
        <Card
          title={t("dashboard.kpi.cash")}
          testId="card-cash"
          value={cash === null ? DASH : money(cash)}
          extra={trendCash && trendCash.length > 1 ? <CashBars trend={trendCash} /> : null}
        >
          {months !== null ? t("dashboard.kpi.cashRunway", { months }) : t("dashboard.kpi.cashNoRunway")}
        </Card>
        <Card title={t("dashboard.kpi.arAging")} testId="card-receivables" value={agingState === "later" ? DASH : money(ar.totalOutstanding)}>
          {agingState === "later" ? (
            <Later command="aging_report" />
          ) : (
            <div className="gap-1.5 flex flex-col">
              <AgeBar totals={ar} />
              {arOverdue > 0n ? (
                <span>
                  <b className="text-(--vr-error)">!</b> {t("dashboard.kpi.arOverdue", { amount: formatWholeLei(baniText(arOverdue)) })}
                </span>
              ) : (
                <span>{t("dashboard.kpi.arCurrent")}</span>
              )}
            </div>
          )}
        </Card>
        <Card title={t("dashboard.kpi.apAging")} testId="card-payables" value={agingState === "later" ? DASH : money(ap.totalOutstanding)}>
          {agingState === "later" ? (
            <Later command="aging_report" />
          ) : (
            <div className="gap-1.5 flex flex-col">
              <AgeBar totals={ap} />
              <span>{apDue > 0n ? t("dashboard.kpi.apDue30", { amount: formatWholeLei(baniText(apDue)) }) : t("dashboard.kpi.apNoDue")}</span>
            </div>
          )}
        </Card>
      </div>
      <div className="gap-4 grid grid-cols-3" data-testid="figures-row-2">
        <Card
          title={t("dashboard.kpi.tvaPosition")}
          testId="card-vat"
          value={vat === null ? DASH : money(vat.balance < 0n ? -vat.balance : vat.balance)}
          tone={vat?.kind === "payable" ? "bad" : vat?.kind === "recoverable" ? "good" : undefined}
        >
          {vat && (
            <div className="flex flex-col">
              <span data-testid="vat-kind">
                {t(vat.kind === "payable" ? "dashboard.kpi.tvaDePlata" : vat.kind === "recoverable" ? "dashboard.kpi.tvaDeRecuperat" : "dashboard.kpi.tvaZero")}
              </span>
              <span className="text-[11.5px]" data-testid="vat-detail">
                {t("dashboard.kpi.tvaDetail", { col: formatWholeLei(baniText(vat.collected)), ded: formatWholeLei(baniText(vat.deductible)) })}
              </span>
            </div>
          )}
        </Card>
        <Card
          title={t("dashboard.kpi.profit")}
          testId="card-profit"
          // The result as the books hold it: a loss keeps its minus sign.
          value={net === null ? DASH : money(net)}
          tone={net !== null && net < 0n ? "bad" : undefined}
        >
          {pnl && net !== null && (
            <div className="flex flex-col">
              <span data-testid="profit-kind">
                {t(net < 0n ? "dashboard.kpi.profitLoss" : "dashboard.kpi.profitNet")}
                {margin !== null && ` · ${margin}% ${t("dashboard.kpi.profitMargin")}`}
              </span>
              {pnl.grossResult !== undefined && pnl.grossResult !== null && (
                <span className="text-[11.5px]">{t("dashboard.kpi.profitBrut", { amount: formatWholeLei(pnl.grossResult) })}</span>
              )}
            </div>
          )}
        </Card>
        <Card title={t("dashboard.kpi.cifraAfaceri")} testId="card-turnover" value={ca === null ? DASH : money(ca)}>
          {ca !== null && (
            <span data-testid="turnover-change">
              {change !== null
                ? `${change >= 0 ? "↑" : "↓"} ${Math.abs(change)}% ${t("dashboard.kpi.vsPrev", { month: previousName })}`
                : t("dashboard.kpi.caNoComparison")}
            </span>
          )}
        </Card>
      </div>
    </>
  );
}
