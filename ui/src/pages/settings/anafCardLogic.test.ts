import { describe, expect, test } from "vitest";
import type { Certificate } from "../../lib/api/anaf";
import {
  certificateDay,
  certificateValid,
  emptyOAuthFields,
  saveAdvancedConfig,
  shownCertificate,
  signInErrorText,
} from "./anafCardLogic";

const cert = (id: string, isActive: boolean, expiresAt = 2_000_000_000): Certificate => ({
  id,
  companyId: "c1",
  keychainRef: `rovendra:c1`,
  issuedAt: 1_700_000_000,
  expiresAt,
  refreshableUntil: 1_800_000_000,
  isActive,
  lastRefreshedAt: null,
  lastUsedAt: null,
  createdAt: 1_700_000_000,
  updatedAt: 1_700_000_000,
});

describe("ANAF connection card", () => {
  test("shows the first active record, else the first one", () => {
    expect(shownCertificate([])).toBeNull();
    expect(shownCertificate(undefined)).toBeNull();
    expect(shownCertificate([cert("a", false), cert("b", true), cert("c", true)])?.id).toBe("b");
    expect(shownCertificate([cert("a", false), cert("b", false)])?.id).toBe("a");
  });

  test("a record is valid while its expiry lies ahead of now", () => {
    expect(certificateValid(cert("a", true, 1000), 999_999)).toBe(true);
    expect(certificateValid(cert("a", true, 1000), 1_000_000)).toBe(false);
  });

  test.each([
    [Date.UTC(2027, 2, 5, 12) / 1000, "05.03.2027"],
    [Date.UTC(2026, 11, 15, 12) / 1000, "15.12.2026"],
    [Date.UTC(2026, 0, 1, 12) / 1000, "01.01.2026"],
    [0, "—"],
    [null, "—"],
  ])("date %s reads %s", (unix, text) => {
    expect(certificateDay(unix)).toBe(text);
  });

  test.each([
    [{ kind: "Validation", message: "Date invalide: Conexiunea SPV nu este configurată" }, "Conexiunea SPV nu este configurată"],
    [{ kind: "Other", message: "keychain write meta: locked" }, "Eroare autorizare ANAF."],
    [{ kind: "Validation", message: "" }, "Eroare autorizare ANAF."],
    [new Error("boom"), "Eroare autorizare ANAF."],
    ["plain", "Eroare autorizare ANAF."],
  ])("a failed sign-in %j shows %s", (error, text) => {
    expect(signInErrorText(error, "Eroare autorizare ANAF.")).toBe(text);
  });

  test("saving writes all five fields as typed and the secret only when one was typed", async () => {
    const calls: string[] = [];
    const deps = {
      setSetting: async (k: string, v: string) => void calls.push(`${k}=${v}`),
      setSecret: async (s: string) => void calls.push(`secret=${s}`),
    };
    const fields = { ...emptyOAuthFields(), anaf_oauth_client_id: " mine ", anaf_oauth_callback_port: "9100" };
    expect(await saveAdvancedConfig(fields, "   ", deps)).toBe(false);
    expect(calls).toEqual([
      "anaf_oauth_client_id= mine ",
      "anaf_oauth_redirect_uri=",
      "anaf_oauth_callback_port=9100",
      "anaf_oauth_authorize_url=",
      "anaf_oauth_token_url=",
    ]);
    calls.length = 0;
    expect(await saveAdvancedConfig(fields, "  s3cret \n", deps)).toBe(true);
    expect(calls.at(-1)).toBe("secret=s3cret");
  });

  test("a refused setting stops the save before the secret is sent", async () => {
    const sent: string[] = [];
    const deps = {
      setSetting: async (k: string) => {
        if (k === "anaf_oauth_token_url") throw { kind: "Validation", message: "Date invalide: x" };
      },
      setSecret: async (s: string) => void sent.push(s),
    };
    await expect(saveAdvancedConfig(emptyOAuthFields(), "s", deps)).rejects.toEqual({ kind: "Validation", message: "Date invalide: x" });
    expect(sent).toEqual([]);
  });
});
