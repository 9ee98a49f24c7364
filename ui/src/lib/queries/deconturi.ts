// The treasury advances' and expense reports' queries, with the employees they name.

import { useQuery, useQueryClient } from "@tanstack/react-query";
import { api } from "../api";
import { payrollKeys } from "./payroll";

export const deconturiKeys = {
  advances: (companyId: string) => ["treasury_advances", companyId] as const,
  reports: (companyId: string) => ["expense_reports", companyId] as const,
  employees: payrollKeys.employees,
};

export function useAdvances(companyId: string) {
  return useQuery({ queryKey: deconturiKeys.advances(companyId), queryFn: () => api.deconturi.listAdvances(companyId) });
}

export function useExpenseReports(companyId: string) {
  return useQuery({ queryKey: deconturiKeys.reports(companyId), queryFn: () => api.deconturi.listReports(companyId) });
}

/** The company's employees, for naming who an advance or a report is for: the payroll's own read. */
export { useEmployees } from "./payroll";

/** After a change: the advances, the reports, or both (an approval settles an advance). */
export function useDeconturiRefresh(companyId: string) {
  const qc = useQueryClient();
  return {
    advances: () => void qc.invalidateQueries({ queryKey: deconturiKeys.advances(companyId) }),
    reports: () => void qc.invalidateQueries({ queryKey: deconturiKeys.reports(companyId) }),
  };
}
