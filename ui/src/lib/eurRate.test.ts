import { describe, expect, test } from "vitest";
import { resolveCeilingRate } from "./eurRate";

const fail = (message: string) => () => Promise.reject({ kind: "Other", message });
const describeError = (e: unknown) => (e as { message: string }).message;

describe("the EUR rate of the ceilings", () => {
  test.each([
    ["the central bank answers", () => Promise.resolve(5.0123), () => Promise.resolve({ rate: "5.0985" }), { rate: 5.0123, source: "bnr" }],
    ["the central bank fails: the fiscal table", fail("Eroare rețea BNR"), () => Promise.resolve({ rate: "5.0985" }), { rate: 5.0985, source: "table" }],
    ["the central bank answers no rate: the fiscal table", () => Promise.resolve(0), () => Promise.resolve({ rate: "4.9741" }), { rate: 4.9741, source: "table" }],
    ["neither: no rate, both reasons", fail("Eroare rețea BNR"), fail("Cursul EUR … nu este cunoscut de program."), { rate: null, reasons: ["Eroare rețea BNR", "Cursul EUR … nu este cunoscut de program."] }],
  ])("%s", async (_, bnr, table, expected) => {
    expect(await resolveCeilingRate(2026, bnr, table, describeError)).toEqual(expected);
  });

  test("asks the central bank for 31 December and the table for the year before", async () => {
    const asked: unknown[] = [];
    await resolveCeilingRate(
      2026,
      (currency, date) => (asked.push([currency, date]), Promise.reject({ kind: "Other", message: "x" })),
      (year) => (asked.push(year), Promise.resolve({ rate: "5.0985" })),
      describeError,
    );
    expect(asked).toEqual([["EUR", "2025-12-31"], 2025]);
  });
});
