// The one table of the lists. Columns say how a cell shows, how the column sorts and what
// its total is; the table does the rest:
//
//   const columns: Column<Asset>[] = [
//     { key: "name", header: t("assets.col.name"), cell: (a) => a.name, sortValue: (a) => a.name },
//     { key: "value", header: t("assets.col.value"), align: "right", cell: (a) => formatMoney(a.value),
//       sortValue: (a) => parseDec(a.value), total: (rows) => formatMoney(sumAmounts(rows, (a) => a.value)) },
//   ];
//   <DataTable rows={data ?? []} columns={columns} rowKey={(a) => a.id} query={list}
//              loading={t("…loading")} errorLabel={t("…loadError")} empty={t("…empty")}
//              totalsLabel={t("…total")} onRowOpen={(a) => open(a.id)} testId="assets-table" />
//
// - `query` (with `loading`, `errorLabel`) shows the list's loading line and its load failure
//   with a retry through `ListBody`; an empty `rows` shows `empty` (a text, or an
//   `EmptyState` block) instead of the table, when given.
// - A column with `sortValue` sorts on a click on its header (rising, falling, the rows' own
//   order); `initialSort` sorts from the start.
// - A column with `total` gets a totals row under the rows, of the rows shown; `totalsLabel`
//   stands in the first column when that has no total of its own.
// - With `onRowOpen` the rows take the focus: the arrow keys, Home, End, Page Up/Down move
//   between them, Enter (or a click) opens one.
// - `rowDetail` gives a row a line of its own under it, across every column (an opened
//   row's choices or its linked records); the arrow keys step over it.
// - `foot` adds rows of their own to the table's foot (a footer spanning columns); `noHead`
//   hides the head row of a short list whose cells say what they are.
// - `groups` (instead of `rows`) shows the rows in groups, each under a heading line and over
//   an optional subtotal line (`GroupLine`: a label from the first column on, and cells under
//   the columns named). A sort orders the rows within each group, the groups keep their order;
//   the keys move between the rows of every group, over the group lines; the totals row adds
//   the rows of all of them.
// - `cellClass` / `headClass` replace the base classes of the body's and the head's cells (a
//   denser statement, headers that wrap in a fixed layout).

import { Fragment, useMemo, useRef, useState, type KeyboardEvent, type ReactNode } from "react";
import { ListBody, type ListQuery } from "../ListParts";
import { nextSort, rowAfterKey, type SortState, type SortValue } from "./tableRules";
import { ALIGN, classes } from "./tableCells";
import { GroupRow, sortGroups, type RowGroup } from "./tableGroups";

export type { GroupLine, RowGroup } from "./tableGroups";
export { EmptyState } from "./EmptyState";

export type Column<R> = {
  key: string;
  header: ReactNode;
  cell: (row: R, index: number) => ReactNode;
  sortValue?: (row: R) => SortValue;
  /** The totals row's cell of this column, from the rows shown. */
  total?: (rows: readonly R[]) => ReactNode;
  align?: "left" | "right" | "center";
  /** Classes of this column's cells (beside the table's own). */
  className?: string;
  headClassName?: string;
  /** The header's accessible name when it shows only an icon or nothing. */
  headLabel?: string;
  /** A test id on each of this column's cells, or one of the row's. */
  cellTestId?: string | ((row: R) => string | undefined);
};

