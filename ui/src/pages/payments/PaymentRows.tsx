// The table of the payments screen: its columns as the screen gives them, and only the rows
// in the scrolling frame's view (and a margin) drawn; spacer rows keep the place of the
// others, so a thousand rows cost the page no more than a screenful. A row drawn is drawn
// again only when its row, its place or the columns change (`rowKey` and `rowData` read the
// row alone): the window's margin comes in steps, and each would draw every row again.

import { memo, useRef, type ReactElement } from "react";
import { ScrollTable } from "../../components/ListParts";
import { SpacerRow, useRowWindow, type Column } from "../../components/kit";
import { ALIGN } from "../../components/kit/tableCells";

// The cells as the lists' shared table draws them.
const TH = "px-2.5 py-2 border-b border-b-(--border) font-semibold text-[12px] text-(--text-dim) whitespace-nowrap";
const TD = "px-2.5 py-2 border-b border-b-(--border) align-middle";

export function PaymentRows<R>(props: {
  rows: readonly R[];
  columns: readonly Column<R>[];
  rowKey: (row: R) => string;
  rowData: (row: R) => Record<string, string>;
  className: string;
  testId: string;
  rowTestId: string;
}) {
  const body = useRef<HTMLTableSectionElement>(null);
  const win = useRowWindow(props.rows.length, body);
  const columns = props.columns;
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
        {props.rows.slice(win.first, win.last).map((row, at) => (
          <Row key={props.rowKey(row)} row={row} at={win.first + at} columns={columns} testId={props.rowTestId} data={props.rowData} />
        ))}
        <SpacerRow height={win.after} columns={columns.length} />
      </tbody>
    </ScrollTable>
  );
}

type RowProps<R> = { row: R; at: number; columns: readonly Column<R>[]; testId: string; data: (row: R) => Record<string, string> };

const Row = memo(
  function Row<R>({ row, at, columns, testId, data }: RowProps<R>) {
    return (
      <tr data-testid={testId} {...Object.fromEntries(Object.entries(data(row)).map(([k, v]) => [`data-${k}`, v]))}>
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
