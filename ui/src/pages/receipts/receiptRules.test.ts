import { describe, expect, it } from "vitest";
import { createdNoticeKey, deleteQuestionKey, exceedsOpen, initials, openAmount, pager, receiptDate, receiptInput, type ReceiptForm } from "./receiptRules";

describe("receipt rules", () => {
  it("writes the day as every screen does, and an impossible one as it came", () => {
    expect(receiptDate("2026-01-15")).toBe("15.01.2026");
    expect(receiptDate("2026-12-01")).toBe("01.12.2026");
    expect(receiptDate("2026-13-01")).toBe("2026-13-01");
    expect(receiptDate("")).toBe("—");
    expect(receiptDate(null)).toBe("—");
  });

  it("takes the initials of the first two words", () => {
    expect(initials("Țesătoria Ștefan SRL")).toBe("ȚȘ");
    expect(initials("  ion   popescu ")).toBe("IP");
    expect(initials("Unu")).toBe("U");
  });

  it("pages 25 rows at a time with at most five buttons", () => {
    expect(pager(26, 1)).toEqual({ page: 1, pages: 2, first: 1, last: 25, buttons: [1, 2] });
    expect(pager(26, 2)).toMatchObject({ first: 26, last: 26 });
    // The 26th deleted while on page 2: back to page 1.
    expect(pager(25, 2)).toMatchObject({ page: 1, pages: 1, first: 1, last: 25 });
    expect(pager(0, 1)).toEqual({ page: 1, pages: 1, first: 0, last: 0, buttons: [1] });
    const twelve = 12 * 25;
    expect(pager(twelve, 7).buttons).toEqual([5, 6, 7, 8, 9]);
    expect(pager(twelve, 1).buttons).toEqual([1, 2, 3, 4, 5]);
    expect(pager(twelve, 12).buttons).toEqual([8, 9, 10, 11, 12]);
  });

  const form: ReceiptForm = {
    amount: " 150.5 ",
    currency: "EUR",
    issueDate: "2026-12-15",
    series: "  ",
    payerName: "  ",
    notes: " ",
    contactId: null,
    invoiceId: null,
  };

  it("sends a blank series as CH and leaves blank texts out", () => {
    expect(receiptInput(form)).toEqual({ input: { amount: "150.5", issueDate: "2026-12-15", series: "CH", currency: "EUR" } });
    expect(receiptInput({ ...form, payerName: " Ion ", notes: " avans ", contactId: "c1", invoiceId: "i1", series: " A " })).toEqual({
      input: { amount: "150.5", issueDate: "2026-12-15", series: "A", currency: "EUR", payerName: "Ion", notes: "avans", contactId: "c1", invoiceId: "i1" },
    });
  });

  it("stops an amount that is empty or not positive and a blank date", () => {
    for (const amount of ["", "  ", "0", "-3", "abc"]) expect(receiptInput({ ...form, amount })).toEqual({ error: "amountPositive" });
    expect(receiptInput({ ...form, issueDate: " " })).toEqual({ error: "dateRequired" });
  });
});

describe("what the picked invoice still has open", () => {
  it.each([
    ["1190.00", "0", "1190.00"],
    ["1190.00", "190.01", "999.99"],
    ["100.00", "100.00", "0.00"],
    ["100.00", "120.00", "0.00"], // overpaid: nothing is open
    ["0.1", "0.2", "0.00"],
  ])("total %s, paid %s: %s open", (total, paid, open) => {
    expect(openAmount(total, paid)).toBe(open);
  });

  it("asks before a receipt for more than is open, exactly to the ban", () => {
    expect(exceedsOpen("999.99", "999.99")).toBe(false);
    expect(exceedsOpen("1000.00", "999.99")).toBe(true);
    expect(exceedsOpen("5000", null)).toBe(false);
  });
});

describe("a receipt for an invoice", () => {
  it("says that it records the invoice's cash payment, and that deleting it removes the payment", () => {
    expect(createdNoticeKey({ invoiceId: "inv-1" })).toBe("notify.createdWithPayment");
    expect(createdNoticeKey({})).toBe("notify.created");
    expect(createdNoticeKey({ invoiceId: null })).toBe("notify.created");
    expect(deleteQuestionKey({ invoiceId: "inv-1" })).toBe("confirm.deleteWithPaymentMsg");
    expect(deleteQuestionKey({ invoiceId: null })).toBe("confirm.deleteMsg");
  });
});