export type DataTableProps<R> = {
  /** The rows as one list, or `groups` instead (when given, `rows` is not read). */
  rows?: readonly R[];
  groups?: readonly RowGroup<R>[];
  columns: readonly Column<R>[];
  /** A row's key; `index` is its place among `rows` (or the groups' rows one after the other) as given, not as sorted. */
  rowKey: (row: R, index: number) => string;
  query?: ListQuery;
  loading?: string;
  errorLabel?: string;
  /** What an empty list shows: a text (ListBody's empty line) or a block of its own (`EmptyState`). */
  empty?: ReactNode;
  emptyTestId?: string;
  /** The padding around an empty list's text, 24 px when not given. */
  emptyPadding?: number;
  look?: "plain" | "dim";
  initialSort?: SortState;
  totalsLabel?: ReactNode;
  onRowOpen?: (row: R) => void;
  /** Whether a row is the one chosen (its `aria-selected`); rows without it carry no such attribute. */
  rowSelected?: (row: R) => boolean;
  /** Classes of a row (a selected or cancelled one). */
  rowClassName?: (row: R) => string | undefined;
  rowTestId?: (row: R) => string | undefined;
  /** A line under a row across every column (its opened part); none when null. */
  rowDetail?: (row: R) => ReactNode | null;
  /** The test id and the classes of those lines' cell. */
  rowDetailTestId?: string;
  rowDetailClassName?: string;
  /** A row's data attributes: `{ state: "x" }` gives `data-state="x"`. */
  rowData?: (row: R) => Record<string, string | undefined>;
  /** Classes of the table element; the lists' plain table when not given. */
  className?: string;
  testId?: string;
  /** A line under the rows inside the table's box (a pager, a note). */
  after?: ReactNode;
  /** Rows of the table's foot of their own (spanning columns), under the totals row. */
  foot?: ReactNode;
  /** A table without a head row: a short list whose cells say what they are. */
  noHead?: boolean;
  /** The base classes of every body cell (rows, group lines, totals), the lists' own when not given. */
  cellClass?: string;
  /** The base classes of the head's cells, the lists' own when not given. */
  headClass?: string;
};

const TABLE = "w-full border-collapse text-[13px]";
const BASE_TH = "px-2.5 py-2 border-b border-b-(--border) font-semibold text-[12px] text-(--text-dim) whitespace-nowrap";
const BASE_TD = "px-2.5 py-2 border-b border-b-(--border) align-middle";

