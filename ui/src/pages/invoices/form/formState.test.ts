import { describe, expect, it } from "vitest";
import type { Contact } from "../../../lib/api/types";
import { dueDateAfterIssueMove, type FormState } from "./formState";

const form = (issueDate: string, dueDate: string, paymentTermDays?: number | null): FormState =>
  ({
    issueDate,
    dueDate,
    buyer: paymentTermDays === undefined ? null : ({ paymentTermDays } as Contact),
  }) as FormState;

describe("the due date when the issue date moves", () => {
  it.each([
    // A new invoice's 30 days go with its issue date, across a month and a year.
    ["no buyer, the form's 30 days", form("2026-12-31", "2027-01-30"), "2026-12-15", "2027-01-14"],
    ["a buyer with no term keeps the form's gap", form("2026-12-31", "2027-01-30", null), "2026-12-15", "2027-01-14"],
    // Across the end of summer time (25.10.2026) the count stays whole days.
    ["the gap across the summer-time change", form("2026-10-20", "2026-10-30"), "2026-10-24", "2026-11-03"],
    ["the buyer's term wins", form("2026-12-31", "2027-01-30", 15), "2026-12-15", "2026-12-30"],
    ["a due date before the issue date stays", form("2026-12-31", "2026-12-01"), "2026-12-15", "2026-12-01"],
    ["an unreadable issue date keeps the due date", form("", "2027-01-30"), "2026-12-15", "2027-01-30"],
  ])("%s", (_name, before, issueDate, due) => {
    expect(dueDateAfterIssueMove(before, issueDate)).toBe(due);
  });
});
