// Treasury advances (542) and expense reports of the active company: granting, returning and
// deleting an advance; creating a report with its per-diem preview and lines, approving it
// (which posts it, settles its advance and hands the taxable per diem to payroll), deleting a
// draft, and printing a report's detail.

import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { DateField } from "../../components/DateField";
import { Icon } from "../../components/Icon";
import { MessagePage, ScrollTable } from "../../components/ListParts";
import { NumberInput } from "../../components/NumberInput";
import { listTd as td, listTh as th, listThNum as thNum, numCell } from "../../components/DocumentParts";
import { QueryErrorPanel } from "../../components/QueryErrorPanel";
import { api } from "../../lib/api";
import type { CreateReportInput, DiurnaCalc, ExpenseReport, ExpenseReportDetail, TreasuryAdvance } from "../../lib/api/deconturiTypes";
import { formatMoney, localToday } from "../../lib/format";
import { errorText, notify } from "../../lib/invoke";
import { queryKeys } from "../../lib/queryKeys";
import { confirmAction } from "../../lib/shell";
import { useAppStore } from "../../lib/store";
import { calendarSpan, displayDate, positive, previewMonth, rateText } from "./deconturiRules";

const CATEGORIES = ["diurna", "transport", "cazare", "combustibil", "alte"] as const;
type Tab = "avansuri" | "deconturi";
type Line = { category: string; description: string; amount: string | null; vat: string | null; account: string };
const blankLine = (): Line => ({ category: "alte", description: "", amount: "", vat: "", account: "" });

const advancesKey = (companyId: string) => ["treasury_advances", companyId];
const reportsKey = (companyId: string) => ["expense_reports", companyId];
const employeesKey = (companyId: string) => ["payroll", "employees", companyId];

const trimmed = (v: string): string | null => (v.trim() === "" ? null : v.trim());
const label = "gap-1 flex flex-col text-[12.5px] text-(--text-muted)";

const BADGE_COLOURS: Record<string, string> = {
  granted: "#2563eb",
  settled: "var(--accent-green)",
  approved: "var(--accent-green)",
  returned: "var(--text-dim)",
  draft: "var(--warn)",
};

