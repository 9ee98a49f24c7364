import { beforeEach, expect, it, vi } from "vitest";

const calls = vi.hoisted(() => ({ invokeCommand: vi.fn() }));
vi.mock("../../lib/invoke", () => calls);

import { api } from "../../lib/api";

beforeEach(() => {
  calls.invokeCommand.mockReset();
  calls.invokeCommand.mockResolvedValue(null);
});

it("the ledger page's commands get the argument objects their handlers read", async () => {
  await api.gl.postIncomeTax("c1", "2025-03-01", "2025-03-31");
  await api.gl.postAnnualClose("c1", 2025);
  await api.gl.partnerLedger("c1", "RO123", "2025-03-01", "2025-03-31");
  await api.gl.journalRegisterPage("c1", "2025-03-01", "2025-03-31", 200, 100);
  await api.gl.journalRegisterSearch("c1", "2025-03-01", "2025-03-31", 0, 100, "alfa");
  await api.gl.generalLedgerPage("c1", "2025-03-01", "2025-03-31", "5121", 100, 100);
  await api.gl.createManualJournal("c1", "2025-03-05", "x", [{ accountCode: "5121", debit: "100", credit: "" }]);
  await api.gl.deleteManualJournal("c1", "s1");
  await api.gl.unlockPeriod("c1", "2025-03");
  await api.accounts.update("a1", "c1", { active: false });
  expect(calls.invokeCommand.mock.calls).toEqual([
    // The tax is always estimated by the backend: the page sends no amount.
    ["post_income_tax", { companyId: "c1", periodFrom: "2025-03-01", periodTo: "2025-03-31", amount: null }],
    ["post_annual_close", { companyId: "c1", year: 2025 }],
    ["partner_ledger", { companyId: "c1", partnerCui: "RO123", periodFrom: "2025-03-01", periodTo: "2025-03-31" }],
    // The paged reads: the register's and an account's next page.
    ["journal_register", { companyId: "c1", periodFrom: "2025-03-01", periodTo: "2025-03-31", offset: 200, limit: 100 }],
    // A search is the backend's: the text goes with the page asked.
    ["journal_register", { companyId: "c1", periodFrom: "2025-03-01", periodTo: "2025-03-31", offset: 0, limit: 100, search: "alfa" }],
    ["general_ledger", { companyId: "c1", periodFrom: "2025-03-01", periodTo: "2025-03-31", accountCode: "5121", offset: 100, limit: 100 }],
    ["create_manual_journal", { companyId: "c1", date: "2025-03-05", description: "x", lines: [{ accountCode: "5121", debit: "100", credit: "" }] }],
    ["delete_manual_journal", { companyId: "c1", sourceId: "s1" }],
    ["unlock_period", { companyId: "c1", period: "2025-03" }],
    ["update_account", { id: "a1", companyId: "c1", input: { active: false } }],
  ]);
});
