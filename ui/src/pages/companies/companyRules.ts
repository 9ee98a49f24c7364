// The rules of the company list that need no screen: the filter and the certificate's day
// (the avatar's are lib/companyAvatar.ts). The form's rules are in companyForm.ts, the ceilings' in ceilingRules.ts.

import { formatDate } from "../../lib/format";
import type { Company } from "../../lib/api/types";
import { searchKey } from "../../lib/searchText";

export type SpvTab = "all" | "yes" | "no";

export function filterCompanies(list: readonly Company[], search: string, tab: SpvTab): Company[] {
  const q = searchKey(search.trim());
  return list.filter((c) => {
    if (tab === "yes" && !c.spvEnabled) return false;
    if (tab === "no" && c.spvEnabled) return false;
    if (q === "") return true;
    return [c.legalName, c.cui, c.city].some((v) => searchKey(v).includes(q));
  });
}

/** Unix seconds as the local day, written as every screen writes a day ("—" for none). */
export function certificateDate(seconds: number): string {
  return formatDate(seconds) || "—";
}
