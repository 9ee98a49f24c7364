// The payroll page's rules without a screen: the month and its bounds, the search, the
// chips of an employee, the certificate dates, and the inputs the dialogs send.

import type { CreateEmployeeInput, Employee, MedicalLeaveInput, PayrollConstants, Pontaj, UpdateEmployeeInput } from "../../lib/api/payroll";

import { MONTH_KEYS } from "../../lib/months";
import { searchKey } from "../../lib/searchText";
import { formatDate } from "../../lib/format";
export { MONTH_KEYS };

/** "2026-03" of a year and a month 1 to 12. */
export function monthKey(year: number, month: number): string {
  return `${year}-${String(month).padStart(2, "0")}`;
}

/** The search of the employees tab: full name or CNP, lower-cased, containing the text. */
export function matchesSearch(e: Employee, search: string): boolean {
  const q = searchKey(search.trim());
  if (q === "") return true;
  return searchKey(e.fullName).includes(q) || searchKey(e.cnp).includes(q);
}

export function initials(name: string): string {
  const words = name.trim().split(/\s+/).filter((w) => w !== "");
  if (words.length === 0) return "—";
  return words
    .slice(0, 2)
    .map((w) => Array.from(w)[0]?.toUpperCase() ?? "")
    .join("");
}

export const EXCEPTIONS = ["elev_student", "ucenic", "dizabilitate", "contracte_multiple"] as const;

export type EmployeeChip = { key: string; values?: Record<string, unknown>; tone: "plain" | "green" | "amber" | "dim" };

/** The chips of an employee row, in the order they are shown. */
export function employeeChips(e: Employee): EmployeeChip[] {
  const chips: EmployeeChip[] = [{ key: "payroll.emp.chips.contractHours", values: { tip: e.tipContract, hours: e.oreNorma }, tone: "plain" }];
  const exception = (EXCEPTIONS as readonly string[]).includes(e.exceptieCasMin);
  if (exception) chips.push({ key: `payroll.emp.chips.exc.${e.exceptieCasMin}`, tone: "green" });
  if (e.pensionar) chips.push({ key: "payroll.emp.chips.pensioner", tone: "green" });
  if (e.tipContract !== "N" && !exception && !e.pensionar) chips.push({ key: "payroll.emp.chips.minBase", tone: "amber" });
  if (e.persoaneIntretinere !== null) chips.push({ key: "payroll.emp.chips.dependents", values: { n: e.persoaneIntretinere }, tone: "plain" });
  if (!e.active) chips.push({ key: "payroll.emp.chips.inactive", tone: "dim" });
  return chips;
}

/** 05.03.2026, as every screen writes a day; "—" for an empty date. */
export function shortDate(date: string): string {
  if (date === "") return "—";
  return /^\d{4}-\d{2}-\d{2}$/.test(date) ? formatDate(date) || date : date;
}

/** 10.03.2026 – 14.03.2026, or the one date there is. */
export function dateRange(start: string, end: string): string {
  if (start === "" && end === "") return "—";
  if (start === "" || end === "") return shortDate(start || end);
  return `${shortDate(start)} – ${shortDate(end)}`;
}

/** Sum of the active employees' gross salaries, for the head line only. */
export function grossFund(employees: Employee[]): number {
  return employees.filter((e) => e.active).reduce((sum, e) => sum + (Number.parseFloat(e.grossSalary) || 0), 0);
}

export type EmployeeDraft = {
  fullName: string;
  cnp: string;
  grossSalary: string | null;
  personalDeduction: string | null;
  deducereSuplimentaraCopii: string | null;
  persoaneIntretinere: string;
  tipContract: string;
  oreNorma: string;
  employmentDate: string;
  contractEndDate: string;
  pensionar: boolean;
  exceptieCasMin: string;
  sediuCif: string;
  beneficiarSumaNetaxabila: boolean;
  functia: string;
  codCor: string;
  active: boolean;
};

export function emptyDraft(): EmployeeDraft {
  return {
    fullName: "",
    cnp: "",
    grossSalary: "",
    personalDeduction: "0",
    deducereSuplimentaraCopii: "0",
    persoaneIntretinere: "0",
    tipContract: "N",
    oreNorma: "8",
    employmentDate: "",
    contractEndDate: "",
    pensionar: false,
    exceptieCasMin: "",
    sediuCif: "",
    beneficiarSumaNetaxabila: false,
    functia: "",
    codCor: "",
    active: true,
  };
}

