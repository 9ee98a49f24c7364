// The shared kit of the screens: the one dialog, the one table and their rules. Each file's
// head describes its use.

export { CancelButton, Modal, SubmitButton, useModalClose, type ModalProps } from "./Modal";
export { DataTable, EmptyState, type Column, type DataTableProps, type GroupLine, type RowGroup } from "./DataTable";
export { nextSort, rowAfterKey, sortRows, sumAmounts, type SortDir, type SortState, type SortValue } from "./tableRules";
export { Popover } from "./Popover";
export { ListScreen, RowMenu, useRowMenu, type OpenRowMenu } from "./ListScreen";
export { covers, MARGIN_STEP, SpacerRow, stepTowards, useRowWindow, windowRange, type RowRange, type RowWindow } from "./rowWindow";
export { WindowedTable, type WindowedTableProps } from "./WindowedTable";