function StatusBadge({ status }: { status: string }) {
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

export function DeconturiPage() {
  const { t } = useTranslation();
  const companyId = useAppStore((s) => s.activeCompanyId);
  if (!companyId) return <MessagePage testId="deconturi" title={t("deconturi.title")} text={t("deconturi.selectCompany")} />;
  return <Deconturi companyId={companyId} />;
}

function Deconturi({ companyId }: { companyId: string }) {
  const { t } = useTranslation();
  const qc = useQueryClient();
  const [today] = useState(localToday);
  const [tab, setTab] = useState<Tab>("avansuri");

  const companies = useQuery({ queryKey: queryKeys.companies.list(), queryFn: () => api.companies.list() });
  const advances = useQuery({ queryKey: advancesKey(companyId), queryFn: () => api.deconturi.listAdvances(companyId) });
  const reports = useQuery({ queryKey: reportsKey(companyId), queryFn: () => api.deconturi.listReports(companyId) });
  const employees = useQuery({ queryKey: employeesKey(companyId), queryFn: () => api.payroll.list(companyId) });
  const company = companies.data?.find((c) => c.id === companyId);
  const names = useMemo(() => new Map((employees.data ?? []).map((e) => [e.id, e.fullName])), [employees.data]);
  const employeeName = (id: string | null) => (id ? (names.get(id) ?? "—") : "—");
  const refreshAdvances = () => void qc.invalidateQueries({ queryKey: advancesKey(companyId) });
  const refreshReports = () => void qc.invalidateQueries({ queryKey: reportsKey(companyId) });

  // ---- the grant form ----
  const [grantEmployee, setGrantEmployee] = useState("");
  const [grantAmount, setGrantAmount] = useState<string | null>("");
  const [grantDate, setGrantDate] = useState(today);
  const [purpose, setPurpose] = useState("");
  const [method, setMethod] = useState<"cash" | "bank">("cash");
  const grant = useMutation({
    mutationFn: () =>
      api.deconturi.createAdvance({ companyId, employeeId: trimmed(grantEmployee), amount: grantAmount ?? "", grantedDate: grantDate, method, notes: trimmed(purpose) }),
    onSuccess: () => {
      refreshAdvances();
      setGrantAmount("");
      setGrantEmployee("");
      setPurpose("");
      notify.success(t("deconturi.advances.notify.granted"));
    },
    onError: (e) => notify.error(errorText(e, t("deconturi.advances.notify.grantError"))),
  });
  const canGrant = !!grantAmount && !!grantDate && !grant.isPending;
  const doGrant = () => {
    setTab("avansuri");
    if (canGrant) grant.mutate();
  };

  // ---- returning and deleting advances ----
  const [returning, setReturning] = useState<TreasuryAdvance | null>(null);
  const [returnDate, setReturnDate] = useState(today);
  const giveBack = useMutation({
    mutationFn: (id: string) => api.deconturi.returnAdvance(id, companyId, returnDate),
    onSuccess: () => {
      refreshAdvances();
      setReturning(null);
      notify.success(t("deconturi.advances.notify.returned"));
    },
    onError: (e) => notify.error(errorText(e, t("deconturi.advances.notify.returnError"))),
  });
  const removeAdvance = useMutation({
    mutationFn: (id: string) => api.deconturi.deleteAdvance(id, companyId),
    onSuccess: () => {
      refreshAdvances();
      notify.success(t("deconturi.advances.notify.deleted"));
    },
    onError: (e) => notify.error(errorText(e, t("deconturi.advances.notify.deleteError"))),
  });
  const askDeleteAdvance = async (a: TreasuryAdvance) => {
    if (await confirmAction(t("deconturi.advances.confirmDelete"), { kind: "warning" })) removeAdvance.mutate(a.id);
  };

  // ---- the report form ----
  const [employee, setEmployee] = useState("");
  const [advanceId, setAdvanceId] = useState("");
  const [destination, setDestination] = useState("");
  const [from, setFrom] = useState("");
  const [to, setTo] = useState("");
  const [days, setDays] = useState<string | null>("");
  const [diurna, setDiurna] = useState<string | null>("");
  const [salary, setSalary] = useState<string | null>("");
  const [reportDate, setReportDate] = useState(today);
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

  const [detail, setDetail] = useState<ExpenseReportDetail | null>(null);
  const create = useMutation({
    mutationFn: (input: CreateReportInput) => api.deconturi.createReport(input),
    onSuccess: (d) => {
      refreshReports();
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
      setDetail(d);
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

  // ---- approving, deleting and opening reports ----
  const [approving, setApproving] = useState<ExpenseReport | null>(null);
  const [approveDate, setApproveDate] = useState(today);
  const approve = useMutation({
    mutationFn: (id: string) => api.deconturi.approveReport(id, companyId, approveDate),
    onSuccess: (d) => {
      refreshReports();
      refreshAdvances();
      setApproving(null);
      setDetail(d);
      notify.success(t("deconturi.reports.notify.approved"));
    },
    onError: (e) => notify.error(errorText(e, t("deconturi.reports.notify.approveError"))),
  });
  const removeReport = useMutation({
    mutationFn: (id: string) => api.deconturi.deleteReport(id, companyId),
    onSuccess: (_r, id) => {
      refreshReports();
      if (detail?.report.id === id) setDetail(null);
      notify.success(t("deconturi.reports.notify.deleted"));
    },
    onError: (e) => notify.error(errorText(e, t("deconturi.reports.notify.deleteError"))),
  });
  const askDeleteReport = async (r: ExpenseReport) => {
    if (await confirmAction(t("deconturi.reports.confirmDelete"), { kind: "warning" })) removeReport.mutate(r.id);
  };
  const openReport = async (id: string) => {
    try {
      setDetail(await api.deconturi.getReport(id, companyId));
    } catch {
      // The detail stays as it was.
    }
  };

  const advanceRows = advances.data ?? [];
  const reportRows = reports.data ?? [];
  const grantedAdvances = advanceRows.filter((a) => a.status === "granted");
  const activeEmployees = (employees.data ?? []).filter((e) => e.active);

  const employeeSelect = (value: string, onChange: (v: string) => void, placeholderKey: string, ariaKey: string, testId: string) => (
    <select className="input" value={value} aria-label={t(ariaKey)} data-testid={testId} onChange={(e) => onChange(e.target.value)}>
      <option value="">{t(placeholderKey)}</option>
      {activeEmployees.map((e) => (
        <option key={e.id} value={e.id}>
          {e.fullName}
        </option>
      ))}
    </select>
  );

  return (
    <section className="page" data-testid="deconturi">
      <div className="gap-3 flex items-start print:hidden">
        <div className="flex-1">
          <h2 className="page-title">{t("deconturi.title")}</h2>
          <p className="mx-0 mt-1 mb-0 text-[13px] text-(--text-dim)">{t("deconturi.sub", { company: company?.legalName ?? "—" })}</p>
        </div>
        <button type="button" className="btn primary" disabled={!canGrant} onClick={doGrant} data-testid="grant-head">
          <Icon name="plus" />
          {t("deconturi.grantForm.submit")}
        </button>
      </div>

      <div className="card p-4 gap-3 flex flex-col print:hidden">
        <div className="gap-2 flex" role="tablist">
          {(["avansuri", "deconturi"] as const).map((k) => (
            <button key={k} type="button" role="tab" aria-selected={tab === k} className={`btn ${tab === k ? "primary" : ""}`} data-testid={`tab-${k}`} onClick={() => setTab(k)}>
              {t(k === "avansuri" ? "deconturi.tabs.advances" : "deconturi.tabs.reports")} ({k === "avansuri" ? advanceRows.length : reportRows.length})
            </button>
          ))}
        </div>
        <div className="font-semibold">{t("deconturi.grantForm.title")}</div>
        <form
          noValidate
          className="gap-3 grid grid-cols-[repeat(auto-fit,minmax(170px,1fr))] items-end"
          data-testid="grant-form"
          onSubmit={(e) => {
            e.preventDefault();
            doGrant();
          }}
        >
          <label className={label}>
            <span>{t("deconturi.grantForm.employee")}</span>
            {employeeSelect(grantEmployee, setGrantEmployee, "deconturi.grantForm.employeePh", "deconturi.grantForm.employee", "grant-employee")}
          </label>
          <label className={label}>
            <span>{t("deconturi.grantForm.amount")}</span>
            <NumberInput
              className="input text-right"
              inputMode="decimal"
              value={grantAmount}
              minDecimals={2}
              maxDecimals={2}
              allowNegative={false}
              placeholder={t("deconturi.grantForm.amountPh")}
              aria-label={t("deconturi.grantForm.amount")}
              onChange={setGrantAmount}
            />
          </label>
          <label className={label}>
            <span>{t("deconturi.grantForm.date")}</span>
            <DateField className="input" value={grantDate} onChange={setGrantDate} aria-label={t("deconturi.grantForm.date")} />
          </label>
          <label className={label}>
            <span>{t("deconturi.grantForm.purpose")}</span>
            <input className="input" value={purpose} placeholder={t("deconturi.grantForm.purposePh")} aria-label={t("deconturi.grantForm.purpose")} onChange={(e) => setPurpose(e.target.value)} />
          </label>
          <label className={label}>
            <span>{t("deconturi.grantForm.method")}</span>
            <select className="input" value={method} aria-label={t("deconturi.grantForm.method")} onChange={(e) => setMethod(e.target.value === "bank" ? "bank" : "cash")}>
              <option value="cash">{t("deconturi.grantForm.methodCash")}</option>
              <option value="bank">{t("deconturi.grantForm.methodBank")}</option>
            </select>
          </label>
          <button type="submit" className="btn primary" disabled={!canGrant} data-testid="grant-submit">
            <Icon name="banknotes" />
            {grant.isPending ? t("deconturi.grantForm.processing") : t("deconturi.grantForm.submit")}
          </button>
        </form>
      </div>

      {tab === "avansuri" ? (
        <div className="card p-0 print:hidden">
          <div className="p-3 font-semibold">{t("deconturi.advances.listTitle")}</div>
          {advances.isPending ? (
            <p className="p-4 m-0 text-(--text-dim)">{t("deconturi.loading")}</p>
          ) : advances.isError ? (
            <div className="p-3">
              <QueryErrorPanel error={advances.error} label={t("deconturi.errorLabel.advances")} />
            </div>
          ) : (
            <ScrollTable className="w-full border-collapse min-w-[760px]" testId="advances-table">
              <thead>
                <tr>
                  <th className={th}>{t("deconturi.advances.table.date")}</th>
                  <th className={th}>{t("deconturi.advances.table.employee")}</th>
                  <th className={th}>{t("deconturi.advances.table.purpose")}</th>
                  <th className={thNum}>{t("deconturi.advances.table.amount")}</th>
                  <th className={thNum}>{t("deconturi.advances.table.balance")}</th>
                  <th className={th}>{t("deconturi.advances.table.status")}</th>
                  <th className={th} />
                </tr>
              </thead>
              <tbody>
                {advanceRows.length === 0 ? (
                  <tr>
                    <td colSpan={7} className="p-8 text-center text-(--text-dim)" data-testid="advances-empty">
                      <Icon name="banknotes" size={22} />
                      <div className="mt-2 font-semibold text-(--text)">{t("deconturi.advances.empty.title")}</div>
                      <div className="text-[12.5px]">{t("deconturi.advances.empty.hint")}</div>
                    </td>
                  </tr>
                ) : (
                  advanceRows.map((a) => (
                    <tr key={a.id} data-testid="advance-row">
                      <td className={td}>{displayDate(a.grantedDate)}</td>
                      <td className={td}>{employeeName(a.employeeId)}</td>
                      <td className={td}>{a.notes ?? "—"}</td>
                      <td className={`${td} ${numCell}`}>{formatMoney(a.amount)}</td>
                      <td className={`${td} ${numCell}`}>{formatMoney(a.amount)}</td>
                      <td className={td}>
                        <StatusBadge status={a.status} />
                      </td>
                      <td className={`${td} text-right whitespace-nowrap`}>
                        {a.status === "granted" && (
                          <span className="gap-1 inline-flex">
                            <button type="button" className="btn" onClick={() => setReturning(a)}>
                              {t("deconturi.advances.return")}
                            </button>
                            <button type="button" className="btn text-(--danger)" disabled={removeAdvance.isPending} onClick={() => void askDeleteAdvance(a)}>
                              {t("deconturi.advances.delete")}
                            </button>
                          </span>
                        )}
                      </td>
                    </tr>
                  ))
                )}
              </tbody>
            </ScrollTable>
          )}
          {returning && (
            <div className="p-3 gap-3 flex flex-wrap items-end border-t border-t-(--border)" data-testid="return-form">
              <div className="font-semibold">{t("deconturi.advances.returnForm.title")}</div>
              <label className={label}>
                <span>{t("deconturi.advances.returnForm.date")}</span>
                <DateField className="input" value={returnDate} onChange={setReturnDate} aria-label={t("deconturi.advances.returnForm.date")} />
              </label>
              <button type="button" className="btn" onClick={() => setReturning(null)}>
                {t("deconturi.advances.returnForm.cancel")}
              </button>
              <button type="button" className="btn primary" disabled={giveBack.isPending} onClick={() => giveBack.mutate(returning.id)}>
                {giveBack.isPending ? t("deconturi.advances.returnForm.processing") : t("deconturi.advances.returnForm.confirm")}
              </button>
            </div>
          )}
        </div>
      ) : (
        <>
          <div className="card p-4 gap-3 flex flex-col print:hidden" data-testid="report-form">
            <div className="font-semibold">{t("deconturi.reportForm.title")}</div>
            <div className="gap-3 grid grid-cols-[repeat(auto-fit,minmax(170px,1fr))] items-start">
              <label className={label}>
                <span>{t("deconturi.reportForm.employee")}</span>
                {employeeSelect(employee, setEmployee, "deconturi.reportForm.noEmployee", "deconturi.reportForm.employee", "report-employee")}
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
                  placeholder="0.00"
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
                      <NumberInput className="input text-right" inputMode="decimal" value={l.amount} maxDecimals={2} allowNegative={false} placeholder="0.00" aria-label={t("deconturi.reportForm.lines.amount")} onChange={(v) => setLine(i, { amount: v })} />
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

          <div className="card p-0 print:hidden">
            <div className="p-3 font-semibold">{t("deconturi.reports.listTitle")}</div>
            {reports.isPending ? (
              <p className="p-4 m-0 text-(--text-dim)">{t("deconturi.loading")}</p>
            ) : reports.isError ? (
              <div className="p-3">
                <QueryErrorPanel error={reports.error} label={t("deconturi.errorLabel.reports")} />
              </div>
            ) : (
              <ScrollTable className="w-full border-collapse min-w-[760px]" testId="reports-table">
                <thead>
                  <tr>
                    <th className={th}>{t("deconturi.reports.table.date")}</th>
                    <th className={th}>{t("deconturi.reports.table.employee")}</th>
                    <th className={th}>{t("deconturi.reports.table.destination")}</th>
                    <th className={thNum}>{t("deconturi.reports.table.diurna")}</th>
                    <th className={th}>{t("deconturi.reports.table.status")}</th>
                    <th className={th} />
                  </tr>
                </thead>
                <tbody>
                  {reportRows.length === 0 ? (
                    <tr>
                      <td colSpan={6} className="p-8 text-center text-(--text-dim)" data-testid="reports-empty">
                        <Icon name="banknotes" size={22} />
                        <div className="mt-2 font-semibold text-(--text)">{t("deconturi.reports.empty.title")}</div>
                        <div className="text-[12.5px]">{t("deconturi.reports.empty.hint")}</div>
                      </td>
                    </tr>
                  ) : (
                    reportRows.map((r) => (
                      <tr
                        key={r.id}
                        data-testid="report-row"
                        className={`cursor-pointer ${detail?.report.id === r.id ? "bg-(--accent-soft)" : ""}`}
                        onClick={() => void openReport(r.id)}
                      >
                        <td className={td}>{displayDate(r.reportDate)}</td>
                        <td className={td}>{employeeName(r.employeeId)}</td>
                        <td className={td}>{r.destination ?? "—"}</td>
                        <td className={`${td} ${numCell}`}>
                          {r.diurnaAcordata ? formatMoney(r.diurnaAcordata) : "—"}
                          {positive(r.diurnaImpozabila) && (
                            <span className="ml-1 px-1.5 rounded-[999px] text-[11px] font-bold text-white bg-(--danger)" title={t("deconturi.reports.taxableExcess")} data-testid="taxable-badge">
                              !
                            </span>
                          )}
                        </td>
                        <td className={td}>
                          <StatusBadge status={r.status} />
                        </td>
                        <td className={`${td} text-right whitespace-nowrap`} onClick={(e) => e.stopPropagation()}>
                          {r.status === "draft" && (
                            <span className="gap-1 inline-flex">
                              <button type="button" className="btn" onClick={() => setApproving(r)}>
                                {t("deconturi.reports.approve")}
                              </button>
                              <button type="button" className="btn text-(--danger)" disabled={removeReport.isPending} onClick={() => void askDeleteReport(r)}>
                                {t("deconturi.reports.delete")}
                              </button>
                            </span>
                          )}
                        </td>
                      </tr>
                    ))
                  )}
                </tbody>
              </ScrollTable>
            )}
            {approving && (
              <div className="p-3 gap-3 flex flex-wrap items-end border-t border-t-(--border)" data-testid="approve-form">
                <div className="font-semibold">{t("deconturi.reports.approveForm.title")}</div>
                <label className={label}>
                  <span>{t("deconturi.reports.approveForm.date")}</span>
                  <DateField className="input" value={approveDate} onChange={setApproveDate} aria-label={t("deconturi.reports.approveForm.date")} />
                </label>
                <button type="button" className="btn" onClick={() => setApproving(null)}>
                  {t("deconturi.reports.approveForm.cancel")}
                </button>
                <button type="button" className="btn primary" disabled={approve.isPending} onClick={() => approve.mutate(approving.id)}>
                  {approve.isPending ? t("deconturi.reports.approveForm.processing") : t("deconturi.reports.approveForm.confirm")}
                </button>
              </div>
            )}
          </div>
          {detail && <ReportDetail detail={detail} employee={detail.report.employeeId ? employeeName(detail.report.employeeId) : null} />}
        </>
      )}
    </section>
  );
}

function DiurnaPanel({ calc, testId }: { calc: DiurnaCalc; testId: string }) {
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

function ReportDetail({ detail, employee }: { detail: ExpenseReportDetail; employee: string | null }) {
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
          <table className="w-full border-collapse" data-testid="detail-lines">
            <thead>
              <tr>
                <th className={th}>{t("deconturi.reports.detail.lines.category")}</th>
                <th className={th}>{t("deconturi.reports.detail.lines.description")}</th>
                <th className={thNum}>{t("deconturi.reports.detail.lines.amount")}</th>
                <th className={thNum}>{t("deconturi.reports.detail.lines.vat")}</th>
                <th className={th}>{t("deconturi.reports.detail.lines.account")}</th>
              </tr>
            </thead>
            <tbody>
              {detail.lines.map((l) => (
                <tr key={l.id}>
                  <td className={td}>{t(`deconturi.categories.${l.category}`, { defaultValue: l.category })}</td>
                  <td className={td}>{l.description ?? "—"}</td>
                  <td className={`${td} ${numCell}`}>{formatMoney(l.amount)}</td>
                  <td className={`${td} ${numCell}`}>{l.vatAmount ? formatMoney(l.vatAmount) : "—"}</td>
                  <td className={td}>{l.accountCode}</td>
                </tr>
              ))}
            </tbody>
          </table>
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
