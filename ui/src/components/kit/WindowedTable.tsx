// A table of a long list that draws only the rows in its frame's view (and a margin): spacer
// rows keep the place of the others (see rowWindow), so a card of thousands of entries costs
// the page the twenty it shows. The columns are the lists' own (DataTable's Column); the
// caller is told the window after each drawing, to read the next rows as the end comes near.
//
//   <WindowedTable rows={entries} columns={columns} rowKey={(e) => e.id} rowTestId="entry"
//                  className="w-full border-collapse" foot={<tr>…</tr>} />

import { memo, useEffect, useRef, type ReactElement, type ReactNode } from "react";
import { ScrollTable } from "../ListParts";
import type { Column } from "./DataTable";
import { SpacerRow, useRowWindow, type RowRange } from "./rowWindow";
import { ALIGN } from "./tableCells";

const TH = "px-2.5 py-2 border-b border-b-(--border) font-semibold text-[12px] text-(--text-dim) whitespace-nowrap";
const TD = "px-2.5 py-2 border-b border-b-(--border) align-middle";

export type WindowedTableProps<R> = {
  rows: readonly R[];
  columns: readonly Column<R>[];
  rowKey: (row: R, index: number) => string;
  /** The test id of every row drawn. */
  rowTestId?: string;
  /** Data attributes of a row (`data-<key>`), read from the row alone. */
  rowData?: (row: R) => Record<string, string>;
  /** Classes of the table element. */
  className: string;
  testId?: string;
  /** A row's height before any is measured, in px. */
  estimate?: number;
  /** Rows of the table's foot (totals), drawn whatever the window. */
  foot?: ReactNode;
  /** The rows [first, last) drawn, after each drawing that changed them. */
  onWindow?: (range: RowRange) => void;
};

export function WindowedTable<R>(props: WindowedTableProps<R>) {
  const { rows, columns, rowKey, rowTestId, rowData, onWindow } = props;
  const body = useRef<HTMLTableSectionElement>(null);
  const win = useRowWindow(rows.length, body, { estimate: props.estimate });
  useEffect(() => {
    onWindow?.({ first: win.first, last: win.last });
  }, [onWindow, win.first, win.last]);
  return (
    <ScrollTable className={props.className} testId={props.testId}>
      <thead>
        <tr>
          {columns.map((column) => (
            <th key={column.key} scope="col" aria-label={column.headLabel} className={`${TH} ${ALIGN[column.align ?? "left"]} ${column.headClassName ?? ""}`}>
              {column.header}
            </th>
          ))}
        </tr>
      </thead>
      <tbody ref={body}>
        <SpacerRow height={win.before} columns={columns.length} />
        {rows.slice(win.first, win.last).map((row, at) => (
          <Row key={rowKey(row, win.first + at)} row={row} at={win.first + at} columns={columns} testId={rowTestId} data={rowData} />
        ))}
        <SpacerRow height={win.after} columns={columns.length} />
      </tbody>
      {props.foot && <tfoot>{props.foot}</tfoot>}
    </ScrollTable>
  );
}

type RowProps<R> = {
  row: R;
  at: number;
  columns: readonly Column<R>[];
  testId?: string;
  data?: (row: R) => Record<string, string>;
};

// A row drawn is drawn again only when its row, its place or the columns change (`rowData`
// reads the row alone): the window's margin comes in steps, and each would draw every row again.
const Row = memo(
  function Row<R>({ row, at, columns, testId, data }: RowProps<R>) {
    const attributes = data ? Object.fromEntries(Object.entries(data(row)).map(([k, v]) => [`data-${k}`, v])) : {};
    return (
      <tr data-testid={testId} {...attributes}>
        {columns.map((column) => (
          <td
            key={column.key}
            className={`${TD} ${ALIGN[column.align ?? "left"]} ${column.className ?? ""}`}
            data-testid={typeof column.cellTestId === "function" ? column.cellTestId(row) : column.cellTestId}
          >
            {column.cell(row, at)}
          </td>
        ))}
      </tr>
    );
  },
  (a, b) => a.row === b.row && a.at === b.at && a.columns === b.columns && a.testId === b.testId,
) as <R>(props: RowProps<R>) => ReactElement;