export function draftOf(e: Employee): EmployeeDraft {
  return {
    fullName: e.fullName,
    cnp: e.cnp,
    grossSalary: e.grossSalary,
    personalDeduction: e.personalDeduction,
    deducereSuplimentaraCopii: e.deducereSuplimentaraCopii,
    persoaneIntretinere: e.persoaneIntretinere === null ? "0" : String(e.persoaneIntretinere),
    tipContract: e.tipContract,
    oreNorma: String(e.oreNorma),
    employmentDate: e.employmentDate ?? "",
    contractEndDate: e.contractEndDate ?? "",
    pensionar: e.pensionar,
    exceptieCasMin: e.exceptieCasMin,
    sediuCif: e.sediuCif,
    beneficiarSumaNetaxabila: e.beneficiarSumaNetaxabila,
    functia: e.functia,
    codCor: e.codCor,
    active: e.active,
  };
}

/** Hours per day as sent: 8 when empty, 0 or not a whole number. */
export function hoursPerDay(text: string): number {
  const n = Number.parseInt(text.trim(), 10);
  return Number.isFinite(n) && n !== 0 ? n : 8;
}

function fields(d: EmployeeDraft) {
  return {
    cnp: d.cnp,
    fullName: d.fullName,
    grossSalary: d.grossSalary ?? "",
    personalDeduction: d.personalDeduction === "" || d.personalDeduction === null ? "0" : d.personalDeduction,
    deducereSuplimentaraCopii: d.deducereSuplimentaraCopii === "" || d.deducereSuplimentaraCopii === null ? "0" : d.deducereSuplimentaraCopii,
    tipContract: d.tipContract,
    oreNorma: hoursPerDay(d.oreNorma),
    pensionar: d.pensionar,
    exceptieCasMin: d.exceptieCasMin,
    sediuCif: d.sediuCif,
    beneficiarSumaNetaxabila: d.beneficiarSumaNetaxabila,
    functia: d.functia,
    codCor: d.codCor,
  };
}

/** A new employee: empty dates are left out; no one in care is sent as 0. */
export function createInput(companyId: string, d: EmployeeDraft): CreateEmployeeInput {
  const input: CreateEmployeeInput = { companyId, ...fields(d) };
  if (d.employmentDate !== "") input.employmentDate = d.employmentDate;
  if (d.contractEndDate !== "") input.contractEndDate = d.contractEndDate;
  input.persoaneIntretinere = d.persoaneIntretinere === "" ? 0 : Number(d.persoaneIntretinere);
  return input;
}

/** An employee changed: a date emptied in the dialog is sent as "" and so cleared. */
export function updateInput(d: EmployeeDraft, before: Employee): UpdateEmployeeInput {
  const input: UpdateEmployeeInput = { ...fields(d), active: d.active };
  if (d.employmentDate !== "" || before.employmentDate !== null) input.employmentDate = d.employmentDate;
  if (d.contractEndDate !== "" || before.contractEndDate !== null) input.contractEndDate = d.contractEndDate;
  if (d.persoaneIntretinere !== "") input.persoaneIntretinere = Number(d.persoaneIntretinere);
  return input;
}

export type LeaveDraft = {
  employeeId: string;
  serie: string;
  numar: string;
  codIndemnizatie: string;
  locPrescriere: string;
  codBoala: string;
  dataAcordare: string;
  dataInceput: string;
  dataSfarsit: string;
  zileAngajator: string;
  zileFnuass: string;
  sumaAngajator: string | null;
  sumaFnuass: string | null;
  bazaCalcul: string | null;
  zileBaza: string;
  procent: string;
};

export function emptyLeave(): LeaveDraft {
  return {
    employeeId: "",
    serie: "",
    numar: "",
    codIndemnizatie: "01",
    locPrescriere: "1",
    codBoala: "",
    dataAcordare: "",
    dataInceput: "",
    dataSfarsit: "",
    zileAngajator: "",
    zileFnuass: "",
    sumaAngajator: "",
    sumaFnuass: "",
    bazaCalcul: "",
    zileBaza: "",
    procent: "",
  };
}

