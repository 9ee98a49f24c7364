// Pieces that the list and detail pages share: icon buttons, the search box, the page
// head and tool bar, the page shown before a company is chosen, the loading/error/empty
// states of a list and the page buttons of a pager.

import type { ReactNode, Ref } from "react";
import { Icon } from "./Icon";
import { QueryErrorPanel } from "./QueryErrorPanel";

/** A button showing only an icon; its label is both the tooltip and the accessible name. */
export function IconButton(props: {
  label: string;
  onClick?: () => void;
  small?: boolean;
  disabled?: boolean;
  className?: string;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      className={[props.small ? "icon-btn small" : "icon-btn", props.className].filter(Boolean).join(" ")}
      title={props.label}
      aria-label={props.label}
      disabled={props.disabled}
      onClick={props.onClick}
    >
      {props.children}
    </button>
  );
}

/** The list's reload button. */
export function RefreshButton({ label, onClick }: { label: string; onClick: () => void }) {
  return (
    <IconButton label={label} onClick={onClick}>
      <Icon name="sync" />
    </IconButton>
  );
}

/** A text box with the lens inside it at the left; the placeholder is its accessible name. */
export function SearchInput({ value, onChange, label, width }: { value: string; onChange: (value: string) => void; label: string; width: number }) {
  return (
    <div className="relative" style={{ width }}>
      <input className="input pl-7.5" aria-label={label} placeholder={label} value={value} onChange={(e) => onChange(e.target.value)} />
      <span className="top-[9px] left-[9px] absolute text-(--text-dim)">
        <Icon name="lens" size={15} />
      </span>
    </div>
  );
}

export const dimLine = "m-0 text-(--text-dim) text-[13px]";

/**
 * A page that has nothing to show yet: its title (or a heading of its own) and one dim line
 * under it, or else the `children` given.
 */
export function MessagePage(props: { testId: string; title?: string; head?: ReactNode; text?: string; children?: ReactNode }) {
  return (
    <section className="page" data-testid={props.testId}>
      {props.head ?? <h2 className="page-title">{props.title}</h2>}
      {props.children ?? <p className={dimLine}>{props.text}</p>}
    </section>
  );
}

export type ListQuery = { isPending: boolean; isError: boolean; error: unknown; refetch: () => unknown };

/**
 * What a card holding a list shows: the loading line, the load failure with a retry, the
 * empty message (when `empty` is not null), else the list itself. `look` picks the text
 * style of the screen family; `emptyPadding` and `emptyTestId` go on the empty message.
 */
export function ListBody(props: {
  query: ListQuery;
  loading: string;
  errorLabel: string;
  empty: string | null;
  look?: "plain" | "dim";
  emptyPadding?: number;
  emptyTestId?: string;
  children: ReactNode;
}) {
  const { query } = props;
  const dim = props.look === "dim";
  const emptyPadding = props.emptyPadding ?? 24;
  if (query.isPending) {
    return dim ? (
      <p className="dim p-4 text-[13px]">
        {props.loading}
      </p>
    ) : (
      <p className="p-4 m-0 text-(--text-dim)">{props.loading}</p>
    );
  }
  if (query.isError) {
    return (
      <div className={dim ? "p-4" : "p-3"}>
        <QueryErrorPanel error={query.error} label={props.errorLabel} onRetry={() => void query.refetch()} />
      </div>
    );
  }
  if (props.empty !== null) {
    return dim ? (
      <p className="dim text-[13px] text-center" style={{ padding: emptyPadding }} data-testid={props.emptyTestId}>
        {props.empty}
      </p>
    ) : (
      <p className="m-0 text-(--text-dim) text-center" style={{ padding: emptyPadding }} data-testid={props.emptyTestId}>
        {props.empty}
      </p>
    );
  }
  return <>{props.children}</>;
}

/** The previous, numbered and next buttons of a pager. */
export function PageButtons(props: {
  current: number;
  pages: number;
  buttons: readonly number[];
  onPage: (page: number) => void;
  prevLabel: string;
  nextLabel: string;
  iconSize?: number;
  /** The classes of a page button beside "btn", as it is the current page or not. */
  buttonClass: (active: boolean) => string;
}) {
  const { current } = props;
  return (
    <>
      <IconButton small label={props.prevLabel} disabled={current <= 1} onClick={() => props.onPage(current - 1)}>
        <Icon name="chevL" size={props.iconSize} />
      </IconButton>
      {props.buttons.map((n) => (
        <button key={n} type="button" className={`btn ${props.buttonClass(n === current)}`} aria-current={n === current ? "page" : undefined} onClick={() => props.onPage(n)}>
          {n}
        </button>
      ))}
      <IconButton small label={props.nextLabel} disabled={current >= props.pages} onClick={() => props.onPage(current + 1)}>
        <Icon name="chevR" size={props.iconSize} />
      </IconButton>
    </>
  );
}

/** The pager's buttons in the small size the registers' footers use: the page `view` of a list and its labels. */
export function CompactPageButtons({ view, onPage, prevLabel, nextLabel }: { view: { page: number; pages: number; buttons: readonly number[] }; onPage: (page: number) => void; prevLabel: string; nextLabel: string }) {
  return (
    <PageButtons
      current={view.page}
      pages={view.pages}
      buttons={view.buttons}
      onPage={onPage}
      prevLabel={prevLabel}
      nextLabel={nextLabel}
      iconSize={14}
      buttonClass={(active) => `px-2 py-0 h-[26px] min-w-[26px] ${active ? "border-(--accent) font-bold" : "font-normal"}`}
    />
  );
}

/** The title of a list page with its subtitle under it, the page's buttons at the right. */
export function ListHead(props: { title: string; subtitle: ReactNode; wrap?: boolean; minWidth?: number; children?: ReactNode }) {
  return (
    <div className={`gap-3 flex items-start ${props.wrap ? "flex-wrap" : ""}`}>
      <div className="flex-1" style={{ minWidth: props.minWidth }}>
        <h2 className="page-title">{props.title}</h2>
        {props.subtitle}
      </div>
      {props.children}
    </div>
  );
}

/** The count line under a list's title, followed by the active company's name. */
export function ListSubtitle({ text, companyName, testId }: { text: string; companyName: string; testId?: string }) {
  return (
    <p className="mx-0 mt-1 mb-0 text-[13px] text-(--text-dim)" data-testid={testId}>
      {text}
      {companyName && ` · ${companyName}`}
    </p>
  );
}

/** The bar of tabs, search and buttons over a list; `roomy` is the partner screens' spacing. */
export function Toolbar({ roomy, children }: { roomy?: boolean; children: ReactNode }) {
  return roomy ? (
    <div className="px-4 py-3 gap-3 border-b border-b-(--border) flex items-center flex-wrap">{children}</div>
  ) : (
    <div className="p-3 gap-2 border-b border-b-(--border) flex items-center flex-wrap">{children}</div>
  );
}

/** A list's table in a box that scrolls sideways when the columns do not fit. */
export function ScrollTable({ className, testId, children, boxRef }: { className: string; testId?: string; children: ReactNode; boxRef?: Ref<HTMLDivElement> }) {
  return (
    <div className="overflow-x-auto" ref={boxRef}>
      <table className={className} data-testid={testId}>
        {children}
      </table>
    </div>
  );
}
