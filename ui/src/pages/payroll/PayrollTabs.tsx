// The payroll lists: employees, medical leave certificates and secondary offices, each in its card.

import { type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { Avatar } from "../../components/DocumentParts";
import { Icon } from "../../components/Icon";
import { IconButton } from "../../components/ListParts";
import type { Employee, MedicalLeave, SecondaryOffice } from "../../lib/api/payroll";
import { formatMoney } from "../../lib/format";
import { dateRange, employeeChips, initials, matchesSearch } from "./payrollRules";
import { th, thNum, td, tdNum, chipTone } from "./tableStyles";

// ---- the tabs' frame -----------------------------------------------------------------

/** A tab's card: its title with a tool beside it, the table (or the empty line instead) and the footnote. */
export function TabCard(props: { testId: string; title: string; tool: ReactNode; empty: ReactNode; tableClass: string; head: ReactNode; children: ReactNode; footnote: ReactNode }) {
  return (
    <div className="card p-0" data-testid={props.testId}>
      <div className="px-4 py-3 gap-3 flex items-center border-b border-b-(--border)">
        <h3 className="m-0 text-[14px] font-semibold flex-1">{props.title}</h3>
        {props.tool}
      </div>
      {props.empty ?? (
        <div className="overflow-x-auto">
          <table className={props.tableClass}>
            <thead>
              <tr>{props.head}</tr>
            </thead>
            <tbody>{props.children}</tbody>
          </table>
        </div>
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
      head={
        <>
          <th className={th}>{t("payroll.emp.th.name")}</th>
          <th className={th}>{t("payroll.emp.th.cnp")}</th>
          <th className={thNum}>{t("payroll.emp.th.gross")}</th>
          <th className={thNum}>{t("payroll.emp.th.deduction")}</th>
          <th className={th} />
        </>
      }
      footnote={
        <>
          {t("payroll.emp.footnoteLabel")} <b>{t("payroll.emp.footnoteBold")}</b>
        </>
      }
    >
      {shown.map((e) => (
        <tr key={e.id} data-testid="employee-row" className={e.active ? "" : "opacity-50"}>
          <td className={td}>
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
          </td>
          <td className={`${td} mono`}>{e.cnp || "—"}</td>
          <td className={tdNum}>{formatMoney(e.grossSalary)}</td>
          <td className={tdNum}>{formatMoney(e.personalDeduction)}</td>
          <td className={`${td} whitespace-nowrap text-right`}>
            <IconButton small label={t("payroll.actions.edit")} onClick={() => props.onEdit(e)}>
              <Icon name="pen" size={14} />
            </IconButton>
            <DeleteButton onClick={() => props.onDelete(e)} />
          </td>
        </tr>
      ))}
    </TabCard>
  );
}

export function LeavesTab(props: { rows: MedicalLeave[]; employees: Employee[]; monthLabel: string; onAdd: () => void; onDelete: (l: MedicalLeave) => void }) {
  const { t } = useTranslation();
  const names = new Map(props.employees.map((e) => [e.id, e.fullName]));
  const codeLabel = (c: string) => (["01", "06", "09", "15"].includes(c) ? `${c} · ${t(`payroll.cm.codes.c${c}`)}` : c);
  return (
    <TabCard
      testId="leaves-tab"
      title={t("payroll.cm.title", { period: props.monthLabel })}
      tool={<AddButton label={t("payroll.cm.add")} onClick={props.onAdd} />}
      empty={props.rows.length === 0 ? <EmptyLine text={t("payroll.cm.empty", { period: props.monthLabel })} /> : null}
      tableClass="w-full border-collapse min-w-[900px]"
      head={
        <>
          <th className={th}>{t("payroll.stat.th.employee")}</th>
          <th className={th}>{t("payroll.cm.th.certificate")}</th>
          <th className={th}>{t("payroll.cm.th.code")}</th>
          <th className={th}>{t("payroll.cm.th.period")}</th>
          <th className={thNum}>{t("payroll.cm.th.daysEmployer")}</th>
          <th className={thNum}>{t("payroll.cm.th.daysFnuass")}</th>
          <th className={thNum}>{t("payroll.cm.th.amountEmployer")}</th>
          <th className={thNum}>{t("payroll.cm.th.amountFnuass")}</th>
          <th className={th} />
        </>
      }
      footnote={
        <>
          {t("payroll.cm.footnote1")} <b>{t("payroll.cm.footnoteBold")}</b> {t("payroll.cm.footnote2")}
        </>
      }
    >
      {props.rows.map((l) => {
        const name = names.get(l.employeeId) ?? l.employeeId;
        return (
          <tr key={l.id} data-testid="leave-row">
            <td className={td}>
              <Badged name={name}>{name}</Badged>
            </td>
            <td className={td}>{l.serie || l.numar ? t("payroll.cm.certLabel", { serie: l.serie || "—", numar: l.numar || "—" }) : "—"}</td>
            <td className={td}>
              <span className="px-1.5 rounded-[999px] border border-(--border) text-[11px]">{codeLabel(l.codIndemnizatie)}</span>
            </td>
            <td className={`${td} whitespace-nowrap`}>{dateRange(l.dataInceput, l.dataSfarsit)}</td>
            <td className={tdNum}>{l.zileAngajator}</td>
            <td className={tdNum}>{l.zileFnuass}</td>
            <td className={tdNum}>{formatMoney(l.sumaAngajator)}</td>
            <td className={tdNum}>{formatMoney(l.sumaFnuass)}</td>
            <td className={`${td} text-right`}>
              <DeleteButton onClick={() => props.onDelete(l)} />
            </td>
          </tr>
        );
      })}
    </TabCard>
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
  return (
    <TabCard
      testId="offices-tab"
      title={t("payroll.sedii.title")}
      tool={<AddButton label={t("payroll.sedii.add")} onClick={props.onAdd} />}
      empty={null}
      tableClass="w-full border-collapse min-w-[620px]"
      head={
        <>
          <th className={th}>{t("payroll.sedii.th.office")}</th>
          <th className={th}>{t("payroll.sedii.th.cif")}</th>
          <th className={thNum}>{t("payroll.sedii.th.assigned")}</th>
          <th className={th} />
        </>
      }
      footnote={
        <>
          {t("payroll.sedii.footnote1")} <b>{t("payroll.sedii.footnoteBold")}</b> {t("payroll.sedii.footnote2")}
        </>
      }
    >
      <tr data-testid="office-main">
        <td className={td}>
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
        </td>
        <td className={`${td} mono`}>{props.companyCui || "—"}</td>
        <td className={tdNum}>{assigned("")}</td>
        <td className={td} />
      </tr>
      {props.offices.map((o) => (
        <tr key={o.id} data-testid="office-row">
          <td className={td}>
            <Badged name={o.name || t("payroll.sedii.defaultName")}>{o.name || t("payroll.sedii.defaultName")}</Badged>
          </td>
          <td className={`${td} mono`}>{o.cif}</td>
          <td className={tdNum}>{assigned(o.cif)}</td>
          <td className={`${td} text-right`}>
            <DeleteButton onClick={() => props.onDelete(o)} />
          </td>
        </tr>
      ))}
    </TabCard>
  );
}
