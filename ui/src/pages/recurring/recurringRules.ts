// What the recurring-templates screen decides without the backend: the lines' text
// as stored (both ways), the proposed next date, the filters and the arguments.

import { newRowId, type EditorLine } from "../../lib/lines/lineRules";
import { searchKey } from "../../lib/searchText";
import { romaniaDay } from "../../lib/format";
import { RecurringInvoice } from "../../lib/api/recurringTypes";

export type Frequency = "monthly" | "quarterly" | "annual";
export const FREQUENCIES: readonly Frequency[] = ["monthly", "quarterly", "annual"];

/** Compact JSON without the screen's own row keys. */
export function linesToJson(lines: readonly EditorLine[]): string {
  return JSON.stringify(
    lines.map((l) => {
      const out: Record<string, unknown> = {
        name: l.name,
        quantity: l.quantity,
        unit: l.unit,
        unitPrice: l.unitPrice,
        vatRate: l.vatRate,
        vatCategory: l.vatCategory,
      };
      if (l.cpvCode) out.cpvCode = l.cpvCode;
      if (l.art331Code) out.art331Code = l.art331Code;
      if (l.revenueKind) out.revenueKind = l.revenueKind;
      return out;
    }),
  );
}

const num = (v: unknown, fallback: number) => {
  const n = typeof v === "number" ? v : typeof v === "string" ? Number(v) : NaN;
  return Number.isFinite(n) ? n : fallback;
};
const str = (v: unknown) => (typeof v === "string" ? v : null);

/**
 * The stored lines for the editor. Each line keeps its stored category and rate, as the
 * invoice form does: a reverse-charge or exempt line at 0 % is not re-derived on opening.
 */
export function linesFromJson(text: string): EditorLine[] {
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return [];
  }
  if (!Array.isArray(parsed)) return [];
  return parsed.map((raw) => {
    const o = (raw !== null && typeof raw === "object" ? raw : {}) as Record<string, unknown>;
    return {
      rowId: newRowId(),
      name: str(o.name) ?? str(o.description) ?? "",
      description: str(o.description),
      quantity: num(o.quantity, 1),
      unit: str(o.unit) ?? "buc",
      unitPrice: num(o.unitPrice, 0),
      vatRate: num(o.vatRate, 21),
      vatCategory: str(o.vatCategory) ?? "S",
      cpvCode: str(o.cpvCode),
      art331Code: str(o.art331Code),
      revenueKind: str(o.revenueKind),
    };
  });
}

const pad = (n: number) => String(n).padStart(2, "0");

/** The day (clamped to 1..28) in this month, or one step on when that day has come (in Romania). */
export function proposedNextDate(now: Date, frequency: string, dayOfMonth: number): string {
  const d = Math.min(28, Math.max(1, Math.trunc(dayOfMonth) || 1));
  const today = romaniaDay(now);
  let year = today.year;
  let month = today.month - 1;
  if (d <= today.day) {
    month += frequency === "annual" ? 12 : frequency === "quarterly" ? 3 : 1;
    year += Math.floor(month / 12);
    month %= 12;
  }
  return `${year}-${pad(month + 1)}-${pad(d)}`;
}

export type Tab = "all" | "active" | "inactive";

export function filterTemplates(list: readonly RecurringInvoice[], tab: Tab, search: string, clientName: (id: string) => string): RecurringInvoice[] {
  const q = searchKey(search.trim());
  return list.filter(
    (r) =>
      (tab === "all" || (tab === "active") === r.active) &&
      (q === "" || [r.templateName, clientName(r.clientId), r.series].some((s) => searchKey(s).includes(q))),
  );
}

/** The arguments of update_recurring_invoice for a row with some fields replaced. */
export function updateArgs(r: RecurringInvoice, change: Partial<RecurringInvoice> = {}): Record<string, unknown> {
  const v = { ...r, ...change };
  return {
    id: v.id,
    companyId: v.companyId,
    templateName: v.templateName,
    frequency: v.frequency,
    nextIssueDate: v.nextIssueDate,
    dayOfMonth: v.dayOfMonth,
    autoSubmitAnaf: v.autoSubmitAnaf,
    active: v.active,
    series: v.series,
    linesJson: v.linesJson,
    notes: v.notes,
  };
}
