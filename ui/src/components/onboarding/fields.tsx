// The two controls of the wizard's forms: a labelled text field and a row of choice buttons.

import { useTranslation } from "react-i18next";
import type { Form } from "./rules";

export type SetFormField = <K extends keyof Form>(key: K, value: Form[K]) => void;

type TextFieldProps = { form: Form; set: SetFormField; name: keyof Form; label: string; placeholder: string; maxLength?: number; upper?: boolean; onEnter?: () => void };

export function TextField({ form, set, name, label, placeholder, maxLength, upper, onEnter }: TextFieldProps) {
  const { t } = useTranslation();
  return (
    <label className="field">
      <span>{t(label)}</span>
      <input
        className={`input ${upper ? "uppercase" : ""}`}
        value={form[name] as string}
        placeholder={placeholder}
        maxLength={maxLength}
        onChange={(e) => set(name, e.target.value as never)}
        onKeyDown={(e) => {
          if (e.key !== "Enter" || !onEnter) return;
          e.preventDefault();
          onEnter();
        }}
      />
    </label>
  );
}

export function Choice<V>({ value, options, onPick }: { value: V; options: [V, string][]; onPick: (v: V) => void }) {
  return (
  <div className="choice">
    {options.map(([v, label]) => (
      <button key={String(v)} type="button" className={`choice-btn${v === value ? " on" : ""}`} onClick={() => onPick(v)}>
        {label}
      </button>
    ))}
  </div>
  );
}
