// The rules of the ledger page that need no React: the month and its range, how dates and
// amounts are shown, the register's search and pages, the trial balance's four checks, the
// ledger cards' balances, the closings' notices and the manual-journal dialog's sums and checks.

import type {
  AccountLedger,
  ManualLineInput,
  ProfitAndLoss,
  TrialBalance,
  VatCloseResult,
} from "../../lib/api/types";
import { formatDate, formatMoney, parseAmount, romaniaDay } from "../../lib/format";

import { MONTH_KEYS, monthNameKey } from "../../lib/months";
export { MONTH_KEYS };

export const TABS = ["journal", "balance", "closings", "reconcile", "bilant", "ledger", "pnl", "partner", "nc"] as const;
export type LedgerTab = (typeof TABS)[number];

/** A month of the picker: the year and the month 1–12. */
export type Month = { year: number; month: number };

const two = (n: number) => String(n).padStart(2, "0");

/** The month's first and last day as "YYYY-MM-DD". */
export function monthRange({ year, month }: Month): { periodFrom: string; periodTo: string } {
  const last = new Date(Date.UTC(year, month, 0)).getUTCDate();
  return { periodFrom: `${year}-${two(month)}-01`, periodTo: `${year}-${two(month)}-${two(last)}` };
}

/** The month of a local date, as the page opens on it. */
/** The month of that instant in Romania. */
export function monthOf(date: Date): Month {
  const d = romaniaDay(date);
  return { year: d.year, month: d.month };
}

/** The translation key of a month's name. */
export function monthKey(month: number): string {
  return monthNameKey(month);
}

/** A day of the books in the screens' one date form ("05.03.2025"); any other text unchanged, the empty text as "—". */
export function glDate(value: string | null | undefined): string {
  const text = value ?? "";
  if (text === "") return "—";
  if (!/^\d{4}-\d{2}-\d{2}/.test(text)) return text;
  return formatDate(text.slice(0, 10)) || text;
}

/** Below half a ban the rows show a muted dash instead of the amount. */
export function isNil(amount: unknown): boolean {
  return Math.abs(parseAmount(amount)) < 0.005;
}

/** The VAT of a month falls due on the 25th of the next month. */
export function vatDueDate({ year, month }: Month): string {
  const next = month === 12 ? { year: year + 1, month: 1 } : { year, month: month + 1 };
  return `${next.year}-${two(next.month)}-25`;
}

// ---------------------------------------------------------------------------------------
// The journal register

export const REGISTER_PAGE_SIZE = 100;

/** How long the typing in the register's search pauses before the backend is asked for the rows found. */
export const REGISTER_SEARCH_DELAY_MS = 250;

export type PageView = { page: number; pages: number; first: number; last: number; buttons: number[] };

/** The chosen page capped at the last one, its first and last row (1-based) and at most five page buttons. */
export function pageView(total: number, chosen: number, size: number): PageView {
  const pages = Math.max(1, Math.ceil(total / size));
  const page = Math.min(Math.max(1, chosen), pages);
  const start = Math.max(1, Math.min(page - 2, pages - 4));
  const end = Math.min(pages, start + 4);
  const buttons: number[] = [];
  for (let i = start; i <= end; i++) buttons.push(i);
  return { page, pages, first: total === 0 ? 0 : (page - 1) * size + 1, last: Math.min(total, page * size), buttons };
}

// ---------------------------------------------------------------------------------------
// The trial balance

/** The four equalities (opening, period, total, closing): whether each pair differs by less than half a ban. */
export function balanceChecks(tb: TrialBalance): [boolean, boolean, boolean, boolean] {
  const same = (d: string, c: string) => Math.abs(parseAmount(d) - parseAmount(c)) < 0.005;
  return [
    same(tb.totalOpeningDebit, tb.totalOpeningCredit),
    same(tb.totalPeriodDebit, tb.totalPeriodCredit),
    same(tb.totalTotalDebit, tb.totalTotalCredit),
    same(tb.totalClosingDebit, tb.totalClosingCredit),
  ];
}

// ---------------------------------------------------------------------------------------
// Ledger cards

/** An opening or closing balance: the debit with " D", else the credit with " C", else "0". */
export function sideBalance(debit: string, credit: string): string {
  if (parseAmount(debit) > 0) return `${formatMoney(debit)} D`;
  if (parseAmount(credit) > 0) return `${formatMoney(credit)} C`;
  return "0";
}

export function openingOf(ledger: AccountLedger): string {
  return sideBalance(ledger.openingDebit, ledger.openingCredit);
}

export function closingOf(ledger: AccountLedger): string {
  return sideBalance(ledger.closingDebit, ledger.closingCredit);
}

