// The payroll lists: employees, medical leave certificates and secondary offices, each in its card.

import { type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { Avatar } from "../../components/DocumentParts";
import { Icon } from "../../components/Icon";
import { DataTable, type Column } from "../../components/kit";
import { IconButton } from "../../components/ListParts";
import type { Employee, MedicalLeave, SecondaryOffice } from "../../lib/api/payroll";
import { formatMoney } from "../../lib/format";
import { useMonthDeductions } from "../../lib/queries/payroll";
import { dateRange, employeeChips, initials, matchesSearch } from "./payrollRules";
import { chipTone } from "./tableStyles";

// ---- the tabs' frame -----------------------------------------------------------------

/** A tab's card: its title with a tool beside it, the table (or the empty line instead) and the footnote. */
export function TabCard<R>(props: {
  testId: string;
  title: string;
  tool: ReactNode;
  empty: ReactNode;
  tableClass: string;
  rows: readonly R[];
  columns: readonly Column<R>[];
  rowKey: (row: R) => string;
  rowTestId: (row: R) => string;
  rowClassName?: (row: R) => string | undefined;
  footnote: ReactNode;
}) {
  return (
    <div className="card p-0" data-testid={props.testId}>
      <div className="px-4 py-3 gap-3 flex items-center border-b border-b-(--border)">
        <h3 className="m-0 text-[14px] font-semibold flex-1">{props.title}</h3>
        {props.tool}
      </div>
      {props.empty ?? (
        <DataTable
          rows={props.rows}
          columns={props.columns}
          rowKey={props.rowKey}
          rowTestId={props.rowTestId}
          rowClassName={props.rowClassName}
          className={`${props.tableClass} text-[13px]`}
        />
      )}
      <p className="m-0 px-4 py-2.5 text-[11.5px] text-(--text-dim)">{props.footnote}</p>
    </div>
  );
}

export function EmptyLine({ text, testId }: { text: string; testId?: string }) {
  return (
    <p className="m-0 py-10 text-center text-(--text-dim) text-[13px]" data-testid={testId}>
      {text}
    </p>
  );
}

export function AddButton({ label, onClick }: { label: string; onClick: () => void }) {
  return (
    <button type="button" className="btn primary" onClick={onClick}>
      <Icon name="plus" />
      {label}
    </button>
  );
}

export function DeleteButton({ onClick }: { onClick: () => void }) {
  const { t } = useTranslation();
  return (
    <IconButton small className="text-(--danger)" label={t("payroll.actions.delete")} onClick={onClick}>
      <Icon name="xMark" size={14} />
    </IconButton>
  );
}

/** A name with its initials in a round badge before it. */
export function Badged({ name, children }: { name: string; children: ReactNode }) {
  return (
    <span className="gap-2 flex items-center">
      <Avatar text={initials(name)} />
      {children}
    </span>
  );
}

export function EmployeesTab(props: { employees: Employee[]; search: string; onSearch: (s: string) => void; onEdit: (e: Employee) => void; onDelete: (e: Employee) => void }) {
  const { t } = useTranslation();
  const shown = props.employees.filter((e) => matchesSearch(e, props.search));
  // The personal deduction a whole month's payroll grants each one (art. 77), not a stored figure.
  const deductions = useMonthDeductions(props.employees.map((e) => ({ gross: e.grossSalary, dependants: e.persoaneIntretinere ?? 0 })));
  const columns: Column<Employee>[] = [
    {
      key: "name",
      header: t("payroll.emp.th.name"),
      cell: (e) => (
        <Badged name={e.fullName}>
          <span className="min-w-0">
            <span className="block font-semibold">{e.fullName}</span>
            <span className="mt-0.5 gap-1 flex flex-wrap">
              {employeeChips(e).map((c) => (
                <span key={c.key} className={`px-1.5 rounded-[999px] border text-[10.5px] leading-[17px] ${chipTone[c.tone]}`}>
                  {t(c.key, c.values)}
                </span>
              ))}
            </span>
          </span>
        </Badged>
      ),
    },
    { key: "cnp", header: t("payroll.emp.th.cnp"), className: "mono", cell: (e) => e.cnp || "—" },
    { key: "gross", header: t("payroll.emp.th.gross"), align: "right", cell: (e) => formatMoney(e.grossSalary) },
    { key: "deduction", header: t("payroll.emp.th.deduction"), align: "right", cell: (e) => formatMoney(deductions[props.employees.indexOf(e)], "—") },
    {
      key: "actions",
      header: null,
      headLabel: t("payroll.actions.edit"),
      align: "right",
      className: "whitespace-nowrap",
      cell: (e) => (
        <>
          <IconButton small label={t("payroll.actions.edit")} onClick={() => props.onEdit(e)}>
            <Icon name="pen" size={14} />
          </IconButton>
          <DeleteButton onClick={() => props.onDelete(e)} />
        </>
      ),
    },
  ];
  return (
    <TabCard
      testId="employees-tab"
      title={t("payroll.tabs.employees")}
      tool={
        <input
          className="input w-[260px]"
          type="search"
          value={props.search}
          placeholder={t("payroll.emp.searchPlaceholder")}
          aria-label={t("payroll.emp.searchPlaceholder")}
          onChange={(e) => props.onSearch(e.target.value)}
        />
      }
      empty={shown.length === 0 ? <EmptyLine testId="employees-empty" text={props.employees.length === 0 ? t("payroll.emp.emptyNone") : t("payroll.emp.emptySearch")} /> : null}
      tableClass="w-full border-collapse min-w-[760px]"
      rows={shown}
      columns={columns}
      rowKey={(e) => e.id}
      rowTestId={() => "employee-row"}
      rowClassName={(e) => (e.active ? undefined : "opacity-50")}
      footnote={
        <>
          {t("payroll.emp.footnoteLabel")} <b>{t("payroll.emp.footnoteBold")}</b>
        </>
      }
    />
  );
}

export function LeavesTab(props: { rows: MedicalLeave[]; employees: Employee[]; monthLabel: string; onAdd: () => void; onDelete: (l: MedicalLeave) => void }) {
  const { t } = useTranslation();
  const names = new Map(props.employees.map((e) => [e.id, e.fullName]));
  const codeLabel = (c: string) => (["01", "06", "09", "15"].includes(c) ? `${c} · ${t(`payroll.cm.codes.c${c}`)}` : c);
  const name = (l: MedicalLeave) => names.get(l.employeeId) ?? l.employeeId;
  const columns: Column<MedicalLeave>[] = [
    { key: "employee", header: t("payroll.stat.th.employee"), cell: (l) => <Badged name={name(l)}>{name(l)}</Badged> },
    {
      key: "certificate",
      header: t("payroll.cm.th.certificate"),
      cell: (l) => (l.serie || l.numar ? t("payroll.cm.certLabel", { serie: l.serie || "—", numar: l.numar || "—" }) : "—"),
    },
    {
      key: "code",
      header: t("payroll.cm.th.code"),
      cell: (l) => <span className="px-1.5 rounded-[999px] border border-(--border) text-[11px]">{codeLabel(l.codIndemnizatie)}</span>,
    },
    { key: "period", header: t("payroll.cm.th.period"), className: "whitespace-nowrap", cell: (l) => dateRange(l.dataInceput, l.dataSfarsit) },
    { key: "daysEmployer", header: t("payroll.cm.th.daysEmployer"), align: "right", cell: (l) => l.zileAngajator },
    { key: "daysFnuass", header: t("payroll.cm.th.daysFnuass"), align: "right", cell: (l) => l.zileFnuass },
    { key: "amountEmployer", header: t("payroll.cm.th.amountEmployer"), align: "right", cell: (l) => formatMoney(l.sumaAngajator) },
    { key: "amountFnuass", header: t("payroll.cm.th.amountFnuass"), align: "right", cell: (l) => formatMoney(l.sumaFnuass) },
    { key: "actions", header: null, headLabel: t("payroll.actions.delete"), align: "right", cell: (l) => <DeleteButton onClick={() => props.onDelete(l)} /> },
  ];
  return (
    <TabCard
      testId="leaves-tab"
      title={t("payroll.cm.title", { period: props.monthLabel })}
      tool={<AddButton label={t("payroll.cm.add")} onClick={props.onAdd} />}
      empty={props.rows.length === 0 ? <EmptyLine text={t("payroll.cm.empty", { period: props.monthLabel })} /> : null}
      tableClass="w-full border-collapse min-w-[900px]"
      rows={props.rows}
      columns={columns}
      rowKey={(l) => l.id}
      rowTestId={() => "leave-row"}
      footnote={
        <>
          {t("payroll.cm.footnote1")} <b>{t("payroll.cm.footnoteBold")}</b> {t("payroll.cm.footnote2")}
        </>
      }
    />
  );
}

export function OfficesTab(props: {
  offices: SecondaryOffice[];
  employees: Employee[];
  companyName: string;
  companyCui: string;
  onAdd: () => void;
  onDelete: (o: SecondaryOffice) => void;
}) {
  const { t } = useTranslation();
  const assigned = (cif: string) => props.employees.filter((e) => e.sediuCif === cif).length;
  const main = t("payroll.sedii.main");
  // The company's own seat first, then the secondary offices.
  const rows: { office: SecondaryOffice | null }[] = [{ office: null }, ...props.offices.map((office) => ({ office }))];
  const officeName = (o: SecondaryOffice) => o.name || t("payroll.sedii.defaultName");
  const columns: Column<{ office: SecondaryOffice | null }>[] = [
    {
      key: "office",
      header: t("payroll.sedii.th.office"),
      cell: ({ office }) =>
        office ? (
          <Badged name={officeName(office)}>{officeName(office)}</Badged>
        ) : (
          <Badged name={props.companyName || main}>
            <span>
              {main}
              {props.companyName && (
                <>
                  {" — "}
                  <b>{props.companyName}</b>
                </>
              )}
            </span>
          </Badged>
        ),
    },
    { key: "cif", header: t("payroll.sedii.th.cif"), className: "mono", cell: ({ office }) => (office ? office.cif : props.companyCui || "—") },
    { key: "assigned", header: t("payroll.sedii.th.assigned"), align: "right", cell: ({ office }) => assigned(office ? office.cif : "") },
    {
      key: "actions",
      header: null,
      headLabel: t("payroll.actions.delete"),
      align: "right",
      cell: ({ office }) => (office ? <DeleteButton onClick={() => props.onDelete(office)} /> : null),
    },
  ];
  return (
    <TabCard
      testId="offices-tab"
      title={t("payroll.sedii.title")}
      tool={<AddButton label={t("payroll.sedii.add")} onClick={props.onAdd} />}
      empty={null}
      tableClass="w-full border-collapse min-w-[620px]"
      rows={rows}
      columns={columns}
      rowKey={(r) => r.office?.id ?? ""}
      rowTestId={(r) => (r.office ? "office-row" : "office-main")}
      footnote={
        <>
          {t("payroll.sedii.footnote1")} <b>{t("payroll.sedii.footnoteBold")}</b> {t("payroll.sedii.footnote2")}
        </>
      }
    />
  );
}
