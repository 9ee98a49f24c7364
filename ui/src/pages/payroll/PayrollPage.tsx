// The payroll workplace of the active company for one chosen month: employees, the monthly
// register, medical leave certificates, secondary offices, the salary simulator and the
// timesheet, with the month's exports: D112 (preview or file) and the REGES register.


import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { MessagePage } from "../../components/ListParts";
import type { Employee, PayrollRunResult } from "../../lib/api/payroll";
import { formatMoney, romaniaDay } from "../../lib/format";
import { useAppStore } from "../../lib/store";
import { EmployeeDialog } from "./EmployeeDialog";
import { LeaveDialog, OfficeDialog } from "./LeaveDialog";
import { PontajTab } from "./PontajTab";
import { RegisterTab } from "./RegisterTab";
import { SimulatorTab } from "./SimulatorTab";
import { D112Dialog } from "./D112Dialog";
import { grossFund, MONTH_KEYS, monthKey } from "./payrollRules";
import { MonthPill } from "./MonthPill";
import { usePayrollMonth } from "./usePayrollMonth";
import { EmployeesTab, LeavesTab, OfficesTab } from "./PayrollTabs";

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

  const closeDialogs = () => {
    setEmpDialog({ open: false });
    setLeaveOpen(false);
    setOfficeOpen(false);
    setDialogError("");
  };

  const { company, all, activeCount, officeRows, leaveRows, saveEmployee, saveLeave, saveOffice, exportReges, askDeleteEmployee, askDeleteLeave, askDeleteOffice } =
    usePayrollMonth(companyId, period, closeDialogs, setDialogError);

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

      <RulesNotice />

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

/**
 * Which rules of the D112 the payroll applies: one line, its legal detail (the carve-out, the
 * validator, what is not modelled) behind "Detalii", so that it does not push the employees
 * down the page each time it is opened.
 */
function RulesNotice() {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  return (
    <div className="banner info mb-3 items-start" data-testid="payroll-rules">
      <Icon name="info" />
      <span className="banner-body text-[12.5px]">
        <b>{t("payroll.banner.strong")}</b> {t("payroll.banner.applies")} <b>{t("payroll.banner.from")}</b>.
        {open && (
          <span className="block mt-1" id="payroll-rules-detail" data-testid="payroll-rules-detail">
            {t("payroll.banner.body")}
          </span>
        )}
      </span>
      <button type="button" className="btn h-7 px-2.5 text-[12px] shrink-0" aria-expanded={open} aria-controls="payroll-rules-detail" onClick={() => setOpen((v) => !v)}>
        {open ? t("payroll.banner.less") : t("payroll.banner.more")}
        <Icon name={open ? "chevD" : "chevR"} size={13} />
      </button>
    </div>
  );
}
