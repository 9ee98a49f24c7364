// Pieces that the list and detail pages share: icon buttons, the search box, the page
// head and tool bar, the page shown before a company is chosen, the loading/error/empty
// states of a list and the page buttons of a pager.

import type { CSSProperties, ReactNode } from "react";
import { Icon } from "./Icon";
import { QueryErrorPanel } from "./QueryErrorPanel";

/** A button showing only an icon; its label is both the tooltip and the accessible name. */
export function IconButton(props: {
  label: string;
  onClick?: () => void;
  small?: boolean;
  disabled?: boolean;
  style?: CSSProperties;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      className={props.small ? "icon-btn small" : "icon-btn"}
      title={props.label}
      aria-label={props.label}
      disabled={props.disabled}
      style={props.style}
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
    <div style={{ position: "relative", width }}>
      <input className="input" aria-label={label} placeholder={label} value={value} onChange={(e) => onChange(e.target.value)} style={{ paddingLeft: 30 }} />
      <span style={{ position: "absolute", left: 9, top: 9, color: "var(--text-dim)" }}>
        <Icon name="lens" size={15} />
      </span>
    </div>
  );
}

export const dimLine: CSSProperties = { margin: 0, color: "var(--text-dim)", fontSize: 13 };

/**
 * A page that has nothing to show yet: its title (or a heading of its own) and one dim line
 * under it, or else the `children` given.
 */
export function MessagePage(props: { testId: string; title?: string; head?: ReactNode; text?: string; children?: ReactNode }) {
  return (
    <section className="page" data-testid={props.testId}>
      {props.head ?? <h2 className="page-title">{props.title}</h2>}
      {props.children ?? <p style={dimLine}>{props.text}</p>}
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
      <p className="dim" style={{ padding: 16, fontSize: 13 }}>
        {props.loading}
      </p>
    ) : (
      <p style={{ padding: 16, margin: 0, color: "var(--text-dim)" }}>{props.loading}</p>
    );
  }
  if (query.isError) {
    return (
      <div style={{ padding: dim ? 16 : 12 }}>
        <QueryErrorPanel error={query.error} label={props.errorLabel} onRetry={() => void query.refetch()} />
      </div>
    );
  }
  if (props.empty !== null) {
    return dim ? (
      <p className="dim" style={{ padding: emptyPadding, fontSize: 13, textAlign: "center" }} data-testid={props.emptyTestId}>
        {props.empty}
      </p>
    ) : (
      <p style={{ padding: emptyPadding, margin: 0, color: "var(--text-dim)", textAlign: "center" }} data-testid={props.emptyTestId}>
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
  buttonStyle: (active: boolean) => CSSProperties;
}) {
  const { current } = props;
  return (
    <>
      <IconButton small label={props.prevLabel} disabled={current <= 1} onClick={() => props.onPage(current - 1)}>
        <Icon name="chevL" size={props.iconSize} />
      </IconButton>
      {props.buttons.map((n) => (
        <button key={n} type="button" className="btn" aria-current={n === current ? "page" : undefined} style={props.buttonStyle(n === current)} onClick={() => props.onPage(n)}>
          {n}
        </button>
      ))}
      <IconButton small label={props.nextLabel} disabled={current >= props.pages} onClick={() => props.onPage(current + 1)}>
        <Icon name="chevR" size={props.iconSize} />
      </IconButton>
    </>
  );
}

/** The title of a list page with its subtitle under it, the page's buttons at the right. */
export function ListHead(props: { title: string; subtitle: ReactNode; wrap?: boolean; minWidth?: number; children?: ReactNode }) {
  return (
    <div style={{ display: "flex", alignItems: "flex-start", gap: 12, flexWrap: props.wrap ? "wrap" : undefined }}>
      <div style={{ flex: 1, minWidth: props.minWidth }}>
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
    <p style={{ margin: "4px 0 0", fontSize: 13, color: "var(--text-dim)" }} data-testid={testId}>
      {text}
      {companyName && ` · ${companyName}`}
    </p>
  );
}

/** The bar of tabs, search and buttons over a list; `roomy` is the partner screens' spacing. */
export function Toolbar({ roomy, children }: { roomy?: boolean; children: ReactNode }) {
  return roomy ? (
    <div style={{ display: "flex", alignItems: "center", gap: 12, padding: "12px 16px", borderBottom: "1px solid var(--border)", flexWrap: "wrap" }}>{children}</div>
  ) : (
    <div style={{ display: "flex", gap: 8, alignItems: "center", padding: 12, flexWrap: "wrap", borderBottom: "1px solid var(--border)" }}>{children}</div>
  );
}

/** A list's table in a box that scrolls sideways when the columns do not fit. */
export function ScrollTable({ style, testId, children }: { style: CSSProperties; testId?: string; children: ReactNode }) {
  return (
    <div style={{ overflowX: "auto" }}>
      <table style={style} data-testid={testId}>
        {children}
      </table>
    </div>
  );
}
