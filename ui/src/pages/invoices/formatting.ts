// Dates and amounts as the invoice screens write them, whatever the interface language.

import { formatDate, formatDateTime } from "../../lib/format";

export const MONTH_ABBR = ["ian", "feb", "mar", "apr", "mai", "iun", "iul", "aug", "sep", "oct", "nov", "dec"] as const;

/** A calendar day as every screen writes it (05.03.2025); an empty or unreadable day gives "—". */
export function formatDay(value: string | null | undefined): string {
  return formatDate(value) || "—";
}

/** Unix seconds as the local day and time: "05.03.2025, 14:07"; missing or 0 gives "—". */
export function formatUnix(seconds: number | null | undefined): string {
  return formatDateTime(seconds ?? null) || "—";
}

export { initials } from "../../lib/format";
