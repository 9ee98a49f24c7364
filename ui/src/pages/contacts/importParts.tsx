// The import wizard's small parts: its sources and kinds, the count colours, the sample tables
// and the error list's cut.

import { useTranslation } from "react-i18next";
import { DataTable, type Column } from "../../components/kit";
import { columnKey, sampleCell, sampleColumns } from "./importSample";
import type { ImportSample, ImportSource } from "../../lib/api/integrations";

export const SOURCES: { id: ImportSource; key: string; ext: string | null }[] = [
  { id: "SMARTBILL_XML", key: "smartbillXml", ext: "xml" },
  { id: "SMARTBILL_REST", key: "smartbillRest", ext: null },
  { id: "SAGA_XML", key: "sagaXml", ext: "xml" },
  { id: "SAGA_DBF", key: "sagaDbf", ext: "dbf" },
  { id: "WINMENTOR_TXT", key: "winmentorTxt", ext: "txt" },
];

export const DBF_TARGET_FIELDS = [
  "cui", "name", "address", "city", "county", "country", "email", "phone", "code", "barcode", "unit", "vatRate", "price",
  "(skip)",
] as const;

export const KINDS = ["contacts", "products", "accounts", "invoices"] as const;

export const SAMPLE_KEYS = { contacts: "sampleContacts", products: "sampleProducts", accounts: "sampleAccounts", invoices: "sampleInvoices" } as const;

/** The error lines a report shows: the first ten, and how many more there are. */
export function shownErrors(errors: string[]): { lines: string[]; more: number } {
  return { lines: errors.slice(0, 10), more: Math.max(0, errors.length - 10) };
}

export const COUNT_COLOURS: Record<string, string> = {
  new: "#1d4ed8",
  matched: "#059669",
  review: "#d97706",
  error: "#dc2626",
  dup_in_batch: "#dc2626",
  created: "#1d4ed8",
  errors: "#dc2626",
};

export function countStyle(key: string, value: number) {
  return { color: value > 0 ? (COUNT_COLOURS[key] ?? "var(--muted)") : "var(--muted)" };
}

export function SampleTable(props: { title: string; rows: ImportSample[] }) {
  const { t } = useTranslation();
  if (props.rows.length === 0) return null;
  const columns = sampleColumns(props.rows);
  const shown = (key: string, value: string | null | undefined) => {
    const cell = sampleCell(key, value);
    return cell.startsWith("t:") ? t(cell.slice(2), { defaultValue: value ?? "—" }) : cell;
  };
  const table: Column<ImportSample>[] = columns.map((c) => ({
    key: c,
    header: t(columnKey(c), { defaultValue: c }),
    align: c === "total_amount" ? "right" : undefined,
    className: c === "total_amount" ? "mono" : undefined,
    cell: (row) => {
      const v = row[c];
      const res = c === "resolution" && v ? v.toLowerCase() : null;
      return res ? <span style={{ fontWeight: 600, color: COUNT_COLOURS[res] ?? "var(--muted)" }}>{shown(c, v)}</span> : shown(c, v);
    },
  }));
  return (
    <div className="flex flex-col gap-1" data-testid="import-sample">
      <h4 className="m-0 text-[13px] font-semibold">{props.title}</h4>
      <DataTable rows={props.rows} columns={table} rowKey={(_row, i) => String(i)} className="table text-[12px]" />
    </div>
  );
}