// ---------------------------------------------------------------------------------------
// Closings

export type VatChip = "notRun" | "run" | "nothingToSettle";

export function vatChip(result: VatCloseResult | null): VatChip {
  if (result === null) return "notRun";
  return result.posted ? "run" : "nothingToSettle";
}

/**
 * The month's VAT closing as the books hold it: the journal the closing wrote is what the
 * period's turnover holds beside what it holds without the closings (`withoutClose`). Null
 * when no closing is booked for the month.
 */
export function bookedVatClose(all: TrialBalance, withoutClose: TrialBalance, entryDate: string): VatCloseResult | null {
  const turnover = (tb: TrialBalance, account: string, side: "periodDebit" | "periodCredit") =>
    tb.rows.filter((r) => r.accountCode === account).reduce((sum, r) => sum + parseAmount(r[side]), 0);
  const closed = (account: string, side: "periodDebit" | "periodCredit") =>
    Math.round((turnover(all, account, side) - turnover(withoutClose, account, side)) * 100) / 100;
  const collected = closed("4427", "periodDebit");
  const deductible = closed("4426", "periodCredit");
  const payable = closed("4423", "periodCredit");
  const recoverable = closed("4424", "periodDebit");
  if (collected === 0 && deductible === 0 && payable === 0 && recoverable === 0) return null;
  const text = (n: number) => n.toFixed(2);
  return {
    collected: text(collected),
    deductible: text(deductible),
    netVat: text(Math.round((collected - deductible) * 100) / 100),
    dePlata: text(payable),
    deRecuperat: text(recoverable),
    entryDate,
    posted: true,
  };
}

/**
 * What the month's VAT closing would settle before it is run: 4427's credit balance and 4426's
 * debit balance of the period's movements, the closing's own journal left out
 * (`withoutClose`), as the closing itself reads them.
 */
export function vatPeriodBalances(withoutClose: TrialBalance): { collected: string; deductible: string } {
  const sum = (account: string, side: "periodDebit" | "periodCredit") =>
    withoutClose.rows.filter((r) => r.accountCode === account).reduce((total, r) => total + parseAmount(r[side]), 0);
  const cents = (n: number) => (Math.round(n * 100) / 100).toFixed(2);
  return {
    collected: cents(sum("4427", "periodCredit") - sum("4427", "periodDebit")),
    deductible: cents(sum("4426", "periodDebit") - sum("4426", "periodCredit")),
  };
}

/** The toast of a VAT run: its key and amount. */
export function vatNotice(result: VatCloseResult): { key: string; amount?: string } {
  if (!result.posted) return { key: "gl.notify.vatNothing" };
  if (parseAmount(result.dePlata) > 0) return { key: "gl.notify.vatPay", amount: formatMoney(result.dePlata) };
  if (parseAmount(result.deRecuperat) > 0) return { key: "gl.notify.vatRecover", amount: formatMoney(result.deRecuperat) };
  return { key: "gl.notify.vatZero" };
}


// ---------------------------------------------------------------------------------------
// The manual-journal dialog

export type DialogLine = { key: number; accountCode: string; debit: string; credit: string };

/**
 * An amount of the dialog: the first comma becomes a point; a text that does not read as a
 * decimal number, or a negative one, counts as 0.
 */
export function dialogAmount(text: string): number {
  const plain = text.trim().replace(",", ".");
  if (!/^[+-]?(\d+\.?\d*|\.\d+)$/.test(plain)) return 0;
  const n = Number(plain);
  return Number.isFinite(n) && n > 0 ? n : 0;
}

/** Both sums in bani, with the difference, and whether the note balances. */
export function dialogSums(lines: readonly DialogLine[]): { debit: number; credit: number; diff: number; balanced: boolean } {
  // Sums in bani so that 0.1 + 0.2 compares equal to 0.3.
  const sum = (side: "debit" | "credit") => lines.reduce((acc, l) => acc + Math.round(dialogAmount(l[side]) * 1000), 0) / 1000;
  const debit = sum("debit");
  const credit = sum("credit");
  const diff = Math.abs(debit - credit);
  return { debit, credit, diff, balanced: diff < 0.005 && debit > 0 };
}

/** Typing in one side: emptying it empties the other side too; otherwise the other side stays. */
export function typeSide(line: DialogLine, side: "debit" | "credit", value: string): DialogLine {
  const other = side === "debit" ? "credit" : "debit";
  return { ...line, [side]: value, [other]: value === "" ? "" : line[other] };
}

/** Whether the save button can be pressed. */
export function canSave(lines: readonly DialogLine[], saving: boolean): boolean {
  return !saving && dialogSums(lines).balanced && lines.every((l) => l.accountCode !== "");
}

