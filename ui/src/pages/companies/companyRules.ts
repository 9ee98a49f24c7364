// The rules of the company list that need no screen: the filter and the certificate's day
// (the avatar's are lib/companyAvatar.ts). The form's rules are in companyForm.ts, the ceilings' in ceilingRules.ts.

import { formatDate } from "../../lib/format";
import type { Company } from "../../lib/api/types";
import { searchKey } from "../../lib/searchText";

export type SpvTab = "all" | "yes" | "no";

/**
 * Whether the company reaches SPV: its access turned on, or a sign-in to ANAF that holds now
 * (`connected`, the companies whose token answers), as the invoices it sends there show.
 */
export function hasSpv(c: Company, connected: ReadonlySet<string> = new Set()): boolean {
  return c.spvEnabled || connected.has(c.id);
}

export function filterCompanies(list: readonly Company[], search: string, tab: SpvTab, connected: ReadonlySet<string> = new Set()): Company[] {
  const q = searchKey(search.trim());
  return list.filter((c) => {
    if (tab === "yes" && !hasSpv(c, connected)) return false;
    if (tab === "no" && hasSpv(c, connected)) return false;
    if (q === "") return true;
    return [c.legalName, c.cui, c.city].some((v) => searchKey(v).includes(q));
  });
}

/** Unix seconds as the local day, written as every screen writes a day ("—" for none). */
export function certificateDate(seconds: number): string {
  return formatDate(seconds) || "—";
}
