import { describe, expect, it } from "vitest";
import type { DukValidatorState } from "../../lib/api/settings";
import { dukChip, dukDetails, javaDescription } from "./dukLogic";

const k = (key: string, values?: Record<string, unknown>) => `${key}${values ? JSON.stringify(values) : ""}`;

const usable: DukValidatorState = {
  configured: true,
  usable: true,
  root: "/opt/duk",
  java: "/usr/bin/java",
  javaChosen: false,
  version: "1.4.7",
  forms: ["D300", "D394"],
  problem: null,
};

describe("the validator card", () => {
  it("says whether the kit runs, is missing or cannot run", () => {
    expect(dukChip(undefined)).toEqual({ kind: "wait", key: "notConfigured" });
    expect(dukChip({ ...usable, configured: false, usable: false, root: null })).toEqual({ kind: "wait", key: "notConfigured" });
    expect(dukChip(usable)).toEqual({ kind: "paid", key: "usable" });
    expect(dukChip({ ...usable, usable: false, problem: "x" })).toEqual({ kind: "late", key: "broken" });
  });

  it("names the Java that runs it and where it came from", () => {
    expect(javaDescription(usable, k)).toBe('duk.java.fromPath{"path":"/usr/bin/java"}');
    expect(javaDescription({ ...usable, javaChosen: true }, k)).toBe('duk.java.chosen{"path":"/usr/bin/java"}');
    expect(javaDescription({ ...usable, java: null }, k)).toBe("duk.java.notFound");
  });

  it("shows the version and the forms, or the reason it cannot run", () => {
    expect(dukDetails(usable, k)).toBe('duk.check.version{"version":"1.4.7"} · duk.check.forms{"forms":"D300, D394"}');
    expect(dukDetails({ ...usable, version: null }, k)).toBe('duk.check.noVersion · duk.check.forms{"forms":"D300, D394"}');
    expect(dukDetails({ ...usable, usable: false, problem: "Lipsește jar-ul." }, k)).toBe("Lipsește jar-ul.");
  });
});
