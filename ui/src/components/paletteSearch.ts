// The palette's rows for what it found in the records (the search itself is the shell's
// query, lib/queries/shell.ts): invoices by number, partners by name or code, articles by
// name or code.

import { formatDateDots, formatMoney, formatPrice } from "../lib/format";
import { PALETTE_FOUND_LIMIT as LIMIT, type PaletteFound } from "../lib/queries/shell";

export const PALETTE_SEARCH_MIN = 2;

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
