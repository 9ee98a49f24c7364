// The advances of the screen: the grant form (its state lives with the page, whose head has
// the same button) and the list, where an advance is returned or deleted.

import { useMutation } from "@tanstack/react-query";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { DateField } from "../../components/DateField";
import { Icon } from "../../components/Icon";
import { NumberInput } from "../../components/NumberInput";
import { DataTable, EmptyState, type Column } from "../../components/kit";
import { api } from "../../lib/api";
import type { TreasuryAdvance } from "../../lib/api/deconturiTypes";
import type { Employee } from "../../lib/api/payroll";
import { formatMoney, localToday } from "../../lib/format";
import { errorText, notify } from "../../lib/invoke";
import { useAdvances, useDeconturiRefresh } from "../../lib/queries/deconturi";
import { confirmAction } from "../../lib/shell";
import { displayDate } from "./deconturiRules";
import { DateConfirm, EmployeeSelect, label, StatusBadge, trimmed } from "./deconturiParts";

/** The grant form's fields and its command. */
export function useGrant(companyId: string) {
  const { t } = useTranslation();
  const refresh = useDeconturiRefresh(companyId);
  const [employee, setEmployee] = useState("");
  const [amount, setAmount] = useState<string | null>("");
  const [date, setDate] = useState(localToday);
  const [purpose, setPurpose] = useState("");
  const [method, setMethod] = useState<"cash" | "bank">("cash");
  const mutation = useMutation({
    mutationFn: () => api.deconturi.createAdvance({ companyId, employeeId: trimmed(employee), amount: amount ?? "", grantedDate: date, method, notes: trimmed(purpose) }),
    onSuccess: () => {
      refresh.advances();
      setAmount("");
      setEmployee("");
      setPurpose("");
      notify.success(t("deconturi.advances.notify.granted"));
    },
    onError: (e) => notify.error(errorText(e, t("deconturi.advances.notify.grantError"))),
  });
  const ready = !!amount && !!date && !mutation.isPending;
  return { employee, setEmployee, amount, setAmount, date, setDate, purpose, setPurpose, method, setMethod, ready, pending: mutation.isPending, run: () => mutation.mutate() };
}

export type Grant = ReturnType<typeof useGrant>;

export function GrantForm({ grant, employees, onGrant }: { grant: Grant; employees: Employee[]; onGrant: () => void }) {
  const { t } = useTranslation();
  return (
    <form
      noValidate
      className="gap-3 grid grid-cols-[repeat(auto-fit,minmax(170px,1fr))] items-end"
      data-testid="grant-form"
      onSubmit={(e) => {
        e.preventDefault();
        onGrant();
      }}
    >
      <label className={label}>
        <span>{t("deconturi.grantForm.employee")}</span>
        <EmployeeSelect employees={employees} value={grant.employee} onChange={grant.setEmployee} placeholder={t("deconturi.grantForm.employeePh")} label={t("deconturi.grantForm.employee")} testId="grant-employee" />
      </label>
      <label className={label}>
        <span>{t("deconturi.grantForm.amount")}</span>
        <NumberInput
          className="input text-right"
          inputMode="decimal"
          value={grant.amount}
          minDecimals={2}
          maxDecimals={2}
          allowNegative={false}
          placeholder={t("deconturi.grantForm.amountPh")}
          aria-label={t("deconturi.grantForm.amount")}
          onChange={grant.setAmount}
        />
      </label>
      <label className={label}>
        <span>{t("deconturi.grantForm.date")}</span>
        <DateField className="input" value={grant.date} onChange={grant.setDate} aria-label={t("deconturi.grantForm.date")} />
      </label>
      <label className={label}>
        <span>{t("deconturi.grantForm.purpose")}</span>
        <input className="input" value={grant.purpose} placeholder={t("deconturi.grantForm.purposePh")} aria-label={t("deconturi.grantForm.purpose")} onChange={(e) => grant.setPurpose(e.target.value)} />
      </label>
      <label className={label}>
        <span>{t("deconturi.grantForm.method")}</span>
        <select className="input" value={grant.method} aria-label={t("deconturi.grantForm.method")} onChange={(e) => grant.setMethod(e.target.value === "bank" ? "bank" : "cash")}>
          <option value="cash">{t("deconturi.grantForm.methodCash")}</option>
          <option value="bank">{t("deconturi.grantForm.methodBank")}</option>
        </select>
      </label>
      <button type="submit" className="btn primary" disabled={!grant.ready} data-testid="grant-submit">
        <Icon name="banknotes" />
        {grant.pending ? t("deconturi.grantForm.processing") : t("deconturi.grantForm.submit")}
      </button>
    </form>
  );
}

