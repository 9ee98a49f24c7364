// The rules of the first-run wizard that need no screen: its steps, the company form and
// its first failing check, and the preview of the invoice numbering.

import type { AnafCompanyData, CreateCompanyInput } from "../../lib/api/types";

export const STEPS = ["welcome", "company", "anafSpv", "numbering", "done"] as const;

export type Form = {
  cui: string;
  legalName: string;
  address: string;
  city: string;
  county: string;
  vatPayer: boolean;
  taxRegime: "micro" | "profit";
  email: string;
  phone: string;
  iban: string;
  bankName: string;
  /** Who signs the declarations, and the main activity: D112 and D406 need them. */
  repLastName: string;
  repFirstName: string;
  repFunction: string;
  caen: string;
};

/** The first check of the company step that fails, as a translation key. */
export function companyFormError(form: Pick<Form, "cui" | "legalName" | "city" | "county" | "address"> & Partial<Pick<Form, "caen">>): string | null {
  if (!form.cui.trim()) return "onboarding.errors.cuiRequired";
  if (!form.legalName.trim()) return "onboarding.errors.nameRequired";
  if (!form.city.trim()) return "onboarding.errors.cityRequired";
  if (!form.county.trim()) return "onboarding.errors.countyRequired";
  if (!form.address.trim()) return "onboarding.errors.addressRequired";
  return null;
}

/** The representative's and the CAEN's check: none is required, what is typed must fit. */
export function profileError(form: Pick<Form, "caen">): string | null {
  if (form.caen.trim() !== "" && !/^\d{4}$/.test(form.caen.trim())) return "onboarding.errors.caenInvalid";
  return null;
}

/** The first number typed, or null unless it is a whole number from 1 to 999 999 999. */
export function firstNumber(text: string): number | null {
  const t = text.trim();
  return /^\d{1,9}$/.test(t) && Number(t) >= 1 ? Number(t) : null;
}

export function previewNumber(series: string, next: string, withYear: boolean, year: number): string {
  const s = series.trim().toUpperCase() || "FAC";
  const typed = firstNumber(next);
  const n = String(typed ?? 1).padStart(4, "0");
  return withYear ? `${s}-${year}-${n}` : `${s}-${n}`;
}

/** A fiscal code's digits without the "RO" and the blanks, to tell two spellings of one code apart. */
function codeKey(cui: string): string {
  return cui.trim().toUpperCase().replace(/^RO/, "").replace(/\s+/g, "");
}

/**
 * The new company as the wizard saves it: the fields as typed, and what the register lookup
 * of this same code returned and the form has no field for (the trade-register number, the
 * postal code, and the phone when none was typed).
 */
export function companyInput(form: Form, lookup: AnafCompanyData | null): CreateCompanyInput {
  const input: CreateCompanyInput = {
    cui: form.cui.trim(),
    legalName: form.legalName.trim(),
    address: form.address.trim(),
    city: form.city.trim(),
    county: form.county.trim().toUpperCase(),
    invoiceSeries: "FAC",
    vatPayer: form.vatPayer,
    taxRegime: form.taxRegime,
  };
  for (const key of ["email", "phone", "iban", "bankName"] as const) {
    if (form[key].trim()) input[key] = form[key].trim();
  }
  if (form.repLastName.trim()) input.legalRepLastName = form.repLastName.trim();
  if (form.repFirstName.trim()) input.legalRepFirstName = form.repFirstName.trim();
  if (form.repFunction.trim()) input.legalRepFunction = form.repFunction.trim();
  if (form.caen.trim()) input.caenCode = form.caen.trim();
  if (lookup && codeKey(lookup.cui) === codeKey(form.cui)) {
    if (lookup.registryNumber) input.registryNumber = lookup.registryNumber;
    if (lookup.postalCode) input.postalCode = lookup.postalCode;
    if (lookup.phone && input.phone === undefined) input.phone = lookup.phone;
  }
  return input;
}
