// The payroll month's data and its commands: the employees, offices and leave certificates
// with their saves and deletes (a delete asks first), and the REGES register's export.

import { useMutation } from "@tanstack/react-query";
import { useTranslation } from "react-i18next";
import { api } from "../../lib/api";
import type { Employee, MedicalLeave, SecondaryOffice } from "../../lib/api/payroll";
import { errorText, notify } from "../../lib/invoke";
import { confirmAction, saveDialog } from "../../lib/shell";
import { createInput, leaveInput, updateInput, type EmployeeDraft, type LeaveDraft } from "./payrollRules";
import { useEmployees, useLeaves, useOffices, usePayrollRefresh } from "../../lib/queries/payroll";
import { useCompanies } from "../../lib/queries/companies";

export function usePayrollMonth(companyId: string, period: string, onSaved: () => void, onSaveError: (text: string) => void) {
  const { t } = useTranslation();
  const refreshPayroll = usePayrollRefresh(companyId);
  const employees = useEmployees(companyId);
  const offices = useOffices(companyId);
  const leaves = useLeaves(companyId, period);
  const companies = useCompanies();
  const company = companies.data?.find((c) => c.id === companyId);

  const all: Employee[] = employees.data ?? [];
  const activeCount = all.filter((e) => e.active).length;
  const officeRows: SecondaryOffice[] = offices.data ?? [];
  const leaveRows: MedicalLeave[] = leaves.data ?? [];

  const saveEmployee = useMutation({
    mutationFn: async ({ draft, before }: { draft: EmployeeDraft; before: Employee | null }) =>
      before ? api.payroll.update(before.id, companyId, updateInput(draft, before)) : api.payroll.create(createInput(companyId, draft)),
    onSuccess: () => {
      void refreshPayroll.employees();
      onSaved();
    },
    onError: (e) => onSaveError(errorText(e, t("payroll.notify.saveError"))),
  });
  const deleteEmployee = useMutation({
    mutationFn: (id: string) => api.payroll.delete(id, companyId),
    onSuccess: () => void refreshPayroll.employees(),
    onError: (e) => notify.error(errorText(e, t("payroll.notify.deleteError"))),
  });
  const saveLeave = useMutation({
    mutationFn: (draft: LeaveDraft) => api.payroll.createConcediu(leaveInput(companyId, period, draft)),
    onSuccess: () => {
      void refreshPayroll.leaves();
      onSaved();
    },
    onError: (e) => onSaveError(errorText(e, t("payroll.notify.addConcediuError"))),
  });
  const deleteLeave = useMutation({
    mutationFn: (id: string) => api.payroll.deleteConcediu(id, companyId),
    onSuccess: () => void refreshPayroll.leaves(),
    onError: (e) => notify.error(errorText(e, t("payroll.notify.deleteConcediuError"))),
  });
  const saveOffice = useMutation({
    mutationFn: ({ cif, name }: { cif: string; name: string }) => api.payroll.createSediu(companyId, cif, name),
    onSuccess: () => {
      void refreshPayroll.offices();
      onSaved();
    },
    onError: (e) => onSaveError(errorText(e, t("payroll.notify.addSediuError"))),
  });
  const deleteOffice = useMutation({
    mutationFn: (id: string) => api.payroll.deleteSediu(id, companyId),
    onSuccess: () => void refreshPayroll.offices(),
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

  return {
    employees,
    offices,
    leaves,
    company,
    all,
    activeCount,
    officeRows,
    leaveRows,
    saveEmployee,
    saveLeave,
    saveOffice,
    exportReges,
    askDeleteEmployee,
    askDeleteLeave,
    askDeleteOffice,
  };
}
