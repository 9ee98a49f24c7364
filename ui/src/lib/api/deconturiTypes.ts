// The records of treasury advances and expense reports as the backend answers them.

/** One advance; `amount` is decimal text with two decimals, always in lei. */
export type TreasuryAdvance = {
  id: string;
  companyId: string;
  employeeId: string | null;
  amount: string;
  currency: string;
  grantedDate: string;
  method: string;
  status: string;
  notes: string | null;
  createdAt: number;
  updatedAt: number;
};

export type CreateAdvanceInput = {
  companyId: string;
  employeeId: string | null;
  amount: string;
  grantedDate: string;
  method: "cash" | "bank";
  notes: string | null;
};

/** The split of a per diem; the amounts are decimal text with two decimals. */
export type DiurnaCalc = {
  diurnaAcordata: string;
  diurnaNeimpozabila: string;
  diurnaImpozabila: string;
  limitAZi: string;
  limitBZi: string;
  capZi: string;
  workingDaysUsed: number;
  diurnaInterna: string;
};

export type ExpenseReport = {
  id: string;
  companyId: string;
  advanceId: string | null;
  employeeId: string | null;
  delegationFrom: string | null;
  delegationTo: string | null;
  destination: string | null;
  days: number | null;
  diurnaAcordata: string | null;
  diurnaNeimpozabila: string | null;
  diurnaImpozabila: string | null;
  salariuBaza: string | null;
  diurnaInterna: string | null;
  diurnaBreakdownJson: string | null;
  reportDate: string;
  status: string;
  notes: string | null;
  createdAt: number;
  updatedAt: number;
};

export type ExpenseLine = {
  id: string;
  reportId: string;
  category: string;
  description: string | null;
  amount: string;
  vatAmount: string | null;
  accountCode: string;
};

export type ExpenseReportDetail = { report: ExpenseReport; lines: ExpenseLine[]; diurnaCalc: DiurnaCalc | null };

export type ExpenseLineInput = {
  category: string;
  description: string | null;
  amount: string;
  vatAmount: string | null;
  accountCode: string | null;
};

export type CreateReportInput = {
  companyId: string;
  advanceId: string | null;
  employeeId: string | null;
  delegationFrom: string | null;
  delegationTo: string | null;
  destination: string | null;
  days: number | null;
  diurnaAcordata: string | null;
  salariuBaza: string | null;
  reportDate: string;
  notes: string | null;
  lines: ExpenseLineInput[];
};
