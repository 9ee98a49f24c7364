// Pieces shared by the capital-goods, provisions and accruals screens: the dialog frame,
// the required mark and the fields of their forms, the current month and the colour of a
// signed amount.

import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { Modal } from "../kit";
import { NumberInput } from "../NumberInput";
import { localToday } from "../../lib/format";
import { monthNameKey } from "../../lib/months";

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

/**
 * A month (YYYY-MM) as a choice of the month's name and a year. The browser's own month box
 * writes its month in the browser's language ("December 2026" in an English one) and some web
 * views show it as a bare text box; this one names the months in the screens' language.
 */
export function MonthInput({ label, value, onChange, className }: { label: string; value: string; onChange: (month: string) => void; className?: string }) {
  const { t } = useTranslation();
  const [year, month] = splitMonth(value);
  const monthLabel = t("shared.common.monthOf", { label });
  const yearLabel = t("shared.common.yearOf", { label });
  return (
    <span role="group" aria-label={label} className={`inline-flex gap-1 ${className ?? ""}`}>
      <select className="input w-auto" aria-label={monthLabel} title={monthLabel} value={month} onChange={(e) => onChange(`${year}-${e.target.value}`)}>
        {Array.from({ length: 12 }, (_, i) => i + 1).map((m) => (
          <option key={m} value={String(m).padStart(2, "0")}>
            {t(monthNameKey(m))}
          </option>
        ))}
      </select>
      <select className="input w-auto tabular-nums" aria-label={yearLabel} title={yearLabel} value={year} onChange={(e) => onChange(`${e.target.value}-${month}`)}>
        {yearsAround(year).map((y) => (
          <option key={y} value={y}>
            {y}
          </option>
        ))}
      </select>
    </span>
  );
}

/** The years a month field offers: fifteen back and three ahead of this year, and the chosen one. */
function yearsAround(chosen: number): number[] {
  const now = Number(currentMonth().slice(0, 4));
  const first = Math.min(chosen, now - 15);
  const last = Math.max(chosen, now + 3);
  return Array.from({ length: last - first + 1 }, (_, i) => last - i);
}

/** "2026-03" as [2026, "03"]; an unreadable text is the current month. */
function splitMonth(value: string): [number, string] {
  const match = /^(\d{4})-(\d{2})$/.exec(value);
  if (match && Number(match[2]) >= 1 && Number(match[2]) <= 12) return [Number(match[1]), match[2]];
  const [y, m] = currentMonth().split("-");
  return [Number(y), m];
}

/** A month field of a form (YYYY-MM), named by its caption. */
export function MonthField({ label, value, onChange }: { label: string; value: string; onChange: (month: string) => void }) {
  return (
    <div className={fieldLabel}>
      <span aria-hidden="true">{label}</span>
      <MonthInput label={label} value={value} onChange={onChange} />
    </div>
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
