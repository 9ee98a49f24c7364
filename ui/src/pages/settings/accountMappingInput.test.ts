import { describe, expect, it } from "vitest";
import { mappingInput } from "./AccountMappingCard";
import type { AccountMappingView } from "../../lib/api/types";

const row: AccountMappingView = {
  productType: "marfa",
  isOverride: false,
  stockAccount: "371",
  expenseAccount: "607",
  incomeAccount: "707",
  usesStock: true,
  retailCapable: true,
};

describe("the account-mapping panel", () => {
  it("sends typed codes unchanged, empty fields as null and the row's own flags", () => {
    expect(mappingInput(row, { stock: " 371 ", expense: "", income: "7071" })).toEqual({
      stockAccount: " 371 ",
      expenseAccount: null,
      incomeAccount: "7071",
      usesStock: true,
      retailCapable: true,
    });
    expect(mappingInput({ ...row, usesStock: false, retailCapable: false }, { stock: "", expense: "", income: "" })).toEqual({
      stockAccount: null,
      expenseAccount: null,
      incomeAccount: null,
      usesStock: false,
      retailCapable: false,
    });
  });
});
