import { describe, expect, it } from "vitest";
import { argsOf, contractCount, emptyForm, filterContracts, nextStatuses, type Contract } from "./contractRules";

const base: Contract = {
  id: "k", companyId: "c", contactId: null, number: null, title: "", object: null, value: null, currency: "RON",
  startDate: "2026-01-01", endDate: null, status: "active", paymentTermsDays: null, autoRenew: false,
  renewalNoticeDays: 30, notes: null, createdAt: 0, updatedAt: 0,
};

describe("contracts screen", () => {
  it.each([
    [0, "0 contracte"], [1, "1 contract"], [2, "2 contracte"], [19, "19 contracte"], [20, "20 de contracte"],
    [101, "101 contracte"], [119, "119 contracte"], [120, "120 de contracte"], [200, "200 de contracte"],
  ])("counts %i as %s", (n, text) => expect(contractCount(n)).toBe(text));

  it("offers the moves of the status table only", () => {
    expect(nextStatuses("draft")).toEqual(["active", "terminated"]);
    expect(nextStatuses("expired")).toEqual(["active", "terminated"]);
    expect(nextStatuses("terminated")).toEqual([]);
  });

  it("filters by tab and by title, number or object", () => {
    const list = [
      { ...base, id: "1", title: "Mentenanță", number: "C-7" },
      { ...base, id: "2", title: "Chirie", status: "terminated", object: "Spațiu birou" },
    ];
    expect(filterContracts(list, "terminated", "").map((c) => c.id)).toEqual(["2"]);
    expect(filterContracts(list, "all", "c-7").map((c) => c.id)).toEqual(["1"]);
    expect(filterContracts(list, "all", "BIROU").map((c) => c.id)).toEqual(["2"]);
  });

  it("sends blanks as absent, the status only on creation", () => {
    const f = { ...emptyForm("2026-12-15"), title: " T ", paymentTermsDays: "x", renewalNoticeDays: "" };
    expect(argsOf("c", f)).toMatchObject({ title: "T", number: null, paymentTermsDays: null, renewalNoticeDays: 30, status: "active" });
    expect(argsOf("c", f, "k")).not.toHaveProperty("status");
  });
});
