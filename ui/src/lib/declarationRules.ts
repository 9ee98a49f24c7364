// The Declarations page's arithmetic: the reporting month's range, the period a return of a
// given type declares, the due dates, the balance and the adjustment figures as sent.

import { formatDate } from "./format";

export type ReturnType = "L" | "T" | "S" | "A";
export type Range = { from: string; to: string };

const pad = (n: number) => String(n).padStart(2, "0");

function lastDay(year: number, month: number): number {
  return new Date(Date.UTC(year, month, 0)).getUTCDate();
}

/** The first and last day of a month. */
export function monthRange(year: number, month: number): Range {
  return { from: `${year}-${pad(month)}-01`, to: `${year}-${pad(month)}-${pad(lastDay(year, month))}` };
}

/** The months a return of type `type` declares for the reporting month. */
export function declaredRange(type: ReturnType, year: number, month: number): Range {
  const [first, last] =
    type === "T"
      ? [Math.floor((month - 1) / 3) * 3 + 1, Math.floor((month - 1) / 3) * 3 + 3]
      : type === "S"
        ? month <= 6
          ? [1, 6]
          : [7, 12]
        : type === "A"
          ? [1, 12]
          : [month, month];
  return { from: monthRange(year, first).from, to: monthRange(year, last).to };
}

/** "d300-2026-06.xml": the year and month of the declared period's last day. */
export function officialFileName(range: Range): string {
  return `d300-${range.to.slice(0, 7)}.xml`;
}

export type DueDate = { year: number; month: number; day: number };

/** The 25th of the month after the reporting month. */
export function dueD300(year: number, month: number): DueDate {
  return month === 12 ? { year: year + 1, month: 1, day: 25 } : { year, month: month + 1, day: 25 };
}

/** The last day of the month after the reporting month (the SAF-T file). */
export function dueSaft(year: number, month: number): DueDate {
  const y = month === 12 ? year + 1 : year;
  const m = month === 12 ? 1 : month + 1;
  return { year: y, month: m, day: lastDay(y, m) };
}

/** The 25th of the month after the reporting month's quarter. */
export function dueD100(year: number, month: number): DueDate {
  const q = Math.floor((month - 1) / 3);
  return q === 3 ? { year: year + 1, month: 1, day: 25 } : { year, month: q * 3 + 4, day: 25 };
}

/** 25 June while the income year is 2025 or earlier, 25 March afterwards. */
export function dueD101(year: number): DueDate {
  return year - 1 <= 2025 ? { year, month: 6, day: 25 } : { year, month: 3, day: 25 };
}

/** "25.04.2026", as every screen writes a day. */
export function formatDue(d: DueDate | null): string {
  return d ? formatDate(`${d.year}-${pad(d.month)}-${pad(d.day)}`) : "—";
}

/** "01.04.2026". */
export function dotted(iso: string): string {
  const [y, m, d] = iso.split("-");
  return `${d}.${m}.${y}`;
}

function readNumber(text: string): number {
  const n = Number.parseFloat(text);
  return Number.isFinite(n) ? n : 0;
}

/** A filed D300's result as one signed figure: the VAT to pay (row 41), else the negative VAT left (row 42) below zero. */
export function filedBalance(r: { payable: number; recoverable: number }): number {
  return r.payable > 0 ? r.payable : -r.recoverable;
}

/** Collected VAT less the deductible VAT as typed (unreadable: 0). */
export function balance(collectedVat: string, manualDeductible: string): number {
  return readNumber(collectedVat) - readNumber(manualDeductible);
}

/** An adjustment input as sent: the nearest whole number (halves upwards), null for 0. */
export function adjustmentFigure(text: string): number | null {
  const n = Math.floor(readNumber(text) + 0.5);
  return n === 0 ? null : n;
}

/** A figure of the result rounded to a whole number, as the adjustment inputs start. */
export function roundedText(text: string): string {
  return String(Math.round(readNumber(text)));
}

export type IntrastatLevel = "ok" | "approaching" | "exceeded";

/** The worse of the two flows' levels. */
export function intrastatLevel(a: string | undefined, b: string | undefined): IntrastatLevel | null {
  if (a === undefined && b === undefined) return null;
  if (a === "exceeded" || b === "exceeded") return "exceeded";
  if (a === "approaching" || b === "approaching") return "approaching";
  return "ok";
}

/** The code of the question a return asks before it files a period that has not ended yet. */
export const OPEN_PERIOD_CODE = "PERIOADA_NEINCHEIATA";

