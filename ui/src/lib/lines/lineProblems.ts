// The checks made on a document's lines: the warnings above the table, the problems that stop a
// save and the line and field each one marks.

import { plainToNumber } from "../numberText";
import { charCount, LIMITS } from "../codeLists";
import { ALLOWED_RATES, EditorLine, intraEuB2b, type VatContext } from "./lineRules";

export type Warning = "abrogatedRate" | "expiredNine" | "notVatPayer" | "intraEuRomanianVat";

export function lineWarnings(lines: EditorLine[], issueDate: string, sellerVatPayer: boolean, ctx?: VatContext): Warning[] {
  const out: Warning[] = [];
  // Romanian VAT kept on a sale to a buyer registered for VAT in another member state.
  if (ctx && intraEuB2b(ctx) && lines.some((l) => l.vatCategory === "S" && l.vatRate > 0)) out.push("intraEuRomanianVat");
  if (lines.some((l) => l.vatRate === 19 || l.vatRate === 5)) out.push("abrogatedRate");
  if (issueDate > "2026-07-31" && lines.some((l) => l.vatRate === 9)) out.push("expiredNine");
  if (!sellerVatPayer && lines.some((l) => l.vatCategory === "S" || l.vatCategory === "Z" || l.vatRate > 0)) out.push("notVatPayer");
  return out;
}

export function allowedRate(rate: number): boolean {
  return (ALLOWED_RATES as readonly number[]).includes(rate);
}

export type Problem = { key: string; n?: number; rate?: number };

/** A name longer than the written e-invoice carries (in characters). */
export function itemNameTooLong(name: string): boolean {
  return charCount(name) > LIMITS.itemName;
}

/** The new page's line checks: every failure of every line, in order. */
export function newPageLineProblems(lines: EditorLine[]): Problem[] {
  const out: Problem[] = [];
  lines.forEach((line, index) => {
    const n = index + 1;
    if (line.name.trim() === "") out.push({ key: "nameRequired", n });
    else if (itemNameTooLong(line.name)) out.push({ key: "nameTooLong", n });
    if (!Number.isFinite(line.quantity)) out.push({ key: "quantityUnreadable", n });
    else if (!(line.quantity > 0)) out.push({ key: "quantityPositive", n });
    if (!Number.isFinite(line.unitPrice)) out.push({ key: "priceUnreadable", n });
    else if (line.unitPrice < 0) out.push({ key: "priceNegative", n });
    if (!allowedRate(line.vatRate)) out.push({ key: "rateInvalid", n, rate: line.vatRate });
  });
  return out;
}

/** The edit page's line checks: the first failure only. */
export function editPageLineProblem(lines: EditorLine[]): Problem | null {
  for (const [index, line] of lines.entries()) {
    const n = index + 1;
    if (line.name.trim() === "") return { key: "nameRequiredLong", n };
    if (itemNameTooLong(line.name)) return { key: "nameTooLong", n };
    if (!Number.isFinite(line.quantity)) return { key: "quantityUnreadable", n };
    if (!(line.quantity > 0)) return { key: "quantityPositiveLong", n };
    if (!Number.isFinite(line.unitPrice)) return { key: "priceUnreadable", n };
    if (line.unitPrice < 0) return { key: "priceNegativeLong", n };
    if (!allowedRate(line.vatRate)) return { key: "rateInvalid", n, rate: line.vatRate };
  }
  return null;
}

/** A foreign currency needs a positive exchange rate (plain decimal text; null is a refused field). */
export function exchangeRateProblem(currency: string, rateText: string | null): boolean {
  if (currency === "RON") return false;
  const rate = plainToNumber(rateText, Number.NaN);
  return !(Number.isFinite(rate) && rate > 0);
}

/** The box of a line that a refused save points at. */
export type LineField = "name" | "quantity" | "unitPrice" | "vatRate";
export type LineMark = { line: number; field: LineField | null };

export const PROBLEM_FIELDS: Record<string, LineField> = {
  nameRequired: "name",
  nameRequiredLong: "name",
  nameTooLong: "name",
  quantityPositive: "quantity",
  quantityPositiveLong: "quantity",
  quantityUnreadable: "quantity",
  priceNegative: "unitPrice",
  priceNegativeLong: "unitPrice",
  priceUnreadable: "unitPrice",
  rateInvalid: "vatRate",
};

/**
 * The first line whose quantity or price box holds a text it refuses (read as NaN), as the
 * problem to say and the box to mark: a figure that reads two ways or not at all is never
 * sent as 0. Null when every figure was read.
 */
export function unreadableLine(lines: readonly { quantity: number; unitPrice: number }[]): { problem: Problem; mark: LineMark } | null {
  for (const [index, line] of lines.entries()) {
    const n = index + 1;
    if (!Number.isFinite(line.quantity)) return { problem: { key: "quantityUnreadable", n }, mark: { line: n, field: "quantity" } };
    if (!Number.isFinite(line.unitPrice)) return { problem: { key: "priceUnreadable", n }, mark: { line: n, field: "unitPrice" } };
  }
  return null;
}

/** The lines and boxes the page's own checks refused, in order, the first one to be focused. */
export function problemMarks(problems: readonly Problem[]): LineMark[] {
  return problems.filter((p) => p.n !== undefined).map((p) => ({ line: p.n!, field: PROBLEM_FIELDS[p.key] ?? null }));
}

/**
 * The line a refusal of the backend names ("Linia 4: cantitatea trebuie > 0") and the box
 * its words point at; null when the text names no line.
 */
export function markFromMessage(text: string): LineMark | null {
  const match = /\blinia\s+(\d+)\b/i.exec(text);
  if (!match) return null;
  const line = Number(match[1]);
  if (!(line > 0)) return null;
  const rest = text.slice(match.index + match[0].length).toLowerCase();
  const field: LineField | null = /cantitat/.test(rest)
    ? "quantity"
    : /pre[țţt]/.test(rest)
      ? "unitPrice"
      : /cot[ăa]|tva/.test(rest)
        ? "vatRate"
        : /denumir|descrier/.test(rest)
          ? "name"
          : null;
  return { line, field };
}
