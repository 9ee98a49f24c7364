// The D406 tab's pure rules: the cadence's arguments, its period bounds (the pre-filing
// checks use the bounds the backend uses) and the proposed file names.

import type { SaftOfficialParams } from "../../../lib/api/declarations";
import { runScope, type RunScope } from "../../../lib/glProgress";

export type SaftCadence = "monthly" | "quarterly" | "annual";

export const quarterOf = (month: number): number => Math.ceil(month / 3);

const pad2 = (n: number) => String(n).padStart(2, "0");

function lastDay(year: number, month: number): number {
  if (month === 2) return (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0 ? 29 : 28;
  return [4, 6, 9, 11].includes(month) ? 30 : 31;
}

/** `month` only for a monthly file, `quarter` only for a quarterly one. */
export function saftParams(companyId: string, year: number, month: number, cadence: SaftCadence, destPath = ""): SaftOfficialParams {
  return {
    companyId,
    year,
    month: cadence === "monthly" ? month : null,
    quarter: cadence === "quarterly" ? quarterOf(month) : null,
    destPath,
  };
}

/** First and last day of the file's period, "YYYY-MM-DD". */
export function saftBounds(year: number, month: number, cadence: SaftCadence): { from: string; to: string } {
  if (cadence === "annual") return { from: `${year}-01-01`, to: `${year}-12-31` };
  const first = cadence === "quarterly" ? 3 * quarterOf(month) - 2 : month;
  const last = cadence === "quarterly" ? first + 2 : month;
  return { from: `${year}-${pad2(first)}-01`, to: `${year}-${pad2(last)}-${pad2(lastDay(year, last))}` };
}

/**
 * The months a view or an official export posts to the ledger before its file, as the
 * progress events count them (all the period's months, the locked ones done from the start);
 * null for the year's file, which posts none.
 */
export function postingScope(companyId: string, year: number, month: number, cadence: SaftCadence): RunScope | null {
  if (cadence === "annual") return null;
  const { from, to } = saftBounds(year, month, cadence);
  return runScope(companyId, from, to);
}

/** "03", "T2" or "anual". */
export function saftTag(month: number, cadence: SaftCadence): string {
  if (cadence === "annual") return "anual";
  if (cadence === "quarterly") return `T${quarterOf(month)}`;
  return pad2(month);
}

export const viewFileName = (year: number, month: number, cadence: SaftCadence) => `d406-${year}-${saftTag(month, cadence)}.xml`;
export const officialFileName = (year: number, month: number, cadence: SaftCadence) => `d406-oficial-${year}-${saftTag(month, cadence)}.xml`;
export const extractFileName = (year: number, month: number) => `saft-d406-${year}-${pad2(month)}.xml`;
