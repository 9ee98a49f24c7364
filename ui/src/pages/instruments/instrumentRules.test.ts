import { describe, expect, test } from "vitest";
import type { PaymentInstrument } from "../../lib/api/treasury";
import { chipStyle, createArgs, discountArgs, discountReady, filterInstruments, formErrors, initialForm, rowActions, tabCounts, updateArgs } from "./instrumentRules";

function instrument(id: string, over: Partial<PaymentInstrument> = {}): PaymentInstrument {
  return {
    id,
    companyId: "c1",
    kind: "CEC",
    direction: "received",
    partnerId: null,
    partnerCui: null,
    number: null,
    amount: "250.00",
    currency: "RON",
    issueDate: "2026-03-10",
    scadenta: null,
    status: "registered",
    discountAmount: null,
    commissionAmount: null,
    notes: null,
    createdAt: 0,
    updatedAt: 0,
    ...over,
  };
}

test.each([
  ["BO", "received", "registered", ["deposit", "discount", "edit", "delete"]],
  ["BO", "received", "deposited", ["collect", "dishonor", "discount", "delete"]],
  ["CEC", "received", "registered", ["deposit", "edit", "delete"]],
  ["CEC", "received", "deposited", ["collect", "dishonor", "delete"]],
  ["CEC", "issued", "registered", ["pay", "edit", "delete"]],
  ["BO", "issued", "registered", ["pay", "edit", "delete"]],
  ["BO", "received", "discounted", ["delete"]],
  ["CEC", "received", "collected", ["delete"]],
  ["BO", "issued", "paid", ["delete"]],
  ["CEC", "received", "dishonored", ["delete"]],
])("a %s %s %s offers %j", (kind, direction, status, actions) => {
  expect(rowActions({ kind, direction, status })).toEqual(actions);
});

test.each([
  ["registered", "sent"],
  ["deposited", "sent"],
  ["discounted", "paid"],
  ["collected", "paid"],
  ["paid", "paid"],
  ["dishonored", "over"],
  ["archived", "sent"],
])("status %s has the chip style %s", (status, style) => {
  expect(chipStyle(status)).toBe(style);
});

describe("tabs and search", () => {
  const rows = [
    instrument("1", { kind: "BO", number: "BO-7", partnerCui: "RO12345678", scadenta: "2026-06-01", status: "deposited" }),
    instrument("2", { number: "CEC-001", partnerCui: "RO99887760", direction: "issued", status: "paid", amount: "1234.56" }),
    instrument("3", { number: null, partnerCui: null, status: "dishonored" }),
  ];
  const roLabel = (kind: string) => ({ CEC: "CEC", BO: "Bilet la ordin" })[kind] ?? kind;
  const enLabel = (kind: string) => ({ CEC: "Cheque (CEC)", BO: "Promissory note (BO)" })[kind] ?? kind;

  test("counts over the whole list", () => {
    expect(tabCounts(rows)).toEqual({ all: 3, received: 2, issued: 1, active: 1, settled: 2 });
  });

  test.each([
    ["all", "ro12", roLabel, ["1"]],
    ["all", "bilet", roLabel, ["1"]],
    ["all", "bilet", enLabel, []],
    ["all", "promissory", enLabel, ["1"]],
    ["all", "cec-0", roLabel, ["2"]],
    ["all", "1234.5", roLabel, ["2"]],
    ["settled", "cec", roLabel, ["2", "3"]],
    ["issued", "", roLabel, ["2"]],
    ["active", "  ", roLabel, ["1"]],
  ] as const)("tab %s, search %j", (tab, search, label, ids) => {
    expect(filterInstruments(rows, tab, search, label).map((r) => r.id)).toEqual(ids);
  });
});

describe("the form", () => {
  const today = "2026-03-10";
  test("every failing rule at once, nothing else", () => {
    const fresh = initialForm(null, today);
    expect(fresh).toMatchObject({ kind: "CEC", direction: "received", currency: "RON", issueDate: today });
    expect(formErrors(fresh)).toEqual({ amount: "pi.validate.amount" });
    expect(formErrors({ ...fresh, amount: "0", issueDate: "", kind: "BO" })).toEqual({
      amount: "pi.validate.amount",
      issueDate: "pi.validate.issueDate",
      scadenta: "pi.validate.scadenta",
    });
    expect(formErrors({ ...fresh, amount: "250", scadenta: "2026-04-01" })).toEqual({ scadenta: "pi.validate.scadentaCec" });
    expect(formErrors({ ...fresh, amount: "250", kind: "BO", scadenta: "2026-04-01" })).toEqual({});
  });

  test("sent as typed, empty texts as null, always in lei; a cheque never carries a maturity", () => {
    const values = { ...initialForm(null, today), amount: "250.00", partnerCui: "RO12345678", currency: "EUR", scadenta: "2026-04-01" };
    expect(createArgs(values, "c1")).toEqual({
      companyId: "c1",
      kind: "CEC",
      direction: "received",
      partnerCui: "RO12345678",
      number: null,
      amount: "250.00",
      currency: "RON",
      issueDate: today,
      scadenta: null,
      notes: null,
    });
    const edited = initialForm(instrument("9", { kind: "BO", scadenta: "2026-06-01", number: "BO-1" }), today);
    expect(updateArgs({ ...edited, notes: "x" }, "9", "c1")).toEqual({
      id: "9",
      companyId: "c1",
      partnerCui: null,
      number: "BO-1",
      amount: "250.00",
      currency: "RON",
      issueDate: "2026-03-10",
      scadenta: "2026-06-01",
      notes: "x",
    });
  });

  test("the discount needs a date and a discount above 0; an empty commission goes as null", () => {
    expect([discountReady("2026-05-20", "0"), discountReady("2026-05-20", "0.01"), discountReady("", "150"), discountReady("2026-05-20", "")]).toEqual([false, true, false, false]);
    expect(discountArgs("b1", "c1", "2026-05-20", "150.00", "")).toEqual({ id: "b1", companyId: "c1", date: "2026-05-20", discountAmount: "150.00", commissionAmount: null });
    expect(discountArgs("b1", "c1", "2026-05-20", "150.00", "25.00").commissionAmount).toBe("25.00");
  });
});
