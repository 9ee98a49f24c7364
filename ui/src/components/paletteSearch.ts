// What the palette finds in the records: invoices by number, partners by name or code,
// articles by name or code, each through the list or search command the screens use. A
// command that fails leaves its section empty; the others still answer.

import { api } from "../lib/api";
import type { Contact, Invoice, Product } from "../lib/api/types";
import { formatDateDots, formatMoney, formatPrice } from "../lib/format";

export const PALETTE_SEARCH_MIN = 2;
const LIMIT = 5;

export type PaletteFound = { invoices: Invoice[]; contacts: Contact[]; products: Product[] };

export type FoundEntry = {
  id: string;
  label: string;
  hint?: string;
  icon: string;
  kind: "invoices" | "contacts" | "products";
  to: string;
  params?: { id: string };
  search?: { q: string };
};

const settled = <T>(result: PromiseSettledResult<T[]>): T[] => (result.status === "fulfilled" && Array.isArray(result.value) ? result.value : []);

export async function searchRecords(companyId: string, query: string): Promise<PaletteFound> {
  const [invoices, contacts, products] = await Promise.allSettled([
    api.invoices.list({ companyId, query, page: { offset: 0, limit: LIMIT } }).then((page) => page.items),
    api.contacts.search(query, companyId),
    api.products.search(companyId, query),
  ]);
  return { invoices: settled(invoices), contacts: settled(contacts), products: settled(products) };
}

/** The palette's rows for what was found, at most five of each kind, in that order. */
export function foundEntries(found: PaletteFound): FoundEntry[] {
  const invoices = found.invoices.slice(0, LIMIT).map<FoundEntry>((inv) => ({
    id: `inv-${inv.id}`,
    label: inv.fullNumber,
    hint: [formatDateDots(inv.issueDate), `${formatMoney(inv.totalAmount)} ${inv.currency}`].filter((s) => s.trim() !== "").join(" · "),
    icon: "docUp",
    kind: "invoices",
    to: "/invoices/$id",
    params: { id: inv.id },
  }));
  const contacts = found.contacts.slice(0, LIMIT).map<FoundEntry>((c) => ({
    id: `contact-${c.id}`,
    label: c.legalName,
    hint: [c.cui, c.city].filter((s): s is string => typeof s === "string" && s !== "").join(" · ") || undefined,
    icon: "users",
    kind: "contacts",
    to: "/contacts",
    search: { q: c.legalName },
  }));
  const products = found.products.slice(0, LIMIT).map<FoundEntry>((p) => ({
    id: `product-${p.id}`,
    label: p.name,
    hint: [p.code ?? "", `${formatPrice(p.unitPrice)} / ${p.unit}`].filter((s) => s !== "").join(" · "),
    icon: "cube",
    kind: "products",
    to: "/products",
    search: { q: p.name },
  }));
  return [...invoices, ...contacts, ...products];
}
