// The payroll workplace of the active company for one chosen month: employees, the monthly
// register, medical leave certificates, secondary offices, the salary simulator and the
// timesheet, with the month's exports: D112 (preview or file) and the REGES register.

import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { useEffect, useRef, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { Avatar } from "../../components/DocumentParts";
import { Icon } from "../../components/Icon";
import { IconButton, MessagePage } from "../../components/ListParts";
import { api } from "../../lib/api";
import type { Employee, MedicalLeave, PayrollRunResult, SecondaryOffice } from "../../lib/api/payroll";
import { formatMoney, romaniaDay } from "../../lib/format";
import { errorText, notify } from "../../lib/invoke";
import { queryKeys } from "../../lib/queryKeys";
import { confirmAction, saveDialog } from "../../lib/shell";
import { useAppStore } from "../../lib/store";
import { EmployeeDialog, LeaveDialog, OfficeDialog } from "./PayrollDialogs";
import { PontajTab } from "./PontajTab";
import { D112Dialog, RegisterTab, SimulatorTab } from "./PayrollRunParts";
import {
  createInput,
  dateRange,
  employeeChips,
  grossFund,
  initials,
  leaveInput,
  matchesSearch,
  MONTH_KEYS,
  monthKey,
  updateInput,
  type EmployeeDraft,
  type LeaveDraft,
} from "./payrollRules";

const th = "px-2.5 py-2 border-b border-b-(--border) text-left font-semibold text-[12px] text-(--text-dim) whitespace-nowrap";
const thNum = `${th} text-right`;
const td = "px-2.5 py-2 border-b border-b-(--border) text-[13px] align-middle";
const tdNum = `${td} text-right tabular-nums whitespace-nowrap`;
const chipTone: Record<string, string> = {
  plain: "text-(--text-muted) border-(--border)",
  green: "text-(--ok,#15803d) border-[color-mix(in_srgb,#15803d_35%,transparent)]",
  amber: "text-(--warn,#b45309) border-[color-mix(in_srgb,#b45309_35%,transparent)]",
  dim: "text-(--text-dim) border-(--border)",
};

export function PayrollPage() {
  const { t } = useTranslation();
  const companyId = useAppStore((s) => s.activeCompanyId);
  if (!companyId)
    return (
      <MessagePage testId="payroll" title={t("payroll.title")}>
        <p className="m-0 py-10 text-center text-(--text-dim) text-[13px]">{t("payroll.noCompany")}</p>
      </MessagePage>
    );
  return <Payroll companyId={companyId} />;
}

type EmployeeDialogState = { open: false } | { open: true; employee: Employee | null };

function Payroll({ companyId }: { companyId: string }) {
  const { t } = useTranslation();
  const qc = useQueryClient();
  const now = romaniaDay();
  const [year, setYear] = useState(now.year);
  const [month, setMonth] = useState(now.month);
  const [tab, setTab] = useState(0);
  const [search, setSearch] = useState("");
  const [picker, setPicker] = useState(false);
  const [empDialog, setEmpDialog] = useState<EmployeeDialogState>({ open: false });
  const [leaveOpen, setLeaveOpen] = useState(false);
  const [officeOpen, setOfficeOpen] = useState(false);
  const [dialogError, setDialogError] = useState("");
  const [d112Open, setD112Open] = useState(false);
  const [rectificative, setRectificative] = useState(false);
  const [run, setRun] = useState<{ period: string; result: PayrollRunResult } | null>(null);
  const period = monthKey(year, month);
  const periodFrom = `${period}-01`;
  const periodTo = `${period}-${String(new Date(year, month, 0).getDate()).padStart(2, "0")}`;
  const monthName = t(`payroll.months.${MONTH_KEYS[month - 1]}`);
  const monthLabel = `${monthName} ${year}`;

  const employeesKey = ["employees", companyId] as const;
  const officesKey = ["sedii", companyId] as const;
  const leavesKey = ["concedii", companyId, period] as const;
  const employees = useQuery({ queryKey: employeesKey, queryFn: () => api.payroll.list(companyId) });
  const offices = useQuery({ queryKey: officesKey, queryFn: () => api.payroll.listSedii(companyId) });
  const leaves = useQuery({ queryKey: leavesKey, queryFn: () => api.payroll.listConcedii(companyId, period) });
  const companies = useQuery({ queryKey: queryKeys.companies.list(), queryFn: () => api.companies.list() });
  const company = companies.data?.find((c) => c.id === companyId);

  const all: Employee[] = employees.data ?? [];
  const activeCount = all.filter((e) => e.active).length;
  const officeRows: SecondaryOffice[] = offices.data ?? [];
  const leaveRows: MedicalLeave[] = leaves.data ?? [];

  const closeDialogs = () => {
    setEmpDialog({ open: false });
    setLeaveOpen(false);
    setOfficeOpen(false);
    setDialogError("");
  };

  const saveEmployee = useMutation({
    mutationFn: async ({ draft, before }: { draft: EmployeeDraft; before: Employee | null }) =>
      before ? api.payroll.update(before.id, companyId, updateInput(draft, before)) : api.payroll.create(createInput(companyId, draft)),
    onSuccess: () => {
      void qc.invalidateQueries({ queryKey: employeesKey });
      closeDialogs();
    },
    onError: (e) => setDialogError(errorText(e, t("payroll.notify.saveError"))),
  });
  const deleteEmployee = useMutation({
    mutationFn: (id: string) => api.payroll.delete(id, companyId),
    onSuccess: () => void qc.invalidateQueries({ queryKey: employeesKey }),
    onError: (e) => notify.error(errorText(e, t("payroll.notify.deleteError"))),
  });
  const saveLeave = useMutation({
    mutationFn: (draft: LeaveDraft) => api.payroll.createConcediu(leaveInput(companyId, period, draft)),
    onSuccess: () => {
      void qc.invalidateQueries({ queryKey: leavesKey });
      closeDialogs();
    },
    onError: (e) => setDialogError(errorText(e, t("payroll.notify.addConcediuError"))),
  });
  const deleteLeave = useMutation({
    mutationFn: (id: string) => api.payroll.deleteConcediu(id, companyId),
    onSuccess: () => void qc.invalidateQueries({ queryKey: leavesKey }),
    onError: (e) => notify.error(errorText(e, t("payroll.notify.deleteConcediuError"))),
  });
  const saveOffice = useMutation({
    mutationFn: ({ cif, name }: { cif: string; name: string }) => api.payroll.createSediu(companyId, cif, name),
    onSuccess: () => {
      void qc.invalidateQueries({ queryKey: officesKey });
      closeDialogs();
    },
    onError: (e) => setDialogError(errorText(e, t("payroll.notify.addSediuError"))),
  });
  const deleteOffice = useMutation({
    mutationFn: (id: string) => api.payroll.deleteSediu(id, companyId),
    onSuccess: () => void qc.invalidateQueries({ queryKey: officesKey }),
    onError: (e) => notify.error(errorText(e, t("payroll.notify.deleteSediuError"))),
  });

  const exportReges = async () => {
    const path = await saveDialog({
      title: t("payroll.reges.saveTitle"),
      defaultPath: "registru-salariati-reges.csv",
      filters: [{ name: "CSV", extensions: ["csv"] }],
    });
    if (!path) return;
    try {
      await api.payroll.exportRegesRegister(companyId, path);
      notify.success(t("payroll.notify.exportRegesOk"));
    } catch (e) {
      notify.error(errorText(e, t("payroll.notify.exportRegesError")));
    }
  };

  const askDeleteEmployee = async (e: Employee) => {
    if (await confirmAction(t("payroll.emp.confirmDelete", { name: e.fullName, interpolation: { escapeValue: false } }), { kind: "warning" }))
      deleteEmployee.mutate(e.id);
  };
  const askDeleteLeave = async (l: MedicalLeave) => {
    if (await confirmAction(t("payroll.cm.confirmDelete"), { kind: "warning" })) deleteLeave.mutate(l.id);
  };
  const askDeleteOffice = async (o: SecondaryOffice) => {
    if (await confirmAction(t("payroll.sedii.confirmDelete", { cif: o.cif }), { kind: "warning" })) deleteOffice.mutate(o.id);
  };

  const tabs = [
    { label: t("payroll.tabs.employees"), count: all.length },
    { label: t("payroll.tabs.payslip") },
    { label: t("payroll.tabs.medicalLeaves"), count: leaveRows.length },
    { label: t("payroll.tabs.offices"), count: officeRows.length + 1 },
    { label: t("payroll.sim.tabLabel") },
    { label: t("payroll.tabs.pontaj") },
  ];

  return (
    <section className="page" data-testid="payroll">
      <div className="mb-3 gap-3 flex items-start flex-wrap">
        <div className="flex-1 min-w-[260px]">
          <h1 className="m-0 text-[20px] font-semibold">{t("payroll.title")}</h1>
          <p className="m-0 mt-1 text-[13px] text-(--text-dim)" data-testid="payroll-subtitle">
            {monthLabel} · {t("payroll.head.activeEmployees", { count: activeCount })} · {t("payroll.head.grossFund", { amount: formatMoney(grossFund(all)) })}
          </p>
        </div>
        <div className="gap-2 flex items-center flex-wrap">
          <MonthPill
            open={picker}
            year={year}
            month={month}
            monthLabel={monthLabel}
            onToggle={() => setPicker((o) => !o)}
            onClose={() => setPicker(false)}
            onYear={setYear}
            onMonth={(m) => {
              setMonth(m);
              setPicker(false);
            }}
          />
          <button
            type="button"
            className="btn primary"
            onClick={() => {
              setDialogError("");
              setEmpDialog({ open: true, employee: null });
            }}
          >
            <Icon name="plus" />
            {t("payroll.actions.newEmployee")}
          </button>
          <button type="button" className="btn" title={t("payroll.reges.portalNote")} onClick={() => void exportReges()}>
            <Icon name="dl" />
            {t("payroll.actions.exportReges")}
          </button>
          <button type="button" className="btn dark" onClick={() => setD112Open(true)}>
            <Icon name="code" />
            {t("payroll.actions.exportD112")}
          </button>
        </div>
      </div>

      <div className="banner info mb-3">
        <Icon name="info" />
        <span className="banner-body text-[12.5px]">
          <b>{t("payroll.banner.strong")}</b> {t("payroll.banner.applies")} <b>{t("payroll.banner.from")}</b>. {t("payroll.banner.body")}
        </span>
      </div>

      <div className="mb-3 gap-1 flex flex-wrap border-b border-b-(--border)" role="tablist">
        {tabs.map((x, i) => (
          <button
            key={x.label}
            type="button"
            role="tab"
            aria-selected={tab === i}
            className={`px-3 py-2 -mb-px border-0 border-b-2 bg-transparent text-[13px] cursor-pointer ${tab === i ? "border-b-(--accent) font-semibold text-(--text)" : "border-b-transparent text-(--text-dim)"}`}
            onClick={() => setTab(i)}
          >
            {x.label}
            {x.count !== undefined && (
              <span className="ml-1.5 px-1.5 rounded-[999px] text-[11px] bg-(--accent-soft) text-(--accent)" data-testid={`tab-count-${i}`}>
                {x.count}
              </span>
            )}
          </button>
        ))}
      </div>

      <div hidden={tab !== 0}>
        <EmployeesTab
          employees={all}
          search={search}
          onSearch={setSearch}
          onEdit={(e) => {
            setDialogError("");
            setEmpDialog({ open: true, employee: e });
          }}
          onDelete={(e) => void askDeleteEmployee(e)}
        />
      </div>
      <div hidden={tab !== 1}>
        <RegisterTab
          companyId={companyId}
          monthLabel={monthLabel}
          periodFrom={periodFrom}
          periodTo={periodTo}
          result={run && run.period === period ? run.result : null}
          onResult={(result) => setRun({ period, result })}
        />
      </div>
      <div hidden={tab !== 2}>
        <LeavesTab
          rows={leaveRows}
          employees={all}
          monthLabel={monthLabel}
          onAdd={() => {
            setDialogError("");
            setLeaveOpen(true);
          }}
          onDelete={(l) => void askDeleteLeave(l)}
        />
      </div>
      <div hidden={tab !== 3}>
        <OfficesTab
          offices={officeRows}
          employees={all}
          companyName={company?.legalName ?? ""}
          companyCui={company?.cui ?? ""}
          onAdd={() => {
            setDialogError("");
            setOfficeOpen(true);
          }}
          onDelete={(o) => void askDeleteOffice(o)}
        />
      </div>
      {tab === 4 && <SimulatorTab />}
      {tab === 5 && <PontajTab companyId={companyId} period={period} employees={all} />}

      {empDialog.open && (
        <EmployeeDialog
          employee={empDialog.employee}
          offices={officeRows}
          companyCui={company?.cui ?? ""}
          busy={saveEmployee.isPending}
          error={dialogError}
          onClose={closeDialogs}
          onLocalError={setDialogError}
          onSave={(draft) => {
            setDialogError("");
            saveEmployee.mutate({ draft, before: empDialog.employee });
          }}
        />
      )}
      {d112Open && (
        <D112Dialog
          companyId={companyId}
          year={year}
          month={month}
          monthLabel={monthLabel}
          activeCount={activeCount}
          rectificative={rectificative}
          onRectificative={setRectificative}
          onClose={() => setD112Open(false)}
        />
      )}
      {leaveOpen && (
        <LeaveDialog
          employees={all}
          monthLabel={monthLabel}
          busy={saveLeave.isPending}
          error={dialogError}
          onClose={closeDialogs}
          onLocalError={setDialogError}
          onSave={(draft) => {
            setDialogError("");
            saveLeave.mutate(draft);
          }}
        />
      )}
      {officeOpen && (
        <OfficeDialog
          busy={saveOffice.isPending}
          error={dialogError}
          onClose={closeDialogs}
          onSave={(cif, name) => {
            setDialogError("");
            saveOffice.mutate({ cif, name });
          }}
        />
      )}
    </section>
  );
}

function MonthPill(props: {
  open: boolean;
  year: number;
  month: number;
  monthLabel: string;
  onToggle: () => void;
  onClose: () => void;
  onYear: (y: number) => void;
  onMonth: (m: number) => void;
}) {
  const { t } = useTranslation();
  const box = useRef<HTMLDivElement>(null);
  const { open, onClose } = props;
  useEffect(() => {
    if (!open) return;
    const away = (e: MouseEvent) => {
      if (box.current && !box.current.contains(e.target as Node)) onClose();
    };
    document.addEventListener("mousedown", away);
    return () => document.removeEventListener("mousedown", away);
  }, [open, onClose]);
  return (
    <div className="relative" ref={box}>
      <button type="button" className="btn" aria-expanded={props.open} data-testid="period-pill" onClick={props.onToggle}>
        <Icon name="calendar" />
        {props.monthLabel}
        <Icon name="chevD" size={14} />
      </button>
      {props.open && (
        <div className="card absolute right-0 top-[calc(100%_+_6px)] z-20 p-3 w-[260px] shadow-lg" data-testid="month-picker">
          <div className="mb-2 flex items-center">
            <IconButton small label={t("payroll.actions.prevYear")} onClick={() => props.onYear(props.year - 1)}>
              <Icon name="chevL" size={14} />
            </IconButton>
            <b className="flex-1 text-center">{props.year}</b>
            <IconButton small label={t("payroll.actions.nextYear")} onClick={() => props.onYear(props.year + 1)}>
              <Icon name="chevR" size={14} />
            </IconButton>
          </div>
          <div className="gap-1.5 grid grid-cols-3">
            {MONTH_KEYS.map((k, i) => {
              const name = t(`payroll.months.${k}`);
              return (
                <button
                  key={k}
                  type="button"
                  className={`btn px-1 ${props.month === i + 1 ? "primary" : ""}`}
                  title={`${name} ${props.year}`}
                  aria-pressed={props.month === i + 1}
                  onClick={() => props.onMonth(i + 1)}
                >
                  {name.slice(0, 3)}
                </button>
              );
            })}
          </div>
        </div>
      )}
    </div>
  );
}

// ---- the tabs' frame -----------------------------------------------------------------

/** A tab's card: its title with a tool beside it, the table (or the empty line instead) and the footnote. */
function TabCard(props: { testId: string; title: string; tool: ReactNode; empty: ReactNode; tableClass: string; head: ReactNode; children: ReactNode; footnote: ReactNode }) {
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

function EmptyLine({ text, testId }: { text: string; testId?: string }) {
  return (
    <p className="m-0 py-10 text-center text-(--text-dim) text-[13px]" data-testid={testId}>
      {text}
    </p>
  );
}

function AddButton({ label, onClick }: { label: string; onClick: () => void }) {
  return (
    <button type="button" className="btn primary" onClick={onClick}>
      <Icon name="plus" />
      {label}
    </button>
  );
}

function DeleteButton({ onClick }: { onClick: () => void }) {
  const { t } = useTranslation();
  return (
    <IconButton small className="text-(--danger)" label={t("payroll.actions.delete")} onClick={onClick}>
      <Icon name="xMark" size={14} />
    </IconButton>
  );
}

/** A name with its initials in a round badge before it. */
function Badged({ name, children }: { name: string; children: ReactNode }) {
  return (
    <span className="gap-2 flex items-center">
      <Avatar text={initials(name)} />
      {children}
    </span>
  );
}

function EmployeesTab(props: { employees: Employee[]; search: string; onSearch: (s: string) => void; onEdit: (e: Employee) => void; onDelete: (e: Employee) => void }) {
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

function LeavesTab(props: { rows: MedicalLeave[]; employees: Employee[]; monthLabel: string; onAdd: () => void; onDelete: (l: MedicalLeave) => void }) {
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

function OfficesTab(props: {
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
