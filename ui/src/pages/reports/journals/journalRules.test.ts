import { describe, expect, it } from "vitest";
import { journalFileName } from "./journalRules";

describe("the journal tabs", () => {
  it("propose the file names of the period", () => {
    expect(journalFileName("sales", "2026-03-01", "2026-03-31")).toBe("jurnal-vanzari-2026-03-01-2026-03-31.csv");
    expect(journalFileName("purchases", "2026-03-01", "2026-03-31")).toBe("jurnal-cumparari-2026-03-01-2026-03-31.csv");
  });
});
