// The shared table's groups: a group's heading and subtotal lines and the sort within a group.

import type { ReactNode } from "react";
import type { Column } from "./DataTable";
import { ALIGN, classes } from "./tableCells";
import { sortRows, type SortDir, type SortValue } from "./tableRules";

/**
 * A line of a group of its own (its heading, its subtotal): `label` from the first column up
 * to the first column of `cells`, then each of `cells` under its column, spanning the columns
 * after it up to the next one given. The first column's own key in `cells` is not used.
 */
export type GroupLine = {
  label: ReactNode;
  cells?: Readonly<Record<string, ReactNode>>;
  /** Classes of the line's row, and of each of its cells (beside the table's base cell classes). */
  className?: string;
  cellClassName?: string;
  testId?: string;
};

export type RowGroup<R> = {
  key: string;
  heading?: GroupLine;
  rows: readonly R[];
  subtotal?: GroupLine;
};

/** Each group's rows in the column's order; the groups stay where they were. */
export function sortGroups<R>(groups: readonly RowGroup<R>[], value: (row: R) => SortValue, dir: SortDir): RowGroup<R>[] {
  return groups.map((group) => ({ ...group, rows: sortRows(group.rows, value, dir) }));
}

/** A group's heading or subtotal line: the label, then the cells under their columns. */
export function GroupRow<R>({ line, columns, cellClass }: { line: GroupLine; columns: readonly Column<R>[]; cellClass: string }) {
  const starts = columns.map((column, index) => index === 0 || (line.cells !== undefined && column.key in line.cells));
  const cells: ReactNode[] = [];
  columns.forEach((column, index) => {
    if (!starts[index]) return;
    let span = 1;
    while (index + span < columns.length && !starts[index + span]) span++;
    const own = index === 0 ? undefined : classes(ALIGN[column.align ?? "left"], column.className);
    cells.push(
      <td key={column.key} colSpan={span > 1 ? span : undefined} className={classes(cellClass, own, line.cellClassName)}>
        {index === 0 ? line.label : line.cells?.[column.key]}
      </td>,
    );
  });
  return (
    <tr data-table-group="" data-testid={line.testId} className={line.className}>
      {cells}
    </tr>
  );
}
