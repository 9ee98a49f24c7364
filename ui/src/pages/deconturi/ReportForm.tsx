// The new expense report: the delegation, the per-diem preview with its two caps, the
// expense lines, and the command that records it as a draft.

import { useMutation } from "@tanstack/react-query";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { DateField } from "../../components/DateField";
import { Icon } from "../../components/Icon";
import { ScrollTable } from "../../components/ListParts";
import { NumberInput } from "../../components/NumberInput";
import { listTd as td, listTh as th, listThNum as thNum } from "../../components/DocumentParts";
import { api } from "../../lib/api";
import type { CreateReportInput, DiurnaCalc, ExpenseReportDetail, TreasuryAdvance } from "../../lib/api/deconturiTypes";
import type { Employee } from "../../lib/api/payroll";
import { formatMoney, localToday } from "../../lib/format";
import { errorText, notify } from "../../lib/invoke";
import { useDeconturiRefresh } from "../../lib/queries/deconturi";
import { calendarSpan, displayDate, previewMonth } from "./deconturiRules";
import { DiurnaPanel, EmployeeSelect, label, trimmed } from "./deconturiParts";

const CATEGORIES = ["diurna", "transport", "cazare", "combustibil", "alte"] as const;
type Line = { category: string; description: string; amount: string | null; vat: string | null; account: string };
const blankLine = (): Line => ({ category: "alte", description: "", amount: "", vat: "", account: "" });

