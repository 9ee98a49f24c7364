// Pieces shared by the capital-goods, provisions and accruals screens: the dialog frame,
// the required mark and the fields of their forms, the current month and the colour of a
// signed amount.

import type { ReactNode } from "react";
import { Modal } from "../kit";
import { NumberInput } from "../NumberInput";
import { localToday } from "../../lib/format";

export const fieldLabel = "gap-1 flex flex-col text-[12.5px] text-(--text-muted)";

export function Required() {
  return <span className="text-(--danger)"> *</span>;
}

/** A form field whose caption carries the required mark; `wide` spans both columns of the form. */
export function RequiredField({ label, wide, children }: { label: string; wide?: boolean; children: ReactNode }) {
  return (
    <label className={wide ? `${fieldLabel} col-span-2` : fieldLabel}>
      <span>
        {label}
        <Required />
      </span>
      {children}
    </label>
  );
}

/** A required sum of money in lei: two decimals, never negative, its fault shown once a save was tried. */
export function RequiredAmount(props: { label: string; value: string | null; placeholder: string; showError: boolean; onChange: (value: string | null) => void }) {
  return (
    <RequiredField label={props.label}>
      <NumberInput
        className="input text-right"
        inputMode="decimal"
        value={props.value}
        minDecimals={2}
        maxDecimals={2}
        allowNegative={false}
        showError={props.showError}
        placeholder={props.placeholder}
        aria-label={props.label}
        onChange={props.onChange}
      />
    </RequiredField>
  );
}

/** A month field of a form (YYYY-MM), named by its caption. */
export function MonthField({ label, value, onChange }: { label: string; value: string; onChange: (month: string) => void }) {
  return (
    <label className={fieldLabel}>
      <span>{label}</span>
      <input type="month" className="input" value={value} aria-label={label} onChange={(e) => onChange(e.target.value)} />
    </label>
  );
}

/** The current month on this machine's calendar, YYYY-MM. */
export function currentMonth(): string {
  return localToday().slice(0, 7);
}

export function amountColour(value: number | string): string | undefined {
  const n = typeof value === "number" ? value : Number(value);
  if (!Number.isFinite(n) || n === 0) return undefined;
  return n < 0 ? "var(--danger, #c0392b)" : "var(--accent-green, #1e7e34)";
}

/** A dialog over the page (the kit's Modal): a click on the backdrop, the close button or Escape closes it. */
export function ModalShell(props: {
  testId: string;
  title: string;
  subtitle: string;
  closeLabel: string;
  width?: number;
  onClose: () => void;
  children: ReactNode;
}) {
  return (
    <Modal title={props.title} subtitle={props.subtitle} closeLabel={props.closeLabel} testId={props.testId} width={props.width ?? 600} onClose={props.onClose} bodyClassName="contents">
      {props.children}
    </Modal>
  );
}
