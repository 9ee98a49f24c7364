// The payroll's queries: the employees (the expense reports name them too), the secondary
// offices, a month's medical leaves and the payroll settings, all under the "payroll" prefix.

import { useQueries, useQuery, useQueryClient } from "@tanstack/react-query";
import { api } from "../api";
import { romaniaDay } from "../format";

export const payrollKeys = {
  all: ["payroll"] as const,
  employees: (companyId: string) => ["payroll", "employees", companyId] as const,
  offices: (companyId: string) => ["payroll", "offices", companyId] as const,
  leavesOf: (companyId: string) => ["payroll", "leaves", companyId] as const,
  leaves: (companyId: string, period: string) => ["payroll", "leaves", companyId, period] as const,
  config: (companyId: string) => ["payroll", "config", companyId] as const,
  constants: (year: number, month: number) => ["payroll", "constants", year, month] as const,
  deduction: (gross: string, dependants: number, month: string) => ["payroll", "deduction", gross, dependants, month] as const,
};

export function usePayrollRefresh(companyId: string) {
  const qc = useQueryClient();
  return {
    /** An employee added, changed or deleted: every list that names the company's employees. */
    employees: () => qc.invalidateQueries({ queryKey: payrollKeys.employees(companyId) }),
    offices: () => qc.invalidateQueries({ queryKey: payrollKeys.offices(companyId) }),
    /** A leave added or deleted: the company's leaves of every month. */
    leaves: () => qc.invalidateQueries({ queryKey: payrollKeys.leavesOf(companyId) }),
    config: () => qc.invalidateQueries({ queryKey: payrollKeys.config(companyId) }),
  };
}

/** The company's payroll settings: its accounts and per diem amounts, defaults where not overridden. */
export function usePayrollConfig(companyId: string) {
  return useQuery({ queryKey: payrollKeys.config(companyId), queryFn: () => api.payrollConfig.get(companyId) });
}

/** The company's employees: the payroll's, and every list that names them. */
export function useEmployees(companyId: string) {
  return useQuery({ queryKey: payrollKeys.employees(companyId), queryFn: () => api.payroll.list(companyId) });
}

/** The company's secondary offices (sedii). */
export function useOffices(companyId: string) {
  return useQuery({ queryKey: payrollKeys.offices(companyId), queryFn: () => api.payroll.listSedii(companyId) });
}

/** The medical leaves of a month (YYYY-MM). */
export function useLeaves(companyId: string, period: string) {
  return useQuery({ queryKey: payrollKeys.leaves(companyId, period), queryFn: () => api.payroll.listConcedii(companyId, period) });
}

/** The salary figures a month is computed with (reused ones named), as the D112 export asks about them. */
export function usePayrollConstants(year: number, month: number) {
  return useQuery({ queryKey: payrollKeys.constants(year, month), queryFn: () => api.payroll.constants(year, month), retry: false });
}

/**
 * The personal deduction (Cod fiscal art. 77) this month's payroll grants for a whole month at
 * each gross and number of dependants, by the backend's own table; null while it is asked or
 * for a gross that cannot be read.
 */
export function useMonthDeductions(asked: readonly { gross: string; dependants: number }[]): (string | null)[] {
  // This month's constants in Romania (the minimum wage the table starts from changes mid-year).
  const { year, month } = romaniaDay();
  const answers = useQueries({
    queries: asked.map((a) => ({
      queryKey: payrollKeys.deduction(a.gross, a.dependants, `${year}-${month}`),
      queryFn: () => api.payroll.simulateSalary(a.gross, { dependents: a.dependants, year, month }),
      enabled: a.gross.trim() !== "",
      staleTime: Infinity,
      retry: false,
    })),
  });
  return answers.map((r) => r.data?.deducerePersonala ?? null);
}
