// The company's partners: customers and suppliers.

import { command } from "./entry";

export type ContactType = "CUSTOMER" | "SUPPLIER" | "BOTH";

export type Contact = {
  id: string;
  companyId: string;
  contactType: ContactType | string;
  cui?: string | null;
  legalName: string;
  vatPayer: boolean;
  isIndividual: boolean;
  cashVat: boolean;
  address?: string | null;
  city?: string | null;
  county?: string | null;
  postalCode?: string | null;
  country: string;
  email?: string | null;
  phone?: string | null;
  currency?: string | null;
  iban?: string | null;
  bankName?: string | null;
  swift?: string | null;
  paymentTermDays?: number | null;
  /** The account the supplier's invoices are booked on (rent 612, transport 624). */
  defaultExpenseAccount?: string | null;
  createdAt?: number;
  updatedAt?: number;
};

/** The company whose partners are listed, and an optional search text. */
export type ContactFilter = { companyId?: string | null; query?: string | null };

/** The fields a partner form sends; an optional text left out is not stored (or kept, on an edit). */
export type ContactFields = {
  contactType?: string;
  legalName?: string;
  vatPayer?: boolean;
  isIndividual?: boolean;
  cashVat?: boolean;
  country?: string;
  currency?: string;
  cui?: string;
  address?: string;
  city?: string;
  county?: string;
  postalCode?: string;
  email?: string;
  phone?: string;
  iban?: string;
  bankName?: string;
  swift?: string;
  paymentTermDays?: number;
  defaultExpenseAccount?: string;
};

export type CreateContactInput = ContactFields & { companyId: string };

/** A picker's page: the first rows found, and whether more match beyond them. */
export type SearchPage<T> = { items: T[]; more: boolean };

/** What a picker asks of the partners' search; each filter applies before the page is cut. */
export type ContactSearchOptions = {
  /** At most 50, and 50 when not given. */
  limit?: number;
  /** Only partners of these types. */
  types?: readonly ContactType[];
  /** Only partners that have a fiscal code. */
  withCode?: boolean;
};

export const contacts = {
  list: command("list_contacts(filter)").as<(filter: ContactFilter) => Contact[]>(),
  get: command("get_contact(id, companyId)").as<(id: string, companyId: string) => Contact>(),
  create: command("create_contact(input)").as<(input: CreateContactInput) => Contact>(),
  update: command("update_contact(id, companyId, input)").as<(id: string, companyId: string, input: ContactFields) => Contact>(),
  delete: command("delete_contact(id, companyId)").as<(id: string, companyId: string) => null>(),
  search: command("search_contacts(query, companyId, ...options)").as<
    (query: string, companyId: string, options?: ContactSearchOptions) => SearchPage<Contact>
  >(),
} as const;
