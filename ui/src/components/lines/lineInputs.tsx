// The line editor's inputs and the rates it offers.

import { type ReactNode } from "react";
import { useVatRates } from "../../lib/queries/vatRates";
import { BUILT_IN_RATES } from "../../lib/lines/lineRules";
import { type LineField } from "../../lib/lines/lineProblems";

/** The rates offered: the active VAT-rate records, else the built-in list. */
export function useOfferedRates(): number[] {
  // An editor without the records still offers the built-in rates: no retries, no waiting.
  const rates = useVatRates(true, { retry: false, staleTime: 60_000 });
  const list = (rates.data ?? []).map((r) => Number.parseFloat(r.rate)).filter((n) => Number.isFinite(n));
  return list.length > 0 ? list : [...BUILT_IN_RATES];
}

export const cell = "p-1 border-b border-b-(--border) align-middle";
export const small = "px-1.5 py-0 h-[30px]";

/** The description: it wraps onto more rows instead of hiding what does not fit; Enter adds no line break. */
export function NameInput(props: { label: string; value: string; onChange: (value: string) => void; placeholder?: string; invalid?: boolean }) {
  return (
    <textarea
      rows={1}
      className={`input ${small} min-h-[30px] py-[5px] h-auto resize-none leading-[18px] [field-sizing:content] [overflow-wrap:anywhere] ${props.invalid ? "border-(--danger)" : ""}`}
      data-field="name"
      aria-invalid={props.invalid}
      placeholder={props.placeholder}
      aria-label={props.label}
      value={props.value}
      onKeyDown={(e) => {
        if (e.key === "Enter") e.preventDefault();
      }}
      onChange={(e) => props.onChange(e.target.value.replace(/[\r\n]+/g, " "))}
    />
  );
}

/** One text box of a line; the number boxes are NumberInput. */
export function LineInput(props: { label: string; value: string; onChange: (value: string) => void; placeholder?: string; field?: LineField; invalid?: boolean }) {
  return (
    <input
      className={`input ${small} ${props.invalid ? "border-(--danger)" : ""}`}
      data-field={props.field}
      aria-invalid={props.invalid}
      placeholder={props.placeholder}
      aria-label={props.label}
      value={props.value}
      onChange={(e) => props.onChange(e.target.value)}
    />
  );
}

/** A small caption before a box of the second row of a line. */
export function SubLabel(props: { text: ReactNode; children: ReactNode }) {
  return (
    <span className="gap-1.5 flex items-center">
      <span className="text-[11px] font-semibold text-(--text-dim) whitespace-nowrap">{props.text}</span>
      {props.children}
    </span>
  );
}
