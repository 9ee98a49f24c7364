// The timesheet of the month: one line per active employee, edited in place. The rows are
// the tab's own and are read again each time the tab is opened or the month changes.

import { useEffect, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { DataTable, type Column } from "../../components/kit";
import { NumberInput } from "../../components/NumberInput";
import { api } from "../../lib/api";
import type { Employee, Pontaj } from "../../lib/api/payroll";
import { errorText, notify } from "../../lib/invoke";
import { confirmAction } from "../../lib/shell";
import { pontajDraft, pontajFields, type PontajDraft } from "./payrollRules";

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

  // The line being edited holds the fields; the others show the month's figures, a dash
  // where the employee has no timesheet yet.
  const hoursField = (key: "overtimeHours" | "nightHours", aria: string) => (
    <input className="input w-[72px] text-center" value={draft[key]} aria-label={aria} onChange={(x) => set(key, x.target.value)} />
  );
  const numberColumn = (key: "workedDays" | "overtimeHours" | "nightHours" | "absenceDays" | "leaveDays", header: string, field: (aria: string) => ReactNode): Column<Employee> => ({
    key,
    header,
    align: "center",
    cell: (e) => {
      if (editing === e.id) return field(header);
      const row = byEmployee.get(e.id);
      return <span className="tabular-nums">{row ? row[key] : "—"}</span>;
    },
  });
  const columns: Column<Employee>[] = [
    { key: "employee", header: t("payroll.pontaj.th.employee"), className: "font-semibold", cell: (e) => e.fullName },
    numberColumn("workedDays", t("payroll.pontaj.th.workedDays"), (aria) => dayField("workedDays", aria)),
    numberColumn("overtimeHours", t("payroll.pontaj.th.overtimeHours"), (aria) => hoursField("overtimeHours", aria)),
    numberColumn("nightHours", t("payroll.pontaj.th.nightHours"), (aria) => hoursField("nightHours", aria)),
    numberColumn("absenceDays", t("payroll.pontaj.th.absenceDays"), (aria) => dayField("absenceDays", aria)),
    numberColumn("leaveDays", t("payroll.pontaj.th.leaveDays"), (aria) => dayField("leaveDays", aria)),
    {
      key: "notes",
      header: t("payroll.pontaj.th.notes"),
      cell: (e) =>
        editing === e.id ? (
          <input className="input w-full" value={draft.notes} aria-label={t("payroll.pontaj.th.notes")} onChange={(x) => set("notes", x.target.value)} />
        ) : (
          <span className="text-[12px] text-(--text-dim)">{byEmployee.get(e.id)?.notes ?? ""}</span>
        ),
    },
    {
      key: "actions",
      header: null,
      className: "whitespace-nowrap",
      cell: (e) => {
        const row = byEmployee.get(e.id);
        return editing === e.id ? (
          <>
            <button type="button" className="btn primary" disabled={busy || dayRefused} onClick={() => void save(e)}>
              {busy ? t("payroll.common.saving") : t("payroll.pontaj.save")}
            </button>{" "}
            <button type="button" className="btn" disabled={busy} onClick={() => setEditing(null)}>
              {t("payroll.common.cancel")}
            </button>
          </>
        ) : (
          <>
            <button type="button" className="btn" onClick={() => edit(e)}>
              {t("payroll.actions.edit")}
            </button>{" "}
            {row && (
              <button type="button" className="btn danger" onClick={() => void remove(e, row)}>
                {t("payroll.actions.delete")}
              </button>
            )}
          </>
        );
      },
    },
  ];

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
        <DataTable
          rows={active}
          columns={columns}
          rowKey={(e) => e.id}
          rowTestId={() => "pontaj-row"}
          rowData={(e) => ({ editing: editing === e.id ? "true" : undefined })}
          className="w-full border-collapse text-[13px] min-w-[900px]"
        />
      )}
      <p className="m-0 px-4 py-2.5 text-[11.5px] text-(--text-dim)">{t("payroll.pontaj.footnote")}</p>
    </div>
  );
}
