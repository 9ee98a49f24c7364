// Rules of the ANAF connection card: which authorisation record it shows, how its dates
// read, what a failed sign-in says, and the save of the advanced OAuth configuration.

import type { Certificate } from "../../lib/api/anaf";
import { ownMessage } from "../../lib/invoke";
import { formatDate } from "../../lib/format";

export const OAUTH_SETTING_KEYS = [
  "anaf_oauth_client_id",
  "anaf_oauth_redirect_uri",
  "anaf_oauth_callback_port",
  "anaf_oauth_authorize_url",
  "anaf_oauth_token_url",
] as const;
export type OAuthSettingKey = (typeof OAUTH_SETTING_KEYS)[number];
export type OAuthFields = Record<OAuthSettingKey, string>;

export const DEFAULT_AUTHORIZE_URL = "https://logincert.anaf.ro/anaf-oauth2/v1/authorize";
export const DEFAULT_TOKEN_URL = "https://logincert.anaf.ro/anaf-oauth2/v1/token";

export function emptyOAuthFields(): OAuthFields {
  return Object.fromEntries(OAUTH_SETTING_KEYS.map((k) => [k, ""])) as OAuthFields;
}

/** The record the card shows: the first active one, else the first one. */
export function shownCertificate(list: readonly Certificate[] | undefined): Certificate | null {
  if (!list || list.length === 0) return null;
  return list.find((c) => c.isActive) ?? list[0];
}

export function certificateValid(c: Certificate, nowMs: number): boolean {
  return c.expiresAt * 1000 > nowMs;
}

/** "05.03.2027" from Unix seconds, as every screen writes a day; "—" for a missing or zero date. */
export function certificateDay(unixSeconds: number | null | undefined): string {
  if (typeof unixSeconds !== "number" || !Number.isFinite(unixSeconds) || unixSeconds === 0) return "—";
  return formatDate(unixSeconds) || "—";
}

/** A refused sign-in explains itself; anything else gets the card's own sentence. */
export function signInErrorText(error: unknown, fallback: string): string {
  if (error !== null && typeof error === "object" && "kind" in error && "message" in error) {
    const { kind, message } = error as { kind: unknown; message: unknown };
    if (kind === "Validation" && typeof message === "string" && ownMessage(kind, message) !== "") return ownMessage(kind, message);
  }
  return fallback;
}

export type AdvancedSaveDeps = {
  setSetting: (key: string, value: string) => Promise<unknown>;
  setSecret: (secret: string) => Promise<unknown>;
};

/**
 * Writes the five fields as typed (an empty one writes an empty value, which the backend
 * reads as its default), then the secret only when something other than blanks was typed.
 * Answers whether a secret was sent.
 */
export async function saveAdvancedConfig(fields: OAuthFields, secret: string, deps: AdvancedSaveDeps): Promise<boolean> {
  await Promise.all(OAUTH_SETTING_KEYS.map((key) => deps.setSetting(key, fields[key])));
  const trimmed = secret.trim();
  if (trimmed === "") return false;
  await deps.setSecret(trimmed);
  return true;
}
