// The company form's rules, apart from the screen: its fields and checks, the payloads of a
// new and a changed company, the IBAN checksum and the invoice number as typed.

import { charCount, countyOf, LIMITS } from "../../lib/codeLists";
import type { AnafCompanyData } from "../../lib/api/companies";
import type { Company, CreateCompanyInput, UpdateCompanyInput } from "../../lib/api/types";
import { storedFiscalCode } from "../../lib/fiscalCode";

export type CompanyForm = {
  cui: string;
  registryNumber: string;
  legalName: string;
  tradeName: string;
  vatPayer: "da" | "nu";
  /** A special VAT code (a company not registered for VAT), for the D390 and the D301. */
  specialVatCode: "da" | "nu";
  address: string;
  city: string;
  county: string;
  postalCode: string;
  email: string;
  phone: string;
  iban: string;
  bankName: string;
  invoiceSeries: string;
  taxRegime: "micro" | "profit";
  /** Who signs the declarations (D112, D300, D406 and the others ask for them). */
  legalRepLastName: string;
  legalRepFirstName: string;
  legalRepFunction: string;
  caenCode: string;
  /** The number the next invoice takes, as typed ("" keeps the numbering where it is). */
  nextInvoiceNumber: string;
};

export type CompanyField = keyof CompanyForm;

const OPTIONAL_TEXTS = ["tradeName", "registryNumber", "postalCode", "email", "phone", "iban", "bankName"] as const;
const PROFILE_TEXTS = ["legalRepLastName", "legalRepFirstName", "legalRepFunction", "caenCode"] as const;

/** The register's text, unless it is missing or empty: a gap in the register never wipes what was typed. */
function registerText(value: string | null | undefined, typed: string): string {
  return value && value.trim() ? value.trim() : typed;
}

/**
 * The form after the ANAF register answered for its code: the register's identity and address
 * where it gave them, and its VAT status as it is (a VAT payer is stored as one, so that its
 * first invoice takes the standard rate); what the register does not say stays as typed.
 */
export function formFromRegister(form: CompanyForm, reply: AnafCompanyData): CompanyForm {
  return {
    ...form,
    legalName: registerText(reply.legalName, form.legalName),
    address: registerText(reply.address, form.address),
    city: registerText(reply.city, form.city),
    county: registerText(reply.county, form.county),
    postalCode: registerText(reply.postalCode, form.postalCode),
    registryNumber: registerText(reply.registryNumber, form.registryNumber),
    phone: registerText(reply.phone, form.phone),
    vatPayer: reply.vatPayer ? "da" : "nu",
  };
}

export function emptyCompanyForm(): CompanyForm {
  return {
    cui: "",
    registryNumber: "",
    legalName: "",
    tradeName: "",
    vatPayer: "nu",
    specialVatCode: "nu",
    address: "",
    city: "",
    county: "",
    postalCode: "",
    email: "",
    phone: "",
    iban: "",
    bankName: "",
    invoiceSeries: "FACT",
    taxRegime: "micro",
    legalRepLastName: "",
    legalRepFirstName: "",
    legalRepFunction: "",
    caenCode: "",
    nextInvoiceNumber: "1",
  };
}

export function formFromCompany(c: Company): CompanyForm {
  const text = (value: string | null | undefined) => value ?? "";
  return {
    cui: c.cui ?? "",
    registryNumber: text(c.registryNumber),
    legalName: c.legalName ?? "",
    tradeName: text(c.tradeName),
    vatPayer: c.vatPayer ? "da" : "nu",
    specialVatCode: c.specialVatCode ? "da" : "nu",
    address: c.address ?? "",
    city: c.city ?? "",
    county: c.county ?? "",
    postalCode: text(c.postalCode),
    email: text(c.email),
    phone: text(c.phone),
    iban: text(c.iban),
    bankName: text(c.bankName),
    invoiceSeries: c.invoiceSeries ?? "",
    taxRegime: c.taxRegime === "profit" ? "profit" : "micro",
    legalRepLastName: text(c.legalRepLastName),
    legalRepFirstName: text(c.legalRepFirstName),
    legalRepFunction: text(c.legalRepFunction),
    caenCode: text(c.caenCode),
    nextInvoiceNumber: String((c.lastInvoiceNumber ?? 0) + 1),
  };
}

/** The whole number typed for the next invoice, or null when it is not one (1 to 999 999 999). */
export function typedInvoiceNumber(text: string): number | null {
  const t = text.trim();
  if (!/^\d{1,9}$/.test(t)) return null;
  const n = Number(t);
  return n >= 1 ? n : null;
}