/** That question's text, when the export answered it instead of filing; else null. */
export function openPeriodQuestion(issues: readonly { code: string; message: string; hint: string }[]): string | null {
  const ask = issues.find((i) => i.code === OPEN_PERIOD_CODE);
  return ask ? `${ask.message} ${ask.hint}` : null;
}

/**
 * An official export that files a declaration and locks its months: sent first without the user's yes;
 * when it answers the question of a period not over instead of filing, `ask` puts that question in the
 * export's own words and, with a yes, it is sent again with it. Null when the user said no.
 */
export async function exportAskingFirst<R extends { written: boolean; issues: readonly { code: string; message: string; hint: string }[] }>(
  send: (confirmOpenPeriod: boolean) => Promise<R>,
  ask: (question: string) => Promise<boolean>,
): Promise<R | null> {
  const first = await send(false);
  const question = first.written ? null : openPeriodQuestion(first.issues);
  if (question === null) return first;
  if (!(await ask(question))) return null;
  return send(true);
}

/** What a written official export says of the validator: it passed, it found errors (saved anyway), or it was not there. */
export function dukVerdict(r: { dukAvailable: boolean; dukPassed: boolean }): "valid" | "errors" | "absent" {
  if (!r.dukAvailable) return "absent";
  return r.dukPassed ? "valid" : "errors";
}

/** Whether a period ending on `lastDay` has not ended by `today` (both "YYYY-MM-DD"). */
export function periodNotOver(lastDay: string, today: string): boolean {
  return lastDay >= today;
}

/** The D300 dialog's fields as its buttons want them: both names, a CAEN of four digits (blanks around it left
 * aside) and a pro-rata from 0 to 100. */
export function d300DialogChecks(s: { numeDeclar: string; prenumeDeclar: string; caen: string; proRata: number }) {
  const caenOk = /^\d{4}$/.test(s.caen.trim());
  const proRataOk = Number.isFinite(s.proRata) && s.proRata >= 0 && s.proRata <= 100;
  const namesOk = s.numeDeclar.trim() !== "" && s.prenumeDeclar.trim() !== "";
  return { caenOk, caenWrong: s.caen.trim() !== "" && !caenOk, proRataOk, namesOk, valid: namesOk && caenOk && proRataOk };
}

/** The name a filing's register shows for its form: the audit file is the D406, the statements the Bilanț. */
export function filingKindName(kind: string): string {
  if (kind === "SAFT") return "D406";
  if (kind === "BILANT") return "Bilanț";
  return kind;
}

/** A filing's period as the page writes its days: a month "12.2026", a year "2026". */
export function filingPeriodText(period: string): string {
  const m = /^(\d{4})-(\d{2})$/.exec(period);
  return m ? `${m[2]}.${m[1]}` : period;
}

/** The name a filing's file is proposed under when it is saved again: "D300_2026-12.xml", "Bilant_2025.xml". */
export function filingFileName(kind: string, period: string): string {
  return `${filingKindName(kind).replace("Bilanț", "Bilant")}_${period}.xml`;
}

/** What a return's card says of one month: filed (with the status its filing has), not filed by this company
 * (and why), not computed (and why), or to file. */
export type ReturnState =
  | { state: "filed"; status: string }
  | { state: "notFiled"; reason: "notVatPayer" | "noEuOperations" }
  | { state: "notComputed"; reason: string }
  | { state: "toFile" };

/** The forms a company outside the VAT register does not file. */
const VAT_PAYER_FORMS = new Set(["D300", "D394"]);

/** The state of a form (its kind in the filings' register: "D300", "D394", "D390", "SAFT") for a month: the latest
 * filing of that month (the register lists the newest first), else not filed by a company outside the VAT register
 * for the forms only a VAT payer files, else not computed when its computation failed, else not filed when the
 * month holds nothing the form declares (a D390 is filed only for a month with intra-Community operations, art. 325
 * Cod fiscal: `operations` 0), else to file — whether it has been computed yet or not, as every card says. */
export function returnState(o: {
  form: string;
  year: number;
  month: number;
  filings: readonly { kind: string; period: string; anafStatus: string }[];
  vatPayer?: boolean;
  failure?: string | null;
  operations?: number;
}): ReturnState {
  const period = `${o.year}-${String(o.month).padStart(2, "0")}`;
  const filed = o.filings.find((f) => f.kind === o.form && f.period === period);
  if (filed) return { state: "filed", status: filed.anafStatus };
  if (o.vatPayer === false && VAT_PAYER_FORMS.has(o.form)) return { state: "notFiled", reason: "notVatPayer" };
  if (o.failure) return { state: "notComputed", reason: o.failure };
  if (o.form === "D390" && o.operations === 0) return { state: "notFiled", reason: "noEuOperations" };
  return { state: "toFile" };
}