export function ReportForm(props: {
  companyId: string;
  employees: Employee[];
  grantedAdvances: TreasuryAdvance[];
  employeeName: (id: string | null) => string;
  onCreated: (detail: ExpenseReportDetail) => void;
}) {
  const { t } = useTranslation();
  const { companyId, employees, grantedAdvances, employeeName, onCreated } = props;
  const refresh = useDeconturiRefresh(companyId);
  // ---- the report form ----
  const [employee, setEmployee] = useState("");
  const [advanceId, setAdvanceId] = useState("");
  const [destination, setDestination] = useState("");
  const [from, setFrom] = useState("");
  const [to, setTo] = useState("");
  const [days, setDays] = useState<string | null>("");
  const [diurna, setDiurna] = useState<string | null>("");
  const [salary, setSalary] = useState<string | null>("");
  const [reportDate, setReportDate] = useState(localToday);
  const [notes, setNotes] = useState("");
  const [lines, setLines] = useState<Line[]>([blankLine()]);
  const [preview, setPreview] = useState<DiurnaCalc | null>(null);
  const span = calendarSpan(from, to);

  const setDates = (nextFrom: string, nextTo: string) => {
    setFrom(nextFrom);
    setTo(nextTo);
    const s = calendarSpan(nextFrom, nextTo);
    if (s !== null && String(s) !== days) setDays(String(s));
    setPreview(null);
  };
  const previewReady = !!diurna && !!days && !!salary && !!from;
  const computePreview = async () => {
    const ym = previewMonth(from);
    if (!previewReady || !ym) {
      setPreview(null);
      return;
    }
    try {
      setPreview(await api.deconturi.computeDiurna(companyId, diurna ?? "", Number.parseInt(days ?? "0", 10), salary ?? "", ym.year, ym.month));
    } catch {
      setPreview(null);
    }
  };

  const create = useMutation({
    mutationFn: (input: CreateReportInput) => api.deconturi.createReport(input),
    onSuccess: (d) => {
      refresh.reports();
      setEmployee("");
      setAdvanceId("");
      setFrom("");
      setTo("");
      setDestination("");
      setDays("");
      setDiurna("");
      setSalary("");
      setNotes("");
      setLines([blankLine()]);
      setPreview(null);
      onCreated(d);
      notify.success(t("deconturi.reports.notify.created"));
    },
    onError: (e) => notify.error(errorText(e, t("deconturi.reports.notify.createError"))),
  });
  const filled = lines.filter((l) => l.amount !== null && l.amount !== "");
  const canCreate = !!reportDate && filled.length > 0 && !create.isPending;
  const submitReport = () => {
    if (!canCreate) return;
    create.mutate({
      companyId,
      advanceId: advanceId || null,
      employeeId: trimmed(employee),
      delegationFrom: from || null,
      delegationTo: to || null,
      destination: trimmed(destination),
      days: days ? Number.parseInt(days, 10) : null,
      diurnaAcordata: diurna || null,
      salariuBaza: salary || null,
      reportDate,
      notes: trimmed(notes),
      lines: filled.map((l) => ({
        category: l.category,
        description: trimmed(l.description),
        amount: l.amount ?? "",
        vatAmount: l.vat ? l.vat : null,
        accountCode: trimmed(l.account),
      })),
    });
  };
  const setLine = (i: number, patch: Partial<Line>) => setLines((ls) => ls.map((l, j) => (j === i ? { ...l, ...patch } : l)));

  return (
    <div className="card p-4 gap-3 flex flex-col print:hidden" data-testid="report-form">
      <div className="font-semibold">{t("deconturi.reportForm.title")}</div>
      <div className="gap-3 grid grid-cols-[repeat(auto-fit,minmax(170px,1fr))] items-start">
        <label className={label}>
          <span>{t("deconturi.reportForm.employee")}</span>
          <EmployeeSelect employees={employees} value={employee} onChange={setEmployee} placeholder={t("deconturi.reportForm.noEmployee")} label={t("deconturi.reportForm.employee")} testId="report-employee" />
        </label>
        <label className={label}>
          <span>{t("deconturi.reportForm.advance")}</span>
          <select className="input" value={advanceId} aria-label={t("deconturi.reportForm.advance")} data-testid="report-advance" onChange={(e) => setAdvanceId(e.target.value)}>
            <option value="">{t("deconturi.reportForm.noAdvance")}</option>
            {grantedAdvances.map((a) => (
              <option key={a.id} value={a.id}>
                {displayDate(a.grantedDate)} · {formatMoney(a.amount)} · {employeeName(a.employeeId)}
              </option>
            ))}
          </select>
        </label>
        <label className={label}>
          <span>{t("deconturi.reportForm.destination")}</span>
          <input className="input" value={destination} placeholder={t("deconturi.reportForm.destinationPh")} aria-label={t("deconturi.reportForm.destination")} onChange={(e) => setDestination(e.target.value)} />
        </label>
        <label className={label}>
          <span>{t("deconturi.reportForm.from")}</span>
          <DateField className="input" value={from} onChange={(v) => setDates(v, to)} aria-label={t("deconturi.reportForm.from")} />
        </label>
        <label className={label}>
          <span>{t("deconturi.reportForm.to")}</span>
          <DateField className="input" value={to} onChange={(v) => setDates(from, v)} aria-label={t("deconturi.reportForm.to")} />
        </label>
        <label className={label}>
          <span>{t("deconturi.reportForm.days")}</span>
          <NumberInput
            className="input"
            inputMode="numeric"
            value={days}
            maxDecimals={0}
            allowNegative={false}
            placeholder="1"
            aria-label={t("deconturi.reportForm.days")}
            onChange={(v) => {
              setDays(v);
              setPreview(null);
            }}
          />
          {span !== null && (
            <span className="text-[11.5px] text-(--text-dim)" data-testid="days-span-hint">
              {t("deconturi.reportForm.daysSpanHint", { count: span })}
            </span>
          )}
        </label>
        <label className={label}>
          <span>{t("deconturi.reportForm.diurna")}</span>
          <NumberInput
            className="input text-right"
            inputMode="decimal"
            value={diurna}
            maxDecimals={2}
            allowNegative={false}
            placeholder="0,00"
            aria-label={t("deconturi.reportForm.diurna")}
            onChange={(v) => {
              setDiurna(v);
              setPreview(null);
            }}
          />
        </label>
        <label className={label}>
          <span>{t("deconturi.reportForm.salary")}</span>
          <NumberInput
            className="input text-right"
            inputMode="decimal"
            value={salary}
            maxDecimals={2}
            allowNegative={false}
            placeholder="ex. 4000.00"
            aria-label={t("deconturi.reportForm.salary")}
            onChange={(v) => {
              setSalary(v);
              setPreview(null);
            }}
          />
        </label>
        <label className={label}>
          <span>{t("deconturi.reportForm.reportDate")}</span>
          <DateField className="input" value={reportDate} onChange={setReportDate} aria-label={t("deconturi.reportForm.reportDate")} />
        </label>
        <label className={label}>
          <span>{t("deconturi.reportForm.notes")}</span>
          <input className="input" value={notes} placeholder={t("deconturi.reportForm.notesPh")} aria-label={t("deconturi.reportForm.notes")} onChange={(e) => setNotes(e.target.value)} />
        </label>
      </div>
      {previewReady && (
        <div>
          <button type="button" className="btn" data-testid="compute-cap" onClick={() => void computePreview()}>
            <Icon name="calc" />
            {t("deconturi.reportForm.computeCap")}
          </button>
        </div>
      )}
      {preview && <DiurnaPanel calc={preview} testId="diurna-preview" />}

      <div className="font-semibold">{t("deconturi.reportForm.linesTitle")}</div>
      <ScrollTable className="w-full border-collapse min-w-[760px]" testId="report-lines">
        <thead>
          <tr>
            <th className={th}>{t("deconturi.reportForm.lines.category")}</th>
            <th className={th}>{t("deconturi.reportForm.lines.description")}</th>
            <th className={thNum}>{t("deconturi.reportForm.lines.amount")}</th>
            <th className={thNum}>{t("deconturi.reportForm.lines.vat")}</th>
            <th className={th}>{t("deconturi.reportForm.lines.account")}</th>
            <th className={th} />
          </tr>
        </thead>
        <tbody>
          {lines.map((l, i) => (
            <tr key={i} data-testid="report-line">
              <td className={td}>
                <select className="input" value={l.category} aria-label={t("deconturi.reportForm.lines.category")} onChange={(e) => setLine(i, { category: e.target.value })}>
                  {CATEGORIES.map((c) => (
                    <option key={c} value={c}>
                      {t(`deconturi.categories.${c}`)}
                    </option>
                  ))}
                </select>
              </td>
              <td className={td}>
                <input className="input" value={l.description} placeholder={t("deconturi.reportForm.lines.descriptionPh")} aria-label={t("deconturi.reportForm.lines.description")} onChange={(e) => setLine(i, { description: e.target.value })} />
              </td>
              <td className={td}>
                <NumberInput className="input text-right" inputMode="decimal" value={l.amount} maxDecimals={2} allowNegative={false} placeholder="0,00" aria-label={t("deconturi.reportForm.lines.amount")} onChange={(v) => setLine(i, { amount: v })} />
              </td>
              <td className={td}>
                <NumberInput className="input text-right" inputMode="decimal" value={l.vat} maxDecimals={2} allowNegative={false} placeholder="—" aria-label={t("deconturi.reportForm.lines.vat")} onChange={(v) => setLine(i, { vat: v })} />
              </td>
              <td className={td}>
                <input className="input w-[90px]" value={l.account} placeholder={t("deconturi.reportForm.lines.accountPh")} aria-label={t("deconturi.reportForm.lines.account")} onChange={(e) => setLine(i, { account: e.target.value })} />
              </td>
              <td className={td}>
                <button type="button" className="btn" aria-label={t("deconturi.reportForm.lines.remove")} disabled={lines.length <= 1} onClick={() => setLines((ls) => ls.filter((_, j) => j !== i))}>
                  ×
                </button>
              </td>
            </tr>
          ))}
        </tbody>
      </ScrollTable>
      <div className="gap-2 flex justify-between">
        <button type="button" className="btn" onClick={() => setLines((ls) => [...ls, blankLine()])}>
          {t("deconturi.reportForm.lines.add")}
        </button>
        <button type="button" className="btn primary" disabled={!canCreate} data-testid="report-submit" onClick={submitReport}>
          <Icon name="banknotes" />
          {create.isPending ? t("deconturi.reportForm.creating") : t("deconturi.reportForm.submit")}
        </button>
      </div>
    </div>
  );
}
