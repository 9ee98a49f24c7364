// The rules of the first-run wizard that need no screen: its steps, the company form and
// its first failing check, and the preview of the invoice numbering.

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
};

/** The first check of the company step that fails, as a translation key. */
export function companyFormError(form: Pick<Form, "cui" | "legalName" | "city" | "county" | "address">): string | null {
  if (!form.cui.trim()) return "onboarding.errors.cuiRequired";
  if (!form.legalName.trim()) return "onboarding.errors.nameRequired";
  if (!form.city.trim()) return "onboarding.errors.cityRequired";
  if (!form.county.trim()) return "onboarding.errors.countyRequired";
  if (!form.address.trim()) return "onboarding.errors.addressRequired";
  return null;
}

export function previewNumber(series: string, next: string, withYear: boolean, year: number): string {
  const s = series.trim().toUpperCase() || "FAC";
  const n = next.trim() || "0001";
  return withYear ? `${s}-${year}-${n}` : `${s}-${n}`;
}
