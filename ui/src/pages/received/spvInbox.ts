// The SPV inbox card's rules: the look of a category's chip and the summonses to warn about.

import type { SpvInboxItem } from "../../lib/api/anaf";

export const SPV_CATEGORIES = ["recipisa", "notificare", "somatie", "decizie", "factura", "altele"] as const;

export type ChipTone = "paid" | "late" | "wait" | "sent";

export function categoryTone(category: string): ChipTone {
  if (category === "somatie") return "late";
  if (category === "recipisa") return "paid";
  if (category === "decizie" || category === "notificare") return "wait";
  return "sent";
}

/** The translation key of a category's label, or none for one the card does not know. */
export function categoryKey(category: string): string | null {
  return (SPV_CATEGORIES as readonly string[]).includes(category) ? `shared.spvInbox.cat.${category}` : null;
}

export function summonsCount(items: Pick<SpvInboxItem, "category">[]): number {
  return items.filter((item) => item.category === "somatie").length;
}

export const SPV_DAY_OPTIONS = [7, 30, 60] as const;