/**
 * What the certificate's form refuses before it sends, as the key of its text: a day count or
 * the percentage its field could not read as a whole number (the field holds "x" then). Sent as
 * it was, a day count would go as 0 and the percentage as none.
 */
export function leaveProblem(d: LeaveDraft): "payroll.cmModal.daysInvalid" | "payroll.cmModal.percentInvalid" | null {
  if ([d.zileAngajator, d.zileFnuass, d.zileBaza].some((v) => !/^\s*\d*\s*$/.test(v))) return "payroll.cmModal.daysInvalid";
  if (!/^\s*\d*\s*$/.test(d.procent)) return "payroll.cmModal.percentInvalid";
  return null;
}

/** A whole count typed in a field: 0 when empty; a fraction is kept so the backend refuses it. */
function count(text: string): number {
  const n = Number(text.trim());
  return text.trim() === "" || !Number.isFinite(n) ? 0 : n;
}

export function leaveInput(companyId: string, periodYm: string, d: LeaveDraft): MedicalLeaveInput {
  const input: MedicalLeaveInput = {
    companyId,
    employeeId: d.employeeId,
    periodYm,
    serie: d.serie,
    numar: d.numar,
    codIndemnizatie: d.codIndemnizatie,
    dataAcordare: d.dataAcordare,
    dataInceput: d.dataInceput,
    dataSfarsit: d.dataSfarsit,
    zileAngajator: count(d.zileAngajator),
    zileFnuass: count(d.zileFnuass),
    zileBaza: count(d.zileBaza),
    bazaCalcul: d.bazaCalcul || "0",
    sumaAngajator: d.sumaAngajator || "0",
    sumaFnuass: d.sumaFnuass || "0",
    locPrescriere: Number(d.locPrescriere) || 1,
    codBoala: d.codIndemnizatie === "15" ? "RM" : d.codBoala,
  };
  if (d.procent.trim() !== "") {
    const p = Number(d.procent.trim());
    input.procent = Number.isFinite(p) ? p : null;
  }
  return input;
}

export type PontajDraft = { workedDays: string; overtimeHours: string; nightHours: string; absenceDays: string; leaveDays: string; notes: string };

export function pontajDraft(row: Pontaj | undefined): PontajDraft {
  if (!row) return { workedDays: "0", overtimeHours: "0", nightHours: "0", absenceDays: "0", leaveDays: "0", notes: "" };
  return {
    workedDays: String(row.workedDays),
    overtimeHours: row.overtimeHours,
    nightHours: row.nightHours,
    absenceDays: String(row.absenceDays),
    leaveDays: String(row.leaveDays),
    notes: row.notes,
  };
}

/** The whole number at the start of a day count's text, 0 when there is none. */
export function leadingWhole(text: string): number {
  const n = Number.parseInt(text.trim(), 10);
  return Number.isFinite(n) ? n : 0;
}

export function pontajFields(d: PontajDraft) {
  return {
    workedDays: leadingWhole(d.workedDays),
    overtimeHours: d.overtimeHours.trim() === "" ? "0" : d.overtimeHours,
    nightHours: d.nightHours.trim() === "" ? "0" : d.nightHours,
    absenceDays: leadingWhole(d.absenceDays),
    leaveDays: leadingWhole(d.leaveDays),
    notes: d.notes,
  };
}

/** Whether a CAEN code, trimmed, is exactly four digits. */
export function isCaen(text: string): boolean {
  return /^[0-9]{4}$/.test(text.trim());
}

/** The suggested D112 file name of a month: d112-2026-07.xml. */
export function d112FileName(year: number, month: number): string {
  return `d112-${year}-${String(month).padStart(2, "0")}.xml`;
}

/**
 * The figures a month past the constants table reuses, as the run's screen lists them and the
 * D112 export asks about them: the backend's warnings, or none when the month has its own.
 */
export function reusedConstantLines(k: PayrollConstants | null | undefined): string[] {
  if (!k || !k.reused) return [];
  return k.warnings;
}

/** The question before a D112 is exported from reused figures; null when nothing is reused. */
export function reusedConstantsQuestion(k: PayrollConstants | null | undefined, intro: string, ask: string): string | null {
  const lines = reusedConstantLines(k);
  if (lines.length === 0) return null;
  return [intro, ...lines.map((l) => `• ${l}`), ask].join("\n");
}
