// The state and checks of the company form, shared by creating and editing a company.

import { useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { FieldMessage, FormField } from "../../components/DirectoryParts";
import { companyFormProblems, type CompanyField, type CompanyForm } from "./companyForm";
import { charCount, countyOf, RO_COUNTIES } from "../../lib/codeLists";

export const MONO: CompanyField[] = ["cui", "registryNumber", "postalCode", "phone", "iban", "invoiceSeries", "caenCode", "nextInvoiceNumber"];

/** The text key of a field's label (and of its box's accessible name). */
export const labelKey = (key: CompanyField) => `companies.form.fields.${key === "registryNumber" ? "regCom" : key === "bankName" ? "bank" : key}`;

export type InputOptions = {
  placeholder?: string;
  type?: string;
  disabled?: boolean;
  after?: ReactNode;
  inside?: ReactNode;
  maxLength?: number;
  inputMode?: "numeric" | "text";
  label?: string;
};

export function useCompanyForm(initial: CompanyForm, mode: "create" | "edit") {
  const { t } = useTranslation();
  const [form, setForm] = useState<CompanyForm>(initial);
  // After a failed submission the checks follow every change.
  const [checked, setChecked] = useState(false);
  const problems = checked ? companyFormProblems(form, mode) : {};
  const set = (key: CompanyField, value: string) => setForm((f) => ({ ...f, [key]: value }));

  function input(key: CompanyField, options: InputOptions = {}) {
    const problem = problems[key];
    return (
      <div className="gap-1.5 flex">
        <span className="relative flex-1 flex min-w-0">
        <input
          id={`company-${key}`}
          className={`input${MONO.includes(key) ? " mono" : ""} ${key === "invoiceSeries" ? "uppercase" : ""} ${problem ? "border-(--vr-error)" : ""} ${options.disabled ? "bg-(--fill)" : ""} ${options.disabled ? "text-(--text-muted)" : ""} ${options.inside ? "pr-8" : ""}`}
          type={options.type ?? "text"}
          value={form[key]}
          disabled={options.disabled}
          placeholder={options.placeholder}
          maxLength={options.maxLength}
          inputMode={options.inputMode}
          aria-label={options.label ?? t(labelKey(key))}
          aria-invalid={problem ? true : undefined}
          onChange={(e) => set(key, e.target.value)}
        />
        {options.inside && (
          <span className="top-[9px] right-2.5 absolute text-(--vr-success) flex" aria-hidden="true">
            {options.inside}
          </span>
        )}
        </span>
        {options.after}
      </div>
    );
  }

  function message(key: CompanyField) {
    const problem = problems[key];
    return problem ? (
      <FieldMessage tone="error" testId={`problem-${key}`}>
        {t(problem)}
      </FieldMessage>
    ) : undefined;
  }

  /** The labelled text field of `key`, with its check message or else the hint given. */
  function field(key: CompanyField, options: InputOptions & { required?: boolean; wide?: boolean; hint?: ReactNode } = {}) {
    const { required, wide, hint, ...inputOptions } = options;
    return (
      <FormField label={inputOptions.label ?? t(labelKey(key))} required={required} wide={wide} htmlFor={`company-${key}`} messages={message(key)} hint={hint}>
        {input(key, inputOptions)}
      </FormField>
    );
  }

  function select(key: "vatPayer" | "specialVatCode" | "taxRegime") {
    const options =
      key === "vatPayer" || key === "specialVatCode"
        ? [
            ["da", t("companies.form.yes")],
            ["nu", t("companies.form.no")],
          ]
        : [
            ["micro", t("companies.form.regime.micro")],
            ["profit", t("companies.form.regime.profit")],
          ];
    return (
      <select
        id={`company-${key}`}
        className="input"
        aria-label={t(`companies.form.fields.${key}`)}
        value={form[key]}
        onChange={(e) => set(key, e.target.value)}
      >
        {options.map(([value, label]) => (
          <option key={value} value={value}>
            {label}
          </option>
        ))}
      </select>
    );
  }

  /** A field the written e-invoice limits: the box stops at the limit and shows the count. */
  function limited(key: "legalName" | "address" | "city", max: number, options: { required?: boolean; wide?: boolean; placeholder?: string } = {}) {
    const hint = <span data-testid={`company-${key}-length`}>{t("companies.form.validation.chars", { n: charCount(form[key]), max })}</span>;
    return field(key, { ...options, maxLength: max, hint });
  }

  /** The county, from the county list; a stored spelling ("CJ") shows as its county. */
  function county() {
    const known = countyOf(form.county);
    const problem = problems.county;
    return (
      <FormField label={t(labelKey("county"))} required htmlFor="company-county" messages={message("county")}>
        <select
          id="company-county"
          className={`input ${problem ? "border-(--vr-error)" : ""}`}
          aria-label={t(labelKey("county"))}
          aria-invalid={problem ? true : undefined}
          value={known ? known.name : form.county}
          onChange={(e) => set("county", e.target.value)}
        >
          <option value="">{t("companies.form.validation.countyChoose")}</option>
          {form.county.trim() !== "" && !known && <option value={form.county}>{form.county}</option>}
          {RO_COUNTIES.map((c) => (
            <option key={c.code} value={c.name}>
              {c.name}
            </option>
          ))}
        </select>
      </FormField>
    );
  }

  /** Runs the checks; answers true when the form may be sent. */
  function check(): boolean {
    setChecked(true);
    return Object.keys(companyFormProblems(form, mode)).length === 0;
  }

  return { form, setForm, set, input, field, limited, county, message, select, check, problems };
}