/** ISO 13616 with the MOD 97-10 checksum; blanks and letter case do not count, empty passes. */
export function ibanValid(text: string): boolean {
  const iban = text.replace(/\s+/g, "").toUpperCase();
  if (iban === "") return true;
  if (!/^[A-Z]{2}[0-9]{2}[A-Z0-9]{11,30}$/.test(iban)) return false;
  const moved = iban.slice(4) + iban.slice(0, 4);
  let rest = 0;
  for (const ch of moved) {
    const digits = /[0-9]/.test(ch) ? ch : String(ch.charCodeAt(0) - 55);
    for (const d of digits) rest = (rest * 10 + Number(d)) % 97;
  }
  return rest === 1;
}

const EMAIL = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

export type CompanyProblems = Partial<Record<CompanyField, string>>;

/**
 * The form's checks: a message key per failing field. The fiscal-code format is checked
 * only on creation (the edit form shows the code fixed). Required texts are measured
 * without their outer blanks, so a name of two blanks is not taken for a name.
 */
export function companyFormProblems(form: CompanyForm, mode: "create" | "edit"): CompanyProblems {
  const problems: CompanyProblems = {};
  if (mode === "create" && !/^(RO)?\d{2,10}$/i.test(form.cui)) problems.cui = "companies.form.validation.cui";
  if (form.legalName.trim().length < 2) problems.legalName = "companies.form.validation.legalName";
  else if (charCount(form.legalName) > LIMITS.partyName) problems.legalName = "companies.form.validation.legalNameTooLong";
  if (form.address.trim().length < 2) problems.address = "companies.form.validation.address";
  else if (charCount(form.address) > LIMITS.street) problems.address = "companies.form.validation.addressTooLong";
  if (form.city.trim().length < 2) problems.city = "companies.form.validation.city";
  else if (charCount(form.city) > LIMITS.city) problems.city = "companies.form.validation.cityTooLong";
  if (form.county.trim().length < 2) problems.county = "companies.form.validation.county";
  else if (countyOf(form.county) === null) problems.county = "companies.form.validation.countyUnknown";
  if (form.email.trim() !== "" && !EMAIL.test(form.email.trim())) problems.email = "companies.form.validation.email";
  if (!ibanValid(form.iban)) problems.iban = "companies.form.validation.iban";
  if (form.invoiceSeries.trim().length < 1) problems.invoiceSeries = "companies.form.validation.series";
  if (form.caenCode.trim() !== "" && !/^\d{4}$/.test(form.caenCode.trim())) problems.caenCode = "companies.form.validation.caen";
  for (const key of ["legalRepLastName", "legalRepFirstName", "legalRepFunction"] as const)
    if (charCount(form[key].trim()) > 75) problems[key] = "companies.form.validation.repTooLong";
  if (typedInvoiceNumber(form.nextInvoiceNumber) === null) problems.nextInvoiceNumber = "companies.form.validation.nextNumber";
  return problems;
}

function baseInput(form: CompanyForm): UpdateCompanyInput {
  return {
    legalName: form.legalName,
    vatPayer: form.vatPayer === "da",
    address: form.address,
    city: form.city,
    county: form.county,
    invoiceSeries: form.invoiceSeries,
    taxRegime: form.taxRegime || "micro",
  };
}

/** The creation payload: values as typed (the code as it is stored), empty optional texts left out. */
export function createCompanyInput(form: CompanyForm): CreateCompanyInput {
  const input: CreateCompanyInput = { cui: storedFiscalCode(form.cui), ...baseInput(form) } as CreateCompanyInput;
  for (const key of OPTIONAL_TEXTS) if (form[key] !== "") input[key] = form[key];
  for (const key of PROFILE_TEXTS) if (form[key].trim() !== "") input[key] = form[key].trim();
  const first = typedInvoiceNumber(form.nextInvoiceNumber);
  if (first !== null && first !== 1) input.firstInvoiceNumber = first;
  return input;
}

/**
 * The edit payload: no code; an optional text the user emptied is sent as an empty text
 * so the stored value goes (left out, the backend keeps it and the field comes back).
 */
export function updateCompanyInput(form: CompanyForm, stored: Company): UpdateCompanyInput {
  const input = baseInput(form);
  for (const key of OPTIONAL_TEXTS) {
    if (form[key] !== "") input[key] = form[key];
    else if ((stored[key] ?? "") !== "") input[key] = "";
  }
  // The representative and the CAEN are always sent: an emptied one is cleared.
  for (const key of PROFILE_TEXTS) input[key] = form[key].trim();
  // A special VAT code is held only outside the VAT registration.
  input.specialVatCode = form.vatPayer === "nu" && form.specialVatCode === "da";
  const next = typedInvoiceNumber(form.nextInvoiceNumber);
  if (next !== null && next !== stored.lastInvoiceNumber + 1) input.nextInvoiceNumber = next;
  return input;
}

/** Asking first is due when the series really changes on a company that has issued invoices. */
export function seriesChangeNeedsConfirm(stored: Company, typed: string): boolean {
  return stored.lastInvoiceNumber > 0 && typed.trim() !== (stored.invoiceSeries ?? "").trim();
}

export function padNumber(n: number | null | undefined): string {
  return String(n ?? 0).padStart(4, "0");
}
