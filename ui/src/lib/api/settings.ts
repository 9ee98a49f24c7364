// Installation-wide settings, one text per key, and the VAT rates table.

import { command } from "./entry";

/** A VAT rate of the rates table. */
export type VatRateRecord = { id: string; rate: string; active?: boolean };

export const settings = {
  /** The stored text, or null when the key was never written. */
  get: command("get_setting(key)").as<(key: string) => string | null>(),
  set: command("set_setting(key, value)").as<(key: string, value: string) => null>(),
  getAll: command("get_all_settings").as<() => Record<string, string>>(),
} as const;

export const vatRates = {
  list: command("list_vat_rates(activeOnly?)").as<(activeOnly?: boolean) => VatRateRecord[]>(),
  get: "get_vat_rate(id)",
  note: "vat_rate_note(ratePct, issueDate)",
  create: "create_vat_rate(input)",
  update: "update_vat_rate(id, input)",
  delete: "delete_vat_rate(id)",
  setActive: "set_vat_rate_active(id, active)",
} as const;
