// The timesheet of the month: one line per active employee, edited in place. The rows are
// the tab's own and are read again each time the tab is opened or the month changes.

import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { NumberInput } from "../../components/NumberInput";
import { api } from "../../lib/api";
import type { Employee, Pontaj } from "../../lib/api/payroll";
import { errorText, notify } from "../../lib/invoke";
import { confirmAction } from "../../lib/shell";
import { pontajDraft, pontajFields, type PontajDraft } from "./payrollRules";

const th = "px-2.5 py-2 border-b border-b-(--border) text-left font-semibold text-[12px] text-(--text-dim) whitespace-nowrap";
const td = "px-2.5 py-2 border-b border-b-(--border) text-[13px] align-middle";

export function PontajTab(props: { companyId: string; period: string; employees: Employee[] }) {
  const { t } = useTranslation();
  const [rows, setRows] = useState<Pontaj[]>([]);
  const [editing, setEditing] = useState<string | null>(null);
  const [draft, setDraft] = useState<PontajDraft>(pontajDraft(undefined));
  const [busy, setBusy] = useState(false);

  useEffect(() => {
    let live = true;
    api.payroll
      .listPontaje(props.companyId, props.period)
      .then((list) => live && setRows(list))
      .catch(() => undefined);
    return () => {
      live = false;
    };
  }, [props.companyId, props.period]);

  const byEmployee = new Map(rows.map((r) => [r.employeeId, r]));
  const active = props.employees.filter((e) => e.active);
  const edit = (e: Employee) => {
    setEditing(e.id);
    setDraft(pontajDraft(byEmployee.get(e.id)));
  };
  const set = (key: keyof PontajDraft, value: string) => setDraft((d) => ({ ...d, [key]: value }));
  const dayRefused = [draft.workedDays, draft.absenceDays, draft.leaveDays].some((v) => v === "\u0000");

  const save = async (e: Employee) => {
    if (busy || dayRefused) return;
    setBusy(true);
    const row = byEmployee.get(e.id);
    const fields = pontajFields(draft);
    try {
      const saved = row
        ? await api.payroll.updatePontaj(row.id, props.companyId, fields)
        : await api.payroll.createPontaj({ companyId: props.companyId, employeeId: e.id, period: props.period, ...fields });
      setRows((list) => [...list.filter((r) => r.employeeId !== e.id), saved]);
      setEditing(null);
    } catch (error) {
      notify.error(errorText(error, t("payroll.notify.savePontajError")));
    } finally {
      setBusy(false);
    }
  };
  const remove = async (e: Employee, row: Pontaj) => {
    const yes = await confirmAction(t("payroll.pontaj.confirmDelete", { name: e.fullName, interpolation: { escapeValue: false } }), { kind: "warning" });
    if (!yes) return;
    await api.payroll.deletePontaj(row.id, props.companyId).catch(() => undefined);
    setRows((list) => list.filter((r) => r.id !== row.id));
  };
  const dayField = (key: "workedDays" | "absenceDays" | "leaveDays", aria: string) => (
    <NumberInput
      className="input w-[72px] text-center"
      value={draft[key] === "\u0000" ? null : draft[key]}
      maxDecimals={0}
      allowNegative={false}
      aria-label={aria}
      onChange={(v) => set(key, v ?? "\u0000")}
    />
  );

  return (
    <div className="card p-0" data-testid="pontaj-tab">
      <div className="px-4 py-3 gap-3 flex items-start border-b border-b-(--border)">
        <div className="flex-1">
          <h3 className="m-0 text-[14px] font-semibold">{t("payroll.pontaj.title", { period: props.period })}</h3>
          <p className="m-0 mt-0.5 text-[12px] text-(--text-dim)">{t("payroll.pontaj.subtitle")}</p>
        </div>
        <button type="button" className="btn" onClick={() => window.print()}>
          {t("payroll.pontaj.print")}
        </button>
      </div>
      {active.length === 0 ? (
        <p className="m-0 py-10 text-center text-(--text-dim) text-[13px]">{t("payroll.pontaj.empty", { period: props.period })}</p>
      ) : (
        <div className="overflow-x-auto">
          <table className="w-full border-collapse min-w-[900px]">
            <thead>
              <tr>
                <th className={th}>{t("payroll.pontaj.th.employee")}</th>
                <th className={`${th} text-center`}>{t("payroll.pontaj.th.workedDays")}</th>
                <th className={`${th} text-center`}>{t("payroll.pontaj.th.overtimeHours")}</th>
                <th className={`${th} text-center`}>{t("payroll.pontaj.th.nightHours")}</th>
                <th className={`${th} text-center`}>{t("payroll.pontaj.th.absenceDays")}</th>
                <th className={`${th} text-center`}>{t("payroll.pontaj.th.leaveDays")}</th>
                <th className={th}>{t("payroll.pontaj.th.notes")}</th>
                <th className={th} />
              </tr>
            </thead>
            <tbody>
              {active.map((e) => {
                const row = byEmployee.get(e.id);
                if (editing === e.id)
                  return (
                    <tr key={e.id} data-testid="pontaj-row" data-editing="true">
                      <td className={`${td} font-semibold`}>{e.fullName}</td>
                      <td className={`${td} text-center`}>{dayField("workedDays", t("payroll.pontaj.th.workedDays"))}</td>
                      <td className={`${td} text-center`}>
                        <input className="input w-[72px] text-center" value={draft.overtimeHours} aria-label={t("payroll.pontaj.th.overtimeHours")} onChange={(x) => set("overtimeHours", x.target.value)} />
                      </td>
                      <td className={`${td} text-center`}>
                        <input className="input w-[72px] text-center" value={draft.nightHours} aria-label={t("payroll.pontaj.th.nightHours")} onChange={(x) => set("nightHours", x.target.value)} />
                      </td>
                      <td className={`${td} text-center`}>{dayField("absenceDays", t("payroll.pontaj.th.absenceDays"))}</td>
                      <td className={`${td} text-center`}>{dayField("leaveDays", t("payroll.pontaj.th.leaveDays"))}</td>
                      <td className={td}>
                        <input className="input w-full" value={draft.notes} aria-label={t("payroll.pontaj.th.notes")} onChange={(x) => set("notes", x.target.value)} />
                      </td>
                      <td className={`${td} whitespace-nowrap`}>
                        <button type="button" className="btn primary" disabled={busy || dayRefused} onClick={() => void save(e)}>
                          {busy ? t("payroll.common.saving") : t("payroll.pontaj.save")}
                        </button>{" "}
                        <button type="button" className="btn" disabled={busy} onClick={() => setEditing(null)}>
                          {t("payroll.common.cancel")}
                        </button>
                      </td>
                    </tr>
                  );
                const cell = (v: number | string | undefined) => <td className={`${td} text-center tabular-nums`}>{row ? v : "—"}</td>;
                return (
                  <tr key={e.id} data-testid="pontaj-row">
                    <td className={`${td} font-semibold`}>{e.fullName}</td>
                    {cell(row?.workedDays)}
                    {cell(row?.overtimeHours)}
                    {cell(row?.nightHours)}
                    {cell(row?.absenceDays)}
                    {cell(row?.leaveDays)}
                    <td className={`${td} text-[12px] text-(--text-dim)`}>{row?.notes ?? ""}</td>
                    <td className={`${td} whitespace-nowrap`}>
                      <button type="button" className="btn" onClick={() => edit(e)}>
                        {t("payroll.actions.edit")}
                      </button>{" "}
                      {row && (
                        <button type="button" className="btn danger" onClick={() => void remove(e, row)}>
                          {t("payroll.actions.delete")}
                        </button>
                      )}
                    </td>
                  </tr>
                );
              })}
            </tbody>
          </table>
        </div>
      )}
      <p className="m-0 px-4 py-2.5 text-[11.5px] text-(--text-dim)">{t("payroll.pontaj.footnote")}</p>
    </div>
  );
}
