import { describe, expect, test } from "vitest";
import { sampleCell, sampleColumns } from "./importSample";

describe("the import preview's sample rows", () => {
  test("no id column, the columns a user reads first", () => {
    const rows = [{ direction: "ISSUED", error: null, id: "01a2bfb9-0000-7000-8000-000000000001", issue_date: "2026-03-05", resolution: "NEW", series: "FCT 12", total_amount: "1210.5" }];
    expect(sampleColumns(rows)).toEqual(["series", "issue_date", "direction", "total_amount", "resolution", "error"]);
    expect(sampleColumns([{ account_code: "371", account_name: "Mărfuri", batch_id: "x", id: "y" }])).toEqual(["account_code", "account_name"]);
  });

  test.each([
    ["resolution", "DUP_IN_BATCH", "t:shared.import.preview.resolution.DUP_IN_BATCH"],
    ["direction", "received", "t:shared.import.preview.direction.RECEIVED"],
    ["issue_date", "2026-03-05", "05.03.2026"],
    ["total_amount", "1210.5", "1.210,50"],
    ["total_amount", "n/a", "n/a"],
    ["legal_name", null, "—"],
    ["error", "Partener 01a2bfb9-d487-74f1-ac1c-7e7fbcd41f7a negăsit", "Partener negăsit"],
  ])("%s %j shows as %j", (key, value, shown) => {
    expect(sampleCell(key, value)).toBe(shown);
  });
});
