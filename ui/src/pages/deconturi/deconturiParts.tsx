// Pieces of the advances and expense-reports screen: the status badge, the per-diem panel,
// a report's detail, the employee choice and the one-date confirmation of a return or an
// approval.

import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { DateField } from "../../components/DateField";
import { DataTable } from "../../components/kit";
import type { DiurnaCalc, ExpenseReportDetail } from "../../lib/api/deconturiTypes";
import type { Employee } from "../../lib/api/payroll";
import { formatMoney } from "../../lib/format";
import { displayDate, positive, rateText } from "./deconturiRules";

export const label = "gap-1 flex flex-col text-[12.5px] text-(--text-muted)";
export const trimmed = (v: string): string | null => (v.trim() === "" ? null : v.trim());

const BADGE_COLOURS: Record<string, string> = {
  granted: "#2563eb",
  settled: "var(--accent-green)",
  approved: "var(--accent-green)",
  returned: "var(--text-dim)",
  draft: "var(--warn)",
};

export function StatusBadge({ status }: { status: string }) {
  const { t } = useTranslation();
  const colour = BADGE_COLOURS[status];
  if (!colour) return <span className="chip" data-testid="status-badge">{status}</span>;
  return (
    <span
      data-testid="status-badge"
      className="px-2 py-[1px] inline-flex items-center rounded-[999px] text-[11px] font-semibold whitespace-nowrap"
      style={{ color: colour, border: `1px solid color-mix(in srgb, ${colour} 35%, transparent)`, background: `color-mix(in srgb, ${colour} 10%, transparent)` }}
    >
      {t(`deconturi.status.${status}`)}
    </span>
  );
}

/** A choice among the active employees, with an empty first option. */
export function EmployeeSelect(props: { employees: Employee[]; value: string; onChange: (v: string) => void; placeholder: string; label: string; testId: string }) {
  return (
    <select className="input" value={props.value} aria-label={props.label} data-testid={props.testId} onChange={(e) => props.onChange(e.target.value)}>
      <option value="">{props.placeholder}</option>
      {props.employees.map((e) => (
        <option key={e.id} value={e.id}>
          {e.fullName}
        </option>
      ))}
    </select>
  );
}

/** Under a list: one date and a confirmation, for returning an advance or approving a report. */
export function DateConfirm(props: {
  testId: string;
  title: ReactNode;
  dateLabel: string;
  date: string;
  onDate: (v: string) => void;
  cancel: ReactNode;
  confirm: ReactNode;
  processing: ReactNode;
  pending: boolean;
  onCancel: () => void;
  onConfirm: () => void;
}) {
  return (
    <div className="p-3 gap-3 flex flex-wrap items-end border-t border-t-(--border)" data-testid={props.testId}>
      <div className="font-semibold">{props.title}</div>
      <label className={label}>
        <span>{props.dateLabel}</span>
        <DateField className="input" value={props.date} onChange={props.onDate} aria-label={props.dateLabel} />
      </label>
      <button type="button" className="btn" onClick={props.onCancel}>
        {props.cancel}
      </button>
      <button type="button" className="btn primary" disabled={props.pending} onClick={props.onConfirm}>
        {props.pending ? props.processing : props.confirm}
      </button>
    </div>
  );
}

export function DiurnaPanel({ calc, testId }: { calc: DiurnaCalc; testId: string }) {
  const { t } = useTranslation();
  const taxable = positive(calc.diurnaImpozabila);
  return (
    <div className="p-3 gap-2 flex flex-col rounded-[8px] border border-(--border)" data-testid={testId}>
      <div className="gap-6 flex flex-wrap">
        <div>
          <div className="text-[12px] text-(--text-dim)">{t("deconturi.diurna.granted")}</div>
          <div className="font-semibold tabular-nums">{formatMoney(calc.diurnaAcordata)}</div>
        </div>
        <div>
          <div className="text-[12px] text-(--text-dim)">{t("deconturi.diurna.nonTaxable")}</div>
          <div className="font-semibold tabular-nums text-(--success)">{formatMoney(calc.diurnaNeimpozabila)}</div>
        </div>
        <div>
          <div className="text-[12px] text-(--text-dim)">{t("deconturi.diurna.taxable")}</div>
          <div className={`font-semibold tabular-nums ${taxable ? "text-(--danger)" : ""}`}>{formatMoney(calc.diurnaImpozabila)}</div>
        </div>
      </div>
      <div className="text-[12.5px]">
        {t("deconturi.diurna.capALabel", { rate: rateText(calc.diurnaInterna) })} <b>{t("deconturi.diurna.perDay", { value: formatMoney(calc.limitAZi) })}</b>
        {" · "}
        {t("deconturi.diurna.capBLabel", { days: calc.workingDaysUsed })} <b>{t("deconturi.diurna.perDay", { value: formatMoney(calc.limitBZi) })}</b>
        {" · "}
        {t("deconturi.diurna.capAppliedLabel")} <b>{t("deconturi.diurna.perDay", { value: formatMoney(calc.capZi) })}</b>
      </div>
      {taxable && (
        <div className="text-[12.5px] text-(--danger)" role="note">
          <b>{t("deconturi.diurna.warnTitle")}</b> {t("deconturi.diurna.warnBody", { amount: formatMoney(calc.diurnaImpozabila) })}
        </div>
      )}
    </div>
  );
}

export function ReportDetail({ detail, employee }: { detail: ExpenseReportDetail; employee: string | null }) {
  const { t } = useTranslation();
  const r = detail.report;
  return (
    <div className="card p-4 gap-3 flex flex-col" data-testid="report-detail">
      <div className="gap-3 flex items-center">
        <h3 className="m-0 flex-1 text-[15px]">{t("deconturi.reports.detail.title", { destination: r.destination ?? "—", date: displayDate(r.reportDate) })}</h3>
        <StatusBadge status={r.status} />
      </div>
      {employee && <div className="text-[13px]">{t("deconturi.reports.detail.employee", { name: employee })}</div>}
      {r.delegationFrom && (
        <div className="text-[13px]">
          {t("deconturi.reports.detail.delegation", { from: displayDate(r.delegationFrom), to: displayDate(r.delegationTo), days: r.days ?? "—" })}
        </div>
      )}
      {detail.diurnaCalc && <DiurnaPanel calc={detail.diurnaCalc} testId="diurna-detail" />}
      {detail.lines.length > 0 && (
        <>
          <div className="font-semibold">{t("deconturi.reports.detail.linesTitle")}</div>
          <DataTable
            rows={detail.lines}
            rowKey={(l) => l.id}
            testId="detail-lines"
            columns={[
              { key: "category", header: t("deconturi.reports.detail.lines.category"), cell: (l) => t(`deconturi.categories.${l.category}`, { defaultValue: l.category }) },
              { key: "description", header: t("deconturi.reports.detail.lines.description"), cell: (l) => l.description ?? "—" },
              { key: "amount", header: t("deconturi.reports.detail.lines.amount"), align: "right", cell: (l) => formatMoney(l.amount) },
              { key: "vat", header: t("deconturi.reports.detail.lines.vat"), align: "right", cell: (l) => (l.vatAmount ? formatMoney(l.vatAmount) : "—") },
              { key: "account", header: t("deconturi.reports.detail.lines.account"), cell: (l) => l.accountCode },
            ]}
          />
        </>
      )}
      <div className="print:hidden">
        <button type="button" className="btn" data-testid="report-print" onClick={() => window.print()}>
          {t("deconturi.reports.detail.print")}
        </button>
      </div>
    </div>
  );
}