/** The first failed check of a save, as a translation key, or null when the note may be sent. */
export function dialogProblem(date: string, lines: readonly DialogLine[]): string | null {
  if (date.trim() === "" || lines.length < 2) return "gl.nc.modal.errorMinLines";
  for (const line of lines) {
    if (line.accountCode === "") return "gl.nc.modal.errorNoAccount";
    const d = dialogAmount(line.debit);
    const c = dialogAmount(line.credit);
    if (d > 0 && c > 0) return "gl.nc.modal.errorBothSides";
    if (d === 0 && c === 0) return "gl.nc.modal.errorDebitOrCredit";
  }
  if (!dialogSums(lines).balanced) return "gl.nc.modal.errorUnbalanced";
  return null;
}

/** The lines as the command takes them. */
export function linesToSend(lines: readonly DialogLine[]): ManualLineInput[] {
  return lines.map((l) => ({ accountCode: l.accountCode, debit: l.debit, credit: l.credit }));
}


// ---------------------------------------------------------------------------------------
// The financial-statements tab

/** The synthesis card's date in the one form of a day on the page (31.12.2024); a text that is not a day is shown as it is. */
export function synthDate(periodTo: string): string {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(periodTo);
  if (!m || Number(m[2]) < 1 || Number(m[2]) > 12) return periodTo;
  return formatDate(periodTo) || periodTo;
}

/** The suggested name of the statement file of a year. */
export function bilantFileName(year: number): string {
  return `bilant-${year}.xml`;
}

export type BilantDialogInput = { caen: string; employees: string; form: "auto" | "UU" | "BS" | "BL"; prior: "" | "UU" | "BS" | "BL" };

export type BilantCommandValues = {
  caen: string;
  avgEmployees: number | null;
  formOverride: "UU" | "BS" | "BL" | null;
  priorYearForm: "UU" | "BS" | "BL" | null;
};

/**
 * What the dialog sends: the CAEN trimmed (null when it is not four digits, and nothing is
 * sent), no employees as null and a text that is not a number as null, "auto" and the unknown
 * prior form as null.
 */
/**
 * The average number of employees as the form holds it: none when left empty, else a whole
 * number from 0 to 1,000,000 (the field the return writes); false for anything else, which the
 * dialog refuses before it sends (the command would answer a fraction or a text in its
 * decoder's English).
 */
export function bilantEmployeesReadable(input: BilantDialogInput): boolean {
  const text = input.employees.trim();
  return text === "" || (/^[0-9]{1,7}$/.test(text) && Number(text) <= 1_000_000);
}

export function bilantDialogValues(input: BilantDialogInput): BilantCommandValues | null {
  const caen = input.caen.trim();
  if (!/^[0-9]{4}$/.test(caen)) return null;
  const employeesText = input.employees.trim();
  const employees = employeesText === "" ? null : Number(employeesText);
  return {
    caen,
    avgEmployees: employees === null || !Number.isFinite(employees) ? null : employees,
    formOverride: input.form === "auto" ? null : input.form,
    priorYearForm: input.prior === "" ? null : input.prior,
  };
}

/**
 * What the period's closing (6/7 → 121) moves: the revenues, the expenses with the income tax
 * once it is booked (698/691 are closed too), and their difference. A tax only estimated is not
 * in the books yet: the closing leaves it out, and so does the card.
 */
export function closingFigures(pnl: ProfitAndLoss): { revenues: number; expenses: number; result: number } {
  const revenues = parseAmount(pnl.totalRevenue);
  const tax = pnl.incomeTaxEstimated ? 0 : parseAmount(pnl.incomeTax);
  const expenses = Math.round((parseAmount(pnl.totalExpense) + tax) * 100) / 100;
  return { revenues, expenses, result: Math.round((revenues - expenses) * 100) / 100 };
}

// The journals' codes as the books keep them (a SAF-T journal's id, written without diacritics),
// and the journals' names as a reader says them.
const JOURNAL_NAMES: Record<string, string> = {
  VANZARI: "Vânzări",
  CUMPARARI: "Cumpărări",
  BANCA: "Bancă",
  CASA: "Casă",
  STOCURI: "Stocuri",
  DIVERSE: "Diverse",
  SALARII: "Salarii",
  MIJLOACE_FIXE: "Mijloace fixe",
  CURS: "Diferențe de curs",
};

/** A register line's document ("VANZARI MLN-1200") with its journal named in words ("Vânzări MLN-1200"). */
export function documentInWords(document: string): string {
  const space = document.indexOf(" ");
  const code = space < 0 ? document : document.slice(0, space);
  const name = JOURNAL_NAMES[code];
  return name === undefined ? document : name + document.slice(code.length);
}