export function DataTable<R>(props: DataTableProps<R>) {
  const [sort, setSort] = useState<SortState>(props.initialSort ?? null);
  const body = useRef<HTMLTableSectionElement>(null);
  const given = useMemo(() => props.groups ?? [{ key: "", rows: props.rows ?? [] }], [props.groups, props.rows]);
  const groups = useMemo(() => {
    const column = sort ? props.columns.find((c) => c.key === sort.key) : undefined;
    return sort && column?.sortValue ? sortGroups(given, column.sortValue, sort.dir) : given;
  }, [given, props.columns, sort]);
  // The rows in the order they show, the keys' list: row `i` of the body is `sorted[i]`.
  const sorted = useMemo(() => groups.flatMap((g) => g.rows), [groups]);
  const place = useMemo(() => new Map(given.flatMap((g) => g.rows).map((row, index) => [row, index])), [given]);
  const TD = props.cellClass ?? BASE_TD;
  const TH = props.headClass ?? BASE_TH;
  const hasTotals = props.columns.some((c) => c.total);
  const start = useMemo(() => groups.map((_, g) => groups.slice(0, g).reduce((n, x) => n + x.rows.length, 0)), [groups]);
  const open = props.onRowOpen;

  const onKey = (event: KeyboardEvent<HTMLTableSectionElement>) => {
    if (!open || event.altKey || event.ctrlKey || event.metaKey) return;
    // Keys typed in a row's detail line (its buttons, its fields) are that line's own.
    if (event.target instanceof Element && event.target.closest("tr[data-table-detail]")) return;
    const rows = Array.from(body.current?.querySelectorAll<HTMLTableRowElement>(":scope > tr[data-table-row]") ?? []);
    const at = rows.findIndex((row) => row === document.activeElement);
    if (event.key === "Enter" && at >= 0) {
      event.preventDefault();
      open(sorted[at]);
      return;
    }
    const next = rowAfterKey(event.key, at, rows.length);
    if (next === null) return;
    event.preventDefault();
    rows[next]?.focus();
  };

  const table = (
    <div className="overflow-x-auto">
      <table className={props.className ?? TABLE} data-testid={props.testId}>
        {!props.noHead && (
          <thead>
            <tr>
              {props.columns.map((column) => {
                const align = ALIGN[column.align ?? "left"];
                const active = sort?.key === column.key ? sort.dir : null;
                return (
                  <th
                    key={column.key}
                    scope="col"
                    aria-label={column.headLabel}
                    aria-sort={column.sortValue ? (active === "asc" ? "ascending" : active === "desc" ? "descending" : "none") : undefined}
                    className={`${TH} ${align} ${column.headClassName ?? ""}`}
                  >
                    {column.sortValue ? (
                      <button
                        type="button"
                        className="p-0 border-none bg-transparent [font:inherit] text-inherit cursor-pointer inline-flex gap-1 items-center"
                        onClick={() => setSort((s) => nextSort(s, column.key))}
                      >
                        {column.header}
                        <span aria-hidden="true" className="text-[10px] w-2">
                          {active === "asc" ? "▲" : active === "desc" ? "▼" : ""}
                        </span>
                      </button>
                    ) : (
                      column.header
                    )}
                  </th>
                );
              })}
            </tr>
          </thead>
        )}
        <tbody ref={body} onKeyDown={onKey}>
          {groups.map((group, g) => (
            <Fragment key={group.key}>
              {group.heading && <GroupRow line={group.heading} columns={props.columns} cellClass={TD} />}
              {group.rows.map((row, at) => {
                const index = start[g] + at;
                const key = props.rowKey(row, place.get(row) ?? index);
                const detail = props.rowDetail?.(row) ?? null;
                return (
                  <Fragment key={key}>
                    <tr
                      data-table-row=""
                      data-testid={props.rowTestId?.(row)}
                      aria-selected={props.rowSelected?.(row)}
                      {...dataAttributes(props.rowData?.(row))}
                      tabIndex={open ? 0 : undefined}
                      onClick={open ? () => open(row) : undefined}
                      className={classes(open ? OPENABLE : undefined, props.rowClassName?.(row))}
                    >
                      {props.columns.map((column) => (
                        <td
                          key={column.key}
                          className={`${TD} ${ALIGN[column.align ?? "left"]} ${column.className ?? ""}`}
                          data-testid={typeof column.cellTestId === "function" ? column.cellTestId(row) : column.cellTestId}
                        >
                          {column.cell(row, index)}
                        </td>
                      ))}
                    </tr>
                    {detail !== null && (
                      <tr data-table-detail="" data-testid={props.rowDetailTestId}>
                        <td colSpan={props.columns.length} className={props.rowDetailClassName ?? TD}>
                          {detail}
                        </td>
                      </tr>
                    )}
                  </Fragment>
                );
              })}
              {group.subtotal && <GroupRow line={group.subtotal} columns={props.columns} cellClass={TD} />}
            </Fragment>
          ))}
        </tbody>
        {((hasTotals && sorted.length > 0) || props.foot) && (
          <tfoot>
            {hasTotals && sorted.length > 0 && (
              <tr data-testid={props.testId ? `${props.testId}-totals` : undefined} className="font-semibold">
                {props.columns.map((column, index) => (
                  <td key={column.key} className={`${TD} ${ALIGN[column.align ?? "left"]} ${column.className ?? ""}`}>
                    {column.total ? column.total(sorted) : index === 0 ? props.totalsLabel : null}
                  </td>
                ))}
              </tr>
            )}
            {props.foot}
          </tfoot>
        )}
      </table>
      {props.after}
    </div>
  );

  const blank = sorted.length === 0 && props.empty !== undefined;
  const emptyText = blank && typeof props.empty === "string" ? props.empty : null;
  const shown = blank && emptyText === null ? props.empty : table;
  return (
    <ListBody
      query={props.query ?? SETTLED}
      loading={props.loading ?? ""}
      errorLabel={props.errorLabel ?? ""}
      empty={emptyText}
      emptyTestId={props.emptyTestId}
      emptyPadding={props.emptyPadding}
      look={props.look}
    >
      {shown}
    </ListBody>
  );
}

const OPENABLE = "cursor-pointer hover:bg-(--hover) focus-visible:outline-2 focus-visible:outline-(--accent) focus-visible:-outline-offset-2";

function dataAttributes(values: Record<string, string | undefined> | undefined): Record<string, string> {
  const out: Record<string, string> = {};
  for (const [name, value] of Object.entries(values ?? {})) if (value !== undefined) out[`data-${name}`] = value;
  return out;
}

const SETTLED: ListQuery = { isPending: false, isError: false, error: null, refetch: () => {} };