export function AdvancesList({ companyId, employeeName }: { companyId: string; employeeName: (id: string | null) => string }) {
  const { t } = useTranslation();
  const advances = useAdvances(companyId);
  const refresh = useDeconturiRefresh(companyId);
  const [returning, setReturning] = useState<TreasuryAdvance | null>(null);
  const [returnDate, setReturnDate] = useState(localToday);
  const giveBack = useMutation({
    mutationFn: (id: string) => api.deconturi.returnAdvance(id, companyId, returnDate),
    onSuccess: () => {
      refresh.advances();
      setReturning(null);
      notify.success(t("deconturi.advances.notify.returned"));
    },
    onError: (e) => notify.error(errorText(e, t("deconturi.advances.notify.returnError"))),
  });
  const remove = useMutation({
    mutationFn: (id: string) => api.deconturi.deleteAdvance(id, companyId),
    onSuccess: () => {
      refresh.advances();
      notify.success(t("deconturi.advances.notify.deleted"));
    },
    onError: (e) => notify.error(errorText(e, t("deconturi.advances.notify.deleteError"))),
  });
  const askDelete = async (a: TreasuryAdvance) => {
    if (await confirmAction(t("deconturi.advances.confirmDelete"), { kind: "warning" })) remove.mutate(a.id);
  };

  const columns: Column<TreasuryAdvance>[] = [
    { key: "date", header: t("deconturi.advances.table.date"), cell: (a) => displayDate(a.grantedDate), sortValue: (a) => a.grantedDate },
    { key: "employee", header: t("deconturi.advances.table.employee"), cell: (a) => employeeName(a.employeeId), sortValue: (a) => employeeName(a.employeeId) },
    { key: "purpose", header: t("deconturi.advances.table.purpose"), cell: (a) => a.notes ?? "—" },
    { key: "amount", header: t("deconturi.advances.table.amount"), align: "right", cell: (a) => formatMoney(a.amount), sortValue: (a) => Number(a.amount) },
    { key: "balance", header: t("deconturi.advances.table.balance"), align: "right", cell: (a) => formatMoney(a.amount) },
    { key: "status", header: t("deconturi.advances.table.status"), cell: (a) => <StatusBadge status={a.status} /> },
    {
      key: "actions",
      header: null,
      align: "right",
      className: "whitespace-nowrap",
      cell: (a) =>
        a.status === "granted" && (
          <span className="gap-1 inline-flex">
            <button type="button" className="btn" onClick={() => setReturning(a)}>
              {t("deconturi.advances.return")}
            </button>
            <button type="button" className="btn text-(--danger)" disabled={remove.isPending} onClick={() => void askDelete(a)}>
              {t("deconturi.advances.delete")}
            </button>
          </span>
        ),
    },
  ];

  return (
    <div className="card p-0 print:hidden">
      <div className="p-3 font-semibold">{t("deconturi.advances.listTitle")}</div>
      <DataTable
        rows={advances.data ?? []}
        columns={columns}
        rowKey={(a) => a.id}
        rowTestId={() => "advance-row"}
        query={advances}
        loading={t("deconturi.loading")}
        errorLabel={t("deconturi.errorLabel.advances")}
        empty={<EmptyState icon="banknotes" title={t("deconturi.advances.empty.title")} hint={t("deconturi.advances.empty.hint")} testId="advances-empty" />}
        className="w-full border-collapse min-w-[760px]"
        testId="advances-table"
      />
      {returning && (
        <DateConfirm
          testId="return-form"
          title={t("deconturi.advances.returnForm.title")}
          dateLabel={t("deconturi.advances.returnForm.date")}
          date={returnDate}
          onDate={setReturnDate}
          cancel={t("deconturi.advances.returnForm.cancel")}
          confirm={t("deconturi.advances.returnForm.confirm")}
          processing={t("deconturi.advances.returnForm.processing")}
          pending={giveBack.isPending}
          onCancel={() => setReturning(null)}
          onConfirm={() => giveBack.mutate(returning.id)}
        />
      )}
    </div>
  );
}
