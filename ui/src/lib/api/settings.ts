// Installation-wide settings, one text per key, and the VAT rates table.

import { command } from "./entry";

/** A VAT rate of the rates table. */
export type VatRateRecord = { id: string; rate: string; active?: boolean };

/**
 * This machine's DUKIntegrator kit as the backend checked it on disk: the folder chosen, the
 * Java that runs it (chosen, or the one found on the PATH), the launcher's declared version,
 * the forms whose validator is there, and the first reason it cannot run (null: usable).
 */
export type DukValidatorState = {
  configured: boolean;
  usable: boolean;
  root: string | null;
  java: string | null;
  javaChosen: boolean;
  version: string | null;
  forms: string[];
  problem: string | null;
};

export const settings = {
  /** The stored text, or null when the key was never written. */
  get: command("get_setting(key)").as<(key: string) => string | null>(),
  set: command("set_setting(key, value)").as<(key: string, value: string) => null>(),
  getAll: command("get_all_settings").as<() => Record<string, string>>(),
  dukValidator: command("get_duk_validator").as<() => DukValidatorState>(),
  /** Checks the kit and stores it (java null: the one on the PATH); root null switches it off. */
  setDukValidator: command("set_duk_validator(root, java)").as<(root: string | null, java: string | null) => DukValidatorState>(),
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
