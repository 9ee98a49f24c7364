// Small pieces shared by the company screens: the crumb, the not-found view, the chips
// and the labelled form field.

import { Link } from "@tanstack/react-router";
import { Trash2 } from "lucide-react";
import type { CSSProperties, ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { IconButton, ListBody, ScrollTable, type ListQuery } from "../../components/ListParts";
import { tableStyle, thStyle } from "../parts";

export function Crumb({ items }: { items: { label: ReactNode; to?: string; params?: Record<string, string> }[] }) {
  return (
    <nav aria-label="breadcrumb" style={{ display: "flex", alignItems: "center", gap: 6, fontSize: 12.5, color: "var(--text-dim)" }}>
      {items.map((item, index) => (
        <span key={index} style={{ display: "inline-flex", alignItems: "center", gap: 6 }}>
          {index > 0 && <span aria-hidden="true">›</span>}
          {item.to ? (
            <Link to={item.to} params={item.params} style={{ color: "var(--text-muted)", textDecoration: "none" }}>
              {item.label}
            </Link>
          ) : (
            <span style={{ color: "var(--text)" }}>{item.label}</span>
          )}
        </span>
      ))}
    </nav>
  );
}

export function PageHead({ crumb, title, chips, sub, actions }: { crumb?: ReactNode; title: ReactNode; chips?: ReactNode; sub?: ReactNode; actions?: ReactNode }) {
  return (
    <div style={{ display: "flex", flexDirection: "column", gap: 6 }}>
      {crumb}
      <div style={{ display: "flex", alignItems: "flex-start", gap: 12, flexWrap: "wrap" }}>
        <div style={{ flex: 1, minWidth: 240 }}>
          <div style={{ display: "flex", alignItems: "center", gap: 8, flexWrap: "wrap" }}>
            <h2 className="page-title">{title}</h2>
            {chips}
          </div>
          {sub != null && (
            <p className="dim" style={{ fontSize: 13, marginTop: 4 }}>
              {sub}
            </p>
          )}
        </div>
        {actions && <div style={{ display: "flex", gap: 8, alignItems: "center" }}>{actions}</div>}
      </div>
    </div>
  );
}

/** The company of the address does not exist or could not be loaded. */
export function CompanyNotFound({ id }: { id: string }) {
  const { t } = useTranslation();
  return (
    <section className="page" data-testid="company-not-found">
      <h2 className="page-title">{t("companies.notFound.title")}</h2>
      <div role="alert" className="banner danger">
        <Icon name="triangle" />
        <span className="banner-body">
          {t("companies.notFound.pre")} <span className="mono">{id}</span> {t("companies.notFound.post")}{" "}
          <Link to="/companies" style={{ color: "inherit", fontWeight: 600 }}>
            {t("companies.notFound.backToList")}
          </Link>
        </span>
      </div>
    </section>
  );
}

export function LoadingPage({ title }: { title: string }) {
  const { t } = useTranslation();
  return (
    <section className="page">
      <h2 className="page-title">{title}</h2>
      <p className="dim" style={{ fontSize: 13, display: "flex", alignItems: "center", gap: 8 }}>
        <span className="spinner" aria-hidden="true" /> {t("companies.loadingCompany")}
      </p>
    </section>
  );
}

export type Tone = "ok" | "warn" | "danger" | "neutral" | "accent";

const TONES: Record<Tone, { fg: string; bg: string; bd: string }> = {
  ok: { fg: "var(--vr-success)", bg: "var(--vr-success-bg)", bd: "var(--vr-success-bd)" },
  warn: { fg: "var(--vr-warning)", bg: "var(--vr-warning-bg)", bd: "var(--vr-warning-bd)" },
  danger: { fg: "var(--vr-error)", bg: "var(--vr-error-bg)", bd: "var(--vr-error-bd)" },
  neutral: { fg: "var(--text-muted)", bg: "var(--fill)", bd: "var(--border)" },
  accent: { fg: "var(--text)", bg: "var(--accent-soft)", bd: "var(--accent-border)" },
};

export function Pill({ tone, icon, children, testId }: { tone: Tone; icon?: string; children: ReactNode; testId?: string }) {
  const c = TONES[tone];
  return (
    <span
      data-testid={testId}
      style={{
        display: "inline-flex",
        alignItems: "center",
        gap: 4,
        padding: "1px 8px",
        borderRadius: 999,
        fontSize: 11.5,
        fontWeight: 600,
        lineHeight: "18px",
        color: c.fg,
        background: c.bg,
        border: `1px solid ${c.bd}`,
        whiteSpace: "nowrap",
      }}
    >
      {icon && <Icon name={icon} size={12} />}
      {children}
    </span>
  );
}

export function RegimeChip({ regime }: { regime: string }) {
  const { t } = useTranslation();
  return <Pill tone="neutral">{regime === "profit" ? t("companies.regime.profit") : t("companies.regime.micro")}</Pill>;
}

export const labelStyle: CSSProperties = { fontSize: 12, fontWeight: 500, color: "var(--text-muted)" };

/** A labelled control with its check message (red) or else its hint (dim) under it. */
export function FormField(props: {
  label: string;
  required?: boolean;
  wide?: boolean;
  /** Columns taken in the grid, where `wide` (two) does not fit the layout. */
  span?: number;
  htmlFor?: string;
  messages?: ReactNode;
  hint?: ReactNode;
  children: ReactNode;
}) {
  return (
    <div style={{ display: "flex", flexDirection: "column", gap: 4, gridColumn: props.span ? `span ${props.span}` : props.wide ? "span 2" : undefined, minWidth: 0 }}>
      <label htmlFor={props.htmlFor} style={labelStyle}>
        {props.label}
        {props.required && <span style={{ color: "var(--vr-error)", marginLeft: 3 }}>*</span>}
      </label>
      {props.children}
      {props.messages}
      {!props.messages && props.hint != null && <span style={{ fontSize: 11.5, color: "var(--text-dim)" }}>{props.hint}</span>}
    </div>
  );
}

export function FieldMessage({ tone, children, testId }: { tone: "error" | "ok"; children: ReactNode; testId?: string }) {
  return (
    <span data-testid={testId} style={{ fontSize: 11.5, color: tone === "error" ? "var(--vr-error)" : "var(--vr-success)" }}>
      {children}
    </span>
  );
}

export function FormCard({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section className="card" style={{ padding: 18 }}>
      <h3 style={{ fontSize: 13.5, fontWeight: 600, margin: "0 0 12px" }}>{title}</h3>
      <div style={{ display: "grid", gridTemplateColumns: "repeat(2, minmax(0, 1fr))", gap: "12px 14px" }}>{children}</div>
    </section>
  );
}

/** A control of a later part of the program: shown, disabled, with the reason beside it. */
export function LaterHint({ children }: { children: ReactNode }) {
  return (
    <span data-testid="later-hint" style={{ display: "inline-flex", alignItems: "center", gap: 5, fontSize: 11.5, color: "var(--text-dim)" }}>
      <Icon name="clock" size={12} />
      {children}
    </span>
  );
}

export function TabLabel({ text, count }: { text: string; count: number }) {
  return (
    <>
      {text} <span style={{ color: "var(--text-dim)", fontWeight: 500, marginLeft: 2 }}>{count}</span>
    </>
  );
}

export function SearchBox({ value, onChange, placeholder }: { value: string; onChange: (v: string) => void; placeholder: string }) {
  return (
    <label
      style={{
        display: "flex",
        alignItems: "center",
        gap: 6,
        height: 32,
        padding: "0 10px",
        width: 240,
        border: "1px solid var(--input-border)",
        borderRadius: 8,
        background: "var(--input-bg)",
        color: "var(--text-dim)",
      }}
    >
      <Icon name="lens" size={14} />
      <input
        type="search"
        value={value}
        placeholder={placeholder}
        aria-label={placeholder}
        onChange={(e) => onChange(e.target.value)}
        style={{ flex: 1, minWidth: 0, border: 0, background: "none", font: "inherit", fontSize: 13, color: "var(--text)", outline: "none" }}
      />
    </label>
  );
}

/** The red bin at the end of a company or partner row. */
export function DeleteButton({ label, onClick }: { label: string; onClick: () => void }) {
  return (
    <IconButton small label={label} onClick={onClick} style={{ color: "var(--vr-error)" }}>
      <Trash2 size={15} strokeWidth={1.75} aria-hidden="true" />
    </IconButton>
  );
}

/**
 * The table of the companies and partners pages inside its loading, failure and empty
 * states: the column heads (the last, unnamed one holds the row buttons), the rows, and
 * whatever follows the table (a pager).
 */
export function DirectoryTable(props: {
  query: ListQuery;
  loading: string;
  errorLabel: string;
  empty: string | null;
  emptyPadding?: number;
  emptyTestId: string;
  columns: readonly { label: string; center?: boolean }[];
  after?: ReactNode;
  children: ReactNode;
}) {
  return (
    <ListBody
      query={props.query}
      look="dim"
      loading={props.loading}
      errorLabel={props.errorLabel}
      empty={props.empty}
      emptyPadding={props.emptyPadding}
      emptyTestId={props.emptyTestId}
    >
      <ScrollTable style={tableStyle}>
        <thead style={{ background: "var(--bg-table-header)" }}>
          <tr>
            {props.columns.map((column, index) => (
              <th key={index} style={column.center ? { ...thStyle, textAlign: "center" } : thStyle}>
                {column.label}
              </th>
            ))}
            <th style={thStyle} />
          </tr>
        </thead>
        <tbody>{props.children}</tbody>
      </ScrollTable>
      {props.after}
    </ListBody>
  );
}

/** The square or round badge with a name's initials at the start of a table row. */
export function InitialsBadge(props: { text: string; radius: number; fontSize: number; background: string; color: string }) {
  return (
    <span
      aria-hidden="true"
      style={{
        width: 28,
        height: 28,
        borderRadius: props.radius,
        display: "inline-flex",
        alignItems: "center",
        justifyContent: "center",
        fontSize: props.fontSize,
        fontWeight: 700,
        flexShrink: 0,
        background: props.background,
        color: props.color,
      }}
    >
      {props.text}
    </span>
  );
}

/** The cancel and save buttons of a company form. */
export function FormButtons({ onCancel, pending, saveLabel }: { onCancel: () => void; pending: boolean; saveLabel: string }) {
  const { t } = useTranslation();
  return (
    <>
      <button type="button" className="btn" onClick={onCancel}>
        {t("companies.form.cancel")}
      </button>
      <button type="submit" form="company-form" className="btn primary" disabled={pending}>
        <Icon name="check" />
        {pending ? t("companies.form.saving") : saveLabel}
      </button>
    </>
  );
}
