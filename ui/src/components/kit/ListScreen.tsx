// The screen of a list of documents: the title with its count line and the "new" button, the
// bar of tabs and search over the shared table, and the menu of a row (the "…" button at the
// row's end opens it under the button; a click outside or a scroll closes it).
//
//   const menu = useRowMenu();
//   <ListScreen testId="avize-page" title=… subtitle=… newLabel=… onNew=…
//               tabs={{ label, value: tab, onChange: setTab, options }} search={{ value, onChange, label }}
//               table={{ rows, columns: [...columns, menu.column(t("…menu"))], rowKey, query, … }}>
//     {menu.open && <RowMenu label=… testId=… at={menu.open} onClose={menu.close}>…MenuItems…</RowMenu>}
//     …the screen's dialogs…
//   </ListScreen>

import { useEffect, useState, type ReactNode } from "react";
import { Icon } from "../Icon";
import { ListHead, SearchInput, Toolbar } from "../ListParts";
import { Tabs } from "../parts";
import { DataTable, type Column, type DataTableProps } from "./DataTable";

export function ListScreen<R, T extends string>(props: {
  testId: string;
  title: string;
  subtitle: ReactNode;
  newLabel: string;
  onNew: () => void;
  className?: string;
  tabs: { label: string; value: T; onChange: (value: T) => void; options: readonly { value: T; label: ReactNode }[] };
  search: { value: string; onChange: (value: string) => void; label: string };
  table: DataTableProps<R>;
  children?: ReactNode;
}) {
  return (
    <div className={`page ${props.className ?? ""}`} data-testid={props.testId}>
      <ListHead title={props.title} subtitle={props.subtitle}>
        <button type="button" className="btn primary" onClick={props.onNew}>
          <Icon name="plus" size={14} /> {props.newLabel}
        </button>
      </ListHead>
      <div className="card p-0">
        <Toolbar>
          <Tabs<T> label={props.tabs.label} value={props.tabs.value} onChange={props.tabs.onChange} options={props.tabs.options} />
          <SearchInput value={props.search.value} onChange={props.search.onChange} label={props.search.label} width={240} />
        </Toolbar>
        <DataTable {...props.table} />
      </div>
      {props.children}
    </div>
  );
}

export type OpenRowMenu = { id: string; right: number; top: number };

/** The open row menu of a list, and the column of "…" buttons that opens it. */
export function useRowMenu() {
  const [open, setOpen] = useState<OpenRowMenu | null>(null);
  useEffect(() => {
    if (!open) return;
    const onScroll = () => setOpen(null);
    window.addEventListener("scroll", onScroll, true);
    return () => window.removeEventListener("scroll", onScroll, true);
  }, [open]);
  const close = () => setOpen(null);
  function column<R extends { id: string }>(label: string): Column<R> {
    return {
      key: "menu",
      header: null,
      headClassName: "w-[40px]",
      className: "px-1 py-1",
      cell: (row) => (
        <button
          type="button"
          className="icon-btn small"
          aria-label={label}
          title={label}
          onClick={(e) => {
            e.stopPropagation();
            const r = e.currentTarget.getBoundingClientRect();
            setOpen({ id: row.id, right: window.innerWidth - r.right, top: r.bottom + 4 });
          }}
        >
          <Icon name="dots" size={15} />
        </button>
      ),
    };
  }
  return { open, close, column };
}

/** The menu of a row, under its "…" button. */
export function RowMenu(props: { label: string; testId: string; at: OpenRowMenu; onClose: () => void; children: ReactNode }) {
  return (
    <>
      <div className="inset-0 fixed z-40" onMouseDown={props.onClose} />
      <div
        role="menu"
        aria-label={props.label}
        data-testid={props.testId}
        className="card p-1.5 gap-0.5 fixed z-41 w-[220px] flex flex-col [box-shadow:var(--shadow-pop)]"
        style={{ right: props.at.right, top: props.at.top }}
      >
        {props.children}
      </div>
    </>
  );
}
