import { createElement as h } from "react";
import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, it } from "vitest";
import "../../i18n";
import type { AccountLedger, AccountLedgerEntry } from "../../lib/api/accounting";
import { LedgerCards } from "./StatementTabs";

// A year of a busy company: the bank's account with 1,000 entries read, another with 3.
const entry = (n: number): AccountLedgerEntry => ({
  date: "2026-03-10",
  document: `EXT ${n}`,
  explanation: `Încasare ${n}`,
  contra: "4111",
  debit: "10.00",
  credit: "0.00",
  balance: (10 * n).toFixed(2),
  balanceSide: "D",
});
const account = (code: string, entries: number): AccountLedger => ({
  accountCode: code,
  accountName: code === "5121" ? "Conturi la bănci în lei" : "Clienți",
  openingDebit: "0.00",
  openingCredit: "0.00",
  entries: Array.from({ length: entries }, (_, i) => entry(i + 1)),
  entryCount: entries,
  totalDebit: (10 * entries).toFixed(2),
  totalCredit: "0.00",
  closingDebit: (10 * entries).toFixed(2),
  closingCredit: "0.00",
});

const drawn = (html: string, testId: string) => html.split(`data-testid="${testId}"`).length - 1;

describe("the general ledger's account cards", () => {
  // Drawn on the server nothing is in view yet: the page draws the rows in view once it has
  // laid the card out, and a spacer holds the place of the others.
  const html = renderToStaticMarkup(h(LedgerCards, { ledgers: [account("5121", 1000), account("4111", 3)] }));

  it("draw none of an account's entries before their place is known, a spacer the height of all of them", () => {
    // Drawn whole, the cards laid out 1,003 rows of seven cells for the twenty a screen shows.
    expect(drawn(html, "ledger-entry")).toBe(0);
    expect(html).toContain('style="height:40000px"');
    expect(html).toContain('style="height:120px"');
  });

  it("show each account's totals and closing under its entries, whatever is drawn", () => {
    expect(drawn(html, "ledger-total")).toBe(2);
    expect(html).toMatch(/data-testid="closing">10\.000,00 D</);
    expect(html).toMatch(/data-testid="closing">30,00 D</);
  });
});
