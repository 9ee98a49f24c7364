// The user's own companies, their invoice numbering and ceiling statuses, and the public
// registers a form looks a code up in (the ANAF register, VIES), with the central bank's rate.

import { command } from "./entry";

export type Company = {
  id: string;
  cui: string;
  legalName: string;
  tradeName?: string | null;
  registryNumber?: string | null;
  vatPayer: boolean;
  cashVat: boolean;
  address: string;
  city: string;
  county: string;
  postalCode?: string | null;
  country: string;
  email?: string | null;
  phone?: string | null;
  iban?: string | null;
  bankName?: string | null;
  isActive: boolean;
  spvEnabled: boolean;
  taxRegime: string;
  invoiceSeries: string;
  lastInvoiceNumber: number;
  logoPath?: string | null;
  createdAt?: number;
  updatedAt?: number;
  /** Who signs the company's declarations. */
  legalRepLastName?: string | null;
  legalRepFirstName?: string | null;
  legalRepFunction?: string | null;
  /** The main activity's CAEN code, proposed by the declarations. */
  caenCode?: string | null;
  /** Not registered for VAT but holding a special VAT code: it files the D390 and the D301. */
  specialVatCode?: boolean;
};

/** A new company: the code and seat are required; an optional text left out is not stored. */
export type CreateCompanyInput = {
  cui: string;
  legalName: string;
  address: string;
  city: string;
  county: string;
  tradeName?: string;
  registryNumber?: string;
  vatPayer?: boolean;
  postalCode?: string;
  country?: string;
  email?: string;
  phone?: string;
  iban?: string;
  bankName?: string;
  invoiceSeries?: string;
  taxRegime?: string;
  legalRepLastName?: string;
  legalRepFirstName?: string;
  legalRepFunction?: string;
  caenCode?: string;
  /** Where the numbering starts: a company moving from another program continues its series. */
  firstInvoiceNumber?: number;
};

/** A change: every field optional, a left-out field keeps its stored value. */
export type UpdateCompanyInput = Partial<Omit<CreateCompanyInput, "cui">> & {
  cashVat?: boolean;
  isActive?: boolean;
  spvEnabled?: boolean;
  specialVatCode?: boolean;
  logoPath?: string;
  /** The number the next invoice takes; never one an invoice of the series holds. */
  nextInvoiceNumber?: number;
};

/** What the ANAF register knows of a code. */
export type AnafCompanyData = {
  cui: string;
  legalName: string;
  address: string;
  city: string;
  county: string;
  postalCode: string | null;
  registryNumber: string | null;
  phone: string | null;
  vatPayer: boolean;
  cashVat: boolean;
  efacturaRegistered: boolean;
  active: boolean;
};

/** The VIES answer on an EU VAT number; the name and address may be withheld. */
export type ViesResult = { valid: boolean; name: string | null; address: string | null; countryCode: string; vatNumber: string };

export type TaxRegimeStatus = {
  taxRegime?: string;
  ytdTurnoverRon?: string;
  ceilingRon?: string;
  pct?: number;
  level?: string;
  note?: string | null;
  cashVatPlafonRon?: string;
  cashVatLevel?: string;
  cashVatNote?: string | null;
};

export type VatRegistrationStatus = {
  applicable?: boolean;
  level?: string;
  ytdTurnoverRon?: string;
  plafonRon?: string;
  pct?: number;
};

export const companies = {
  list: command("list_companies").as<() => Company[]>(),
  get: command("get_company(id)").as<(id: string) => Company>(),
  create: command("create_company(input)").as<(input: CreateCompanyInput) => Company>(),
  update: command("update_company(id, input)").as<(id: string, input: UpdateCompanyInput) => Company>(),
  delete: command("delete_company(id)").as<(id: string) => null>(),
  getNextInvoiceNumber: command("get_next_invoice_number(companyId)").as<(companyId: string) => number>(),
  fetchAnafData: command("fetch_anaf_company_data(cui)").as<(cui: string) => AnafCompanyData>(),
  validateVies: command("validate_vies(countryCode, vatNumber)").as<(countryCode: string, vatNumber: string) => ViesResult>(),
  taxRegimeStatus: command("tax_regime_status(companyId, year, eurRon)").as<(companyId: string, year: number, eurRon: number) => TaxRegimeStatus>(),
  vatRegistrationStatus: command("vat_registration_status(companyId, year)").as<(companyId: string, year: number) => VatRegistrationStatus>(),
} as const;

export const bnr = {
  /** Lei for one unit of the currency on the day. */
  fetchRate: command("fetch_bnr_rate(currency, date)").as<(currency: string, date: string) => number>(),
  /** The euro rate of the last banking day of `year` as the program's fiscal table holds it. */
  yearEndEurRate: command("get_year_end_eur_rate(year)").as<(year: number) => YearEndRate>(),
} as const;

export type YearEndRate = { year: number; date: string; rate: string };
