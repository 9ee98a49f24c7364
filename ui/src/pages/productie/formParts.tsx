// Pieces of the production forms: the head with its back button and a labelled field.

import { type ReactNode } from "react";
import { useTranslation } from "react-i18next";

export const label = "gap-1 flex flex-col text-[12.5px] text-(--text-muted)";

// ---- forms ---------------------------------------------------------------------------

export function FormHead({ title, onBack }: { title: string; onBack: () => void }) {
  const { t } = useTranslation();
  return (
    <div className="gap-2 flex items-center text-[14px] mb-3">
      <button type="button" className="btn h-7 px-2.5 text-[12px]" onClick={onBack} data-testid="back-to-list">
        ← {t("productie.order.backToList")}
      </button>
      <span className="text-(--text-dim)">/</span>
      <h2 className="page-title m-0">{title}</h2>
    </div>
  );
}

export function Labelled({ text, children, wide }: { text: string; children: ReactNode; wide?: boolean }) {
  return (
    <label className={`${label} ${wide ? "col-span-2" : ""}`}>
      {text}
      {children}
    </label>
  );
}

/** A positive number typed in a field: plain text above zero. */
export const positive = (v: string | null) => v !== null && v !== "" && Number(v) > 0;

/** A choice among the company's records, its first option the empty one that asks to choose. */
export function RecordSelect(props: {
  value: string;
  onChange: (v: string) => void;
  placeholder: string;
  options: readonly { id: string; label: string }[];
  testId: string;
  className?: string;
  required?: boolean;
  ariaLabel?: string;
}) {
  return (
    <select
      className={props.className ?? "input"}
      required={props.required}
      value={props.value}
      onChange={(e) => props.onChange(e.target.value)}
      data-testid={props.testId}
      aria-label={props.ariaLabel}
    >
      <option value="">{props.placeholder}</option>
      {props.options.map((o) => (
        <option key={o.id} value={o.id}>
          {o.label}
        </option>
      ))}
    </select>
  );
}

/** A form's save button, which shows the save running, and its cancel. */
export function FormButtons(props: {
  className: string;
  pending: boolean;
  labels: { save: string; saving: string; cancel: string };
  onCancel: () => void;
  testId: string;
}) {
  return (
    <div className={props.className}>
      <button type="submit" className="btn primary" disabled={props.pending} data-testid={props.testId}>
        {props.pending ? props.labels.saving : props.labels.save}
      </button>
      <button type="button" className="btn" onClick={props.onCancel}>
        {props.labels.cancel}
      </button>
    </div>
  );
}
