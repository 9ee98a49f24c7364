// Small pieces shared by the company and partner screens: the crumb, the not-found view, the chips
// and the labelled form field.

import { Link } from "@tanstack/react-router";
import { Trash2 } from "lucide-react";
import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "./Icon";
import { IconButton, ListBody, ScrollTable, type ListQuery } from "./ListParts";
import { tableClass, thClass } from "./parts";

export function Crumb({ items }: { items: { label: ReactNode; to?: string; params?: Record<string, string> }[] }) {
  return (
    <nav aria-label="breadcrumb" className="gap-1.5 flex items-center text-[12.5px] text-(--text-dim)">
      {items.map((item, index) => (
        <span key={index} className="gap-1.5 inline-flex items-center">
          {index > 0 && <span aria-hidden="true">›</span>}
          {item.to ? (
            <Link to={item.to} params={item.params} className="text-(--text-muted) no-underline">
              {item.label}
            </Link>
          ) : (
            <span className="text-(--text)">{item.label}</span>
          )}
        </span>
      ))}
    </nav>
  );
}

export function PageHead({ crumb, title, chips, sub, actions }: { crumb?: ReactNode; title: ReactNode; chips?: ReactNode; sub?: ReactNode; actions?: ReactNode }) {
  return (
    <div className="gap-1.5 flex flex-col">
      {crumb}
      <div className="gap-3 flex items-start flex-wrap">
        <div className="flex-1 min-w-[240px]">
          <div className="gap-2 flex items-center flex-wrap">
            <h2 className="page-title">{title}</h2>
            {chips}
          </div>
          {sub != null && (
            <p className="dim mt-1 text-[13px]">
              {sub}
            </p>
          )}
        </div>
        {actions && <div className="gap-2 flex items-center">{actions}</div>}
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
          <Link to="/companies" className="text-inherit font-semibold">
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
      <p className="dim gap-2 text-[13px] flex items-center">
        <span className="spinner" aria-hidden="true" /> {t("companies.loadingCompany")}
      </p>
    </section>
  );
}

export type Tone = "ok" | "warn" | "danger" | "neutral" | "accent";

/** The text, fill and border colours of each tone. */
const TONES: Record<Tone, string> = {
  ok: "text-(--vr-success) bg-(--vr-success-bg) border border-(--vr-success-bd)",
  warn: "text-(--vr-warning) bg-(--vr-warning-bg) border border-(--vr-warning-bd)",
  danger: "text-(--vr-error) bg-(--vr-error-bg) border border-(--vr-error-bd)",
  neutral: "text-(--text-muted) bg-(--fill) border border-(--border)",
  accent: "text-(--text) bg-(--accent-soft) border border-(--accent-border)",
};

export function Pill({ tone, icon, children, testId }: { tone: Tone; icon?: string; children: ReactNode; testId?: string }) {
  return (
    <span
      data-testid={testId}
      className={`px-2 py-[1px] gap-1 inline-flex items-center rounded-[999px] text-[11.5px] font-semibold leading-[18px] whitespace-nowrap ${TONES[tone]}`}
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

export const labelClass = "text-[12px] font-medium text-(--text-muted)";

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
    <div className="gap-1 flex flex-col min-w-0" style={{ gridColumn: props.span ? `span ${props.span}` : props.wide ? "span 2" : undefined }}>
      <label htmlFor={props.htmlFor} className={labelClass}>
        {props.label}
        {props.required && <span className="ml-[3px] text-(--vr-error)">*</span>}
      </label>
      {props.children}
      {props.messages}
      {!props.messages && props.hint != null && <span className="text-[11.5px] text-(--text-dim)">{props.hint}</span>}
    </div>
  );
}

export function FieldMessage({ tone, children, testId }: { tone: "error" | "ok"; children: ReactNode; testId?: string }) {
  return (
    <span data-testid={testId} className={`text-[11.5px] ${tone === "error" ? "text-(--vr-error)" : "text-(--vr-success)"}`}>
      {children}
    </span>
  );
}

export function FormCard({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section className="card p-4.5">
      <h3 className="mx-0 mt-0 mb-3 text-[13.5px] font-semibold">{title}</h3>
      <div className="gap-y-3 gap-x-3.5 grid grid-cols-[repeat(2,minmax(0,1fr))]">{children}</div>
    </section>
  );
}

export function TabLabel({ text, count }: { text: string; count: number }) {
  return (
    <>
      {text} <span className="ml-0.5 text-(--text-dim) font-medium">{count}</span>
    </>
  );
}

export function SearchBox({ value, onChange, placeholder }: { value: string; onChange: (v: string) => void; placeholder: string }) {
  return (
    <label
      className="px-2.5 py-0 gap-1.5 border border-(--input-border) flex items-center h-[32px] w-[240px] rounded-[8px] bg-(--input-bg) text-(--text-dim)"
    >
      <Icon name="lens" size={14} />
      <input
        type="search"
        value={value}
        placeholder={placeholder}
        aria-label={placeholder}
        onChange={(e) => onChange(e.target.value)}
        className="border-none bg-none flex-1 min-w-0 bg-transparent [font-style:inherit] [font-variant:inherit] [font-weight:inherit] [font-stretch:inherit] text-[13px] [line-height:inherit] [font-family:inherit] text-(--text) outline-none"
      />
    </label>
  );
}

/** The red bin at the end of a company or partner row. */
export function DeleteButton({ label, onClick }: { label: string; onClick: () => void }) {
  return (
    <IconButton small label={label} onClick={onClick} className="text-(--vr-error)">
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
  /** `nowrap` keeps a header on one line (a short name that a break would split in two). */
  columns: readonly { label: string; center?: boolean; nowrap?: boolean }[];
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
      <ScrollTable className={tableClass}>
        <thead className="bg-(--bg-table-header)">
          <tr>
            {props.columns.map((column, index) => (
              <th key={index} className={`${column.center ? "px-2.5 py-2 border-b border-b-(--border) text-center font-semibold text-[12px] text-(--text-dim)" : "px-2.5 py-2 border-b border-b-(--border) text-left font-semibold text-[12px] text-(--text-dim)"}${column.nowrap ? " whitespace-nowrap" : ""}`}>
                {column.label}
              </th>
            ))}
            <th className={thClass} />
          </tr>
        </thead>
        <tbody>{props.children}</tbody>
      </ScrollTable>
      {props.after}
    </ListBody>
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
