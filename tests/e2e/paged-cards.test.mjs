// Long cards read a page at a time in the real program. A product with 450 movements made
// through the commands: its stock card reads 200 rows, draws only those in view, reads the
// next pages as its frame is scrolled to their end, and its totals and balance are the whole
// card's from the first page on. A bank account with 130 entries in the month after notes in
// earlier months: its general ledger reads 100, draws those in view, opens on the earlier
// months' balance, reads the rest when asked, and the last entry's running balance is the closing.

import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { activateCompany, eventually, launchBrowser, limit, navTo, passSignIn, realErrors, startTavorin, walkTools, watchErrors } from "./harness.mjs";

const MOVEMENTS = 450;
const NOTES = 130;
const ro = (n, digits) => new Intl.NumberFormat("ro-RO", { minimumFractionDigits: digits, maximumFractionDigits: digits === 0 ? 3 : digits }).format(n);

describe("long cards read a page at a time", () => {
  let server;
  let browser;
  let page;
  let errors;
  let company;
  // The bodies of the card's reads, in order.
  const cardReads = [];

  const command = walkTools(() => server).ipc;

  before(async () => {
    server = await startTavorin();
    browser = await launchBrowser();
    page = await (await browser.newContext({ viewport: { width: 1440, height: 900 } })).newPage();
    await page.clock.setFixedTime(new Date(2026, 11, 15, 10, 0));
    errors = watchErrors(page);
    page.on("request", (request) => {
      if (new URL(request.url()).pathname === "/ipc/stock_ledger") cardReads.push(JSON.parse(request.postData() ?? "{}"));
    });
    await page.goto(`${server.baseUrl}#token=${server.token}`);
    await passSignIn(page);
    company = await command("create_company", {
      input: { cui: "RO12345674", legalName: "Ștefan Țesătorie SRL", address: "Str. Lânii 4", city: "Brașov", county: "Brașov", vatPayer: true },
    });
    await command("seed_standard_accounts", { companyId: company.id });
    await activateCompany(page, company.id);
  });

  after(async () => {
    await browser?.close();
    await server?.stop();
  });

  test("the stock card reads its rows as they are scrolled to, its totals the whole card's", async () => {
    const product = await command("create_product", { companyId: company.id, input: { name: "Cafea boabe", code: "CAF-1", unit: "kg", unitPrice: "80" } });
    // Three movements a day from 1 January: two receipts of 10 kg at 5.00 lei, one issue of 4 kg.
    for (let i = 0; i < MOVEMENTS; i++) {
      const day = new Date(Date.UTC(2026, 0, 1 + Math.floor(i / 3))).toISOString().slice(0, 10);
      const receipt = i % 3 !== 2;
      const input = { companyId: company.id, productId: product.id, entryDate: day, qty: receipt ? "10" : "4", docType: receipt ? "NIR" : "BC", docRef: `${receipt ? "NIR" : "BC"} ${i + 1}` };
      if (receipt) input.unitCost = "5";
      await command(receipt ? "record_stock_receipt" : "record_stock_issue", { input });
    }
    await navTo(page, "articole");
    const card = page.getByTestId("stock-card");
    await card.waitFor();
    await eventually(() => card.innerText(), /Fișa de magazie \(gestiune\) — Cafea boabe/);
    const frame = card.getByTestId("stock-ledger-frame");
    const rows = card.getByTestId("stock-ledger-row");
    await rows.first().waitFor({ timeout: limit(10_000) });
    // 300 receipts of 10 kg at 5.00 lei, 150 issues of 4 kg at the same average cost: 2,400 kg
    // worth 12,000.00 lei are left. The whole card's figures from its first page.
    const reading = card.getByTestId("stock-ledger-reading");
    await eventually(() => reading.innerText(), "200 din 450 mișcări citite; restul se citesc la derulare.");
    assert.equal(await card.getByTestId("stock-total-in").innerText(), `+${ro(3000, 0)} · ${ro(15000, 2)}`);
    assert.equal(await card.getByTestId("stock-total-out").innerText(), `-${ro(600, 0)} · ${ro(3000, 2)}`);
    assert.equal(await card.getByTestId("stock-balance").innerText(), `${ro(2400, 0)} · ${ro(12000, 2)}`);
    assert.deepEqual(
      cardReads.map((b) => [b.offset, b.limit]),
      [[0, 200]],
    );
    // Only the rows in the frame's view and a margin are drawn.
    const drawn = await rows.count();
    assert.ok(drawn >= 10 && drawn < 200, `${drawn} rows drawn`);

    // Scrolled to the end of the rows read, the card reads the next page, then the last.
    const toEnd = () => frame.evaluate((box) => box.scrollTo(0, box.scrollHeight));
    for (const shown of [400, 450]) {
      await eventually(async () => {
        await toEnd();
        return cardReads.length > 0 && cardReads.at(-1).offset + 200 >= shown;
      }, true);
    }
    await eventually(async () => {
      await toEnd();
      return reading.count();
    }, 0);
    assert.deepEqual(
      cardReads.map((b) => b.offset),
      [0, 200, 400],
    );
    // The last row drawn is the card's last: its running figures are the balance and the stock on hand.
    await eventually(async () => {
      await toEnd();
      const cells = await rows.last().locator("td").allInnerTexts();
      return [cells[1], ...cells.slice(-2)].map((c) => c.trim());
    }, [`Ieșire · BC ${MOVEMENTS}`, ro(2400, 0), ro(12000, 2)]);
    assert.ok((await rows.count()) < MOVEMENTS, "the rows out of view are not drawn");
    assert.deepEqual(await command("stock_on_hand", { companyId: company.id, productId: product.id, gestiuneId: null }), ["2400.000000", "12000.00"]);
    assert.equal(await card.getByTestId("stock-balance").innerText(), `${ro(2400, 0)} · ${ro(12000, 2)}`);
    assert.deepEqual(realErrors(errors), []);
  });

  test("the general ledger lists an account's first entries and the rest when asked, from the stored opening to its closing", async () => {
    const note = (date, amount) =>
      command("create_manual_journal", {
        companyId: company.id,
        date,
        description: `Depunere ${date}`,
        lines: [
          { accountCode: "5121", debit: amount, credit: "" },
          { accountCode: "411", debit: "", credit: amount },
        ],
      });
    // Earlier months: 3 x 100.00 in the bank before December.
    for (const date of ["2026-03-10", "2026-07-01", "2026-11-30"]) await note(date, "100.00");
    // December: 130 deposits of 1.01 to 2.30 lei (the n-th of 1.00 + n / 100), 1,014.65 lei.
    for (let n = 1; n <= NOTES; n++) await note(`2026-12-${String(1 + (n % 28)).padStart(2, "0")}`, (1 + n / 100).toFixed(2));
    await navTo(page, "contabilitate");
    await page.getByRole("tab", { name: "Cartea mare", exact: true }).click();
    const bank = page.locator('[data-testid="ledger-card"][data-code="5121"]');
    await bank.waitFor({ timeout: limit(10_000) });
    // The customers' card comes first and is as long: the bank's entries are drawn once its
    // card is scrolled to, and only those in view (and a margin) of the 100 read.
    await bank.getByTestId("opening").scrollIntoViewIfNeeded();
    await bank.getByTestId("ledger-entry").first().waitFor({ timeout: limit(10_000) });
    const drawn = await bank.getByTestId("ledger-entry").count();
    assert.ok(drawn > 0 && drawn < 100, `${drawn} entries drawn`);
    await eventually(() => bank.getByTestId("opening").innerText(), `${ro(300, 2)} D`);
    // 300.00 + 130 + (1 + ... + 130) / 100 = 300.00 + 130.00 + 85.15 = 515.15.
    await eventually(() => bank.getByTestId("closing").innerText(), `${ro(515.15, 2)} D`);
    const more = bank.getByTestId("ledger-more");
    await eventually(() => more.innerText(), /100 din 130 de rânduri ale contului\s+Afișează încă 30 de rânduri/);
    await more.getByRole("button", { name: "Afișează încă 30 de rânduri" }).click();
    await eventually(() => bank.getByTestId("ledger-more").count(), 0);
    // Scrolled to the card's end: its last entries are drawn, the last one's balance the closing.
    await bank.getByTestId("ledger-total").scrollIntoViewIfNeeded();
    await eventually(
      () => bank.getByTestId("ledger-entry").last().innerText(),
      new RegExp(`${ro(515.15, 2).replace(".", "\\.")} D$`),
    );
    assert.ok((await bank.getByTestId("ledger-entry").count()) < NOTES);
    await eventually(() => bank.getByTestId("closing").innerText(), `${ro(515.15, 2)} D`);
    assert.deepEqual(realErrors(errors), []);
  });
});
