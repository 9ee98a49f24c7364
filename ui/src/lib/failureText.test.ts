import { describe, expect, it } from "vitest";
import { registerFailureText } from "./failureText";

const t = (key: string) => key;

describe("register lookup failures", () => {
  it.each([
    // Only the register's own "no such code" is "not found".
    [{ kind: "NotFound", message: "Înregistrare inexistentă" }, "anaf", "companies.lookup.notFound"],
    // The connection library's English never reaches the user.
    [{ kind: "Other", message: "could not connect to http://127.0.0.1:9/" }, "anaf", "companies.lookup.anafUnreachable"],
    [{ kind: "Other", message: "VIES request failed: could not connect to x" }, "vies", "companies.lookup.viesUnreachable"],
    [{ kind: "Other", message: "VIES response parse error: x" }, "vies", "companies.lookup.viesUnreachable"],
    ["BRIDGE_HTTP_500", "anaf", "companies.lookup.anafUnreachable"],
    [new Error("Failed to fetch"), "vies", "companies.lookup.viesUnreachable"],
    // What the user typed was refused: its own words.
    [{ kind: "Validation", message: "CUI invalid: abc" }, "anaf", "CUI invalid: abc"],
    // VIES's Romanian note about a member state's outage is kept.
    [
      { kind: "Other", message: "VIES: MS_UNAVAILABLE — serviciul VIES este temporar indisponibil. Încercați din nou." },
      "vies",
      "VIES: MS_UNAVAILABLE — serviciul VIES este temporar indisponibil. Încercați din nou.",
    ],
  ] as const)("%j from %s → %s", (error, service, text) => {
    expect(registerFailureText(error, service, t)).toBe(text);
  });
});
