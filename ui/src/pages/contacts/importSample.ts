// How the import preview shows a staged row: the columns a user reads, in Romanian, without
// the staging table's own row id; resolutions, directions, dates and amounts as words and
// Romanian figures.

import { formatDate, formatMoney } from "../../lib/format";

export type SampleRow = Record<string, string | null>;

/** The columns shown, in the order a user reads them; "id" and any other id column stay out. */
const ORDER = ["series", "issue_date", "direction", "legal_name", "cui_canonical", "code", "name", "barcode", "account_code", "account_name", "total_amount", "resolution", "error"];

const isIdColumn = (key: string) => key === "id" || /_id$/.test(key) || /Id$/.test(key);

export function sampleColumns(rows: readonly SampleRow[]): string[] {
  const keys = new Set<string>();
  for (const r of rows) for (const k of Object.keys(r)) if (!isIdColumn(k)) keys.add(k);
  const known = ORDER.filter((k) => keys.has(k));
  const rest = [...keys].filter((k) => !ORDER.includes(k)).sort();
  return [...known, ...rest];
}

const UUID = /[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}/i;

/** The translation key of a column's heading. */
export const columnKey = (key: string) => `shared.import.preview.cols.${key}`;

/**
 * A cell as shown: a resolution or a direction as its translation key (prefixed "t:"), a
 * date and an amount in Romanian form, an internal id never; "—" for nothing.
 */
export function sampleCell(key: string, value: string | null | undefined): string {
  if (value === null || value === undefined || value.trim() === "") return "—";
  if (key === "resolution") return `t:shared.import.preview.resolution.${value.trim().toUpperCase()}`;
  if (key === "direction") return `t:shared.import.preview.direction.${value.trim().toUpperCase()}`;
  if (key === "issue_date") return formatDate(value.trim()) || value;
  if (key === "total_amount") {
    const n = Number(value.trim());
    return Number.isFinite(n) && /^-?\d+(\.\d+)?$/.test(value.trim()) ? formatMoney(value.trim()) : value;
  }
  return UUID.test(value) ? value.replace(new RegExp(UUID.source, "gi"), "").replace(/\s+/g, " ").trim() || "—" : value;
}
