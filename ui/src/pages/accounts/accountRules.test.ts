import { describe, expect, it } from "vitest";
import type { Account } from "../../lib/api/types";
import { classLabel, dialogErrors, dialogInput, initialValues, pageView, startsGroup, toggleInput, visibleAccounts } from "./accountRules";

let seq = 0;
const account = (accountCode: string, accountName: string, accountClass: number | null, over: Partial<Account> = {}): Account => ({
  id: `id-${seq++}`,
  companyId: "c1",
  accountCode,
  accountName,
  accountClass,
  parentCode: null,
  active: true,
  createdAt: 1,
  updatedAt: 1,
  ...over,
});

describe("rows shown", () => {
  const chart = [
    account("419", "Clienți - creditori", 4),
    account("4111", "Clienți", 4),
    account("411", "Clienți", 4),
    account("X1", "Cont fără clasă", null),
    account("5121", "Conturi la bănci în lei", 5),
    account("101", "Capital", 1, { active: false }),
    account("1012", "Capital subscris vărsat", 1),
    account("10", "Capital și rezerve", 1),
  ];

  it("by class, accounts without class last, codes in the order people read them", () => {
    expect(visibleAccounts(chart, "all", "").map((a) => a.accountCode)).toEqual(["10", "101", "1012", "411", "419", "4111", "5121", "X1"]);
  });

  it("the search finds code or name in any case; the active tab drops inactive accounts", () => {
    expect(visibleAccounts(chart, "all", " CLIEN ").map((a) => a.accountCode)).toEqual(["411", "419", "4111"]);
    expect(visibleAccounts(chart, "all", "512").map((a) => a.accountCode)).toEqual(["5121"]);
    expect(visibleAccounts(chart, "active", "capital").map((a) => a.accountCode)).toEqual(["10", "1012"]);
  });

  it("a group row stands before the first row and at each change of class", () => {
    const rows = visibleAccounts(chart, "all", "");
    expect(rows.map((_, i) => startsGroup(rows, i))).toEqual([true, false, false, true, false, false, true, true]);
  });

  it("class labels", () => {
    expect(classLabel(4)).toEqual({ key: "accounts.class.4" });
    expect(classLabel(12)).toEqual({ key: "accounts.class.generic", n: 12 });
    expect(classLabel(null)).toEqual({ key: "accounts.class.none" });
  });

  it("120 accounts make three pages; on page 3 the buttons are 1, 2, 3", () => {
    expect(pageView(120, 3)).toEqual({ page: 3, pages: 3, first: 101, last: 120, buttons: [1, 2, 3] });
    expect(pageView(120, 1)).toMatchObject({ first: 1, last: 50 });
  });
});

describe("what the page sends", () => {
  it("the switch turns `active` over and leaves an absent class or parent absent", () => {
    expect(toggleInput(account("4111", "Clienți", 4, { parentCode: "411" }))).toEqual({
      accountCode: "4111",
      accountName: "Clienți",
      accountClass: 4,
      parentCode: "411",
      active: false,
    });
    expect(toggleInput(account("X", "Y", null, { active: false }))).toEqual({ accountCode: "X", accountName: "Y", active: true });
  });

  it("the dialog trims code, name and parent, sends no parent when emptied and no class for none", () => {
    const edited = { ...initialValues(account("4111", "Clienți", 4, { parentCode: "411" })), parentCode: "  ", accountName: " Clienți interni " };
    expect(dialogInput(edited)).toEqual({ accountCode: "4111", accountName: "Clienți interni", accountClass: 4, active: true });
    expect(dialogInput({ accountCode: " 4282 ", accountClass: "", accountName: "Alte creanțe", parentCode: " 428 ", active: false })).toEqual({
      accountCode: "4282",
      accountName: "Alte creanțe",
      parentCode: "428",
      active: false,
    });
  });

  it("a new account starts active; blank code or name is refused under its field", () => {
    expect(initialValues(null).active).toBe(true);
    expect(dialogErrors({ ...initialValues(null), accountCode: "  ", accountName: "" })).toEqual({
      code: "accounts.modal.codeRequired",
      name: "accounts.modal.nameRequired",
    });
    expect(dialogErrors({ ...initialValues(null), accountCode: "401", accountName: "Furnizori" })).toEqual({ code: "", name: "" });
  });
});
