// A long invoice list draws only the rows in its frame's view and a margin: 150 drafts made
// through the commands, the list shows a part of them with spacers that keep the scrollbar
// the whole list's, scrolling draws the rows come into view, and a row's tick box keeps its
// state when the row is drawn again.

import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { activateCompany, eventually, launchBrowser, limit, passSignIn, realErrors, startTavorin, walkTools, watchErrors } from "./harness.mjs";

const COUNT = 150;

describe("a long invoice list", () => {
  let server;
  let browser;
  let page;
  let errors;

  const command = walkTools(() => server).ipc;

  before(async () => {
    server = await startTavorin();
    browser = await launchBrowser();
    page = await (await browser.newContext({ viewport: { width: 1280, height: 800 } })).newPage();
    errors = watchErrors(page);
    await page.goto(`${server.baseUrl}#token=${server.token}`);
    await passSignIn(page);
    const company = await command("create_company", {
      input: { cui: "RO12345674", legalName: "Ștefan Țesătorie SRL", address: "Str. Lânii 4", city: "Brașov", county: "Brașov", vatPayer: true, invoiceSeries: "FACT", iban: "RO49AAAA1B31007593840000" },
    });
    const buyer = await command("create_contact", {
      input: { companyId: company.id, contactType: "CUSTOMER", legalName: "Alfa Construcții SA", cui: "RO99887760", country: "RO", city: "Cluj-Napoca" },
    });
    for (let i = 0; i < COUNT; i++) {
      await command("create_invoice_draft", {
        input: {
          companyId: company.id, contactId: buyer.id, series: "FACT", number: null, issueDate: "2026-12-10", dueDate: "2027-01-15", currency: "RON", exchangeRate: null,
          notes: null, paymentMeansCode: "30", invoiceKind: null,
          lines: [{ name: "Servicii de consultanță", description: null, quantity: 1, unit: "buc", unitPrice: 100 + i, vatRate: 21, vatCategory: "S", cpvCode: null, art331Code: null, revenueKind: null }],
        },
      });
    }
    await activateCompany(page, company.id);
  });

  after(async () => {
    await browser?.close();
    await server?.stop();
  });

  const frame = () =>
    page.evaluate(() => {
      const content = document.querySelector(".content");
      const rows = [...document.querySelectorAll("[data-testid=invoice-row]")];
      return {
        drawn: rows.length,
        numbers: rows.map((r) => r.querySelector("td:nth-child(2)").textContent.trim()),
        scrollHeight: content.scrollHeight,
        bodyHeight: document.querySelector("[data-testid=invoices-table] tbody").getBoundingClientRect().height,
      };
    });
  const scrollTo = (top) => page.evaluate((y) => document.querySelector(".content").scrollTo(0, y), top);

  test("draws the rows in view, and the others as they come into view", async () => {
    const answered = page.waitForResponse((r) => new URL(r.url()).pathname === "/ipc/list_invoices");
    await page.locator("[data-nav=facturi-emise]").click();
    await page.getByTestId("invoice-row").first().waitFor({ timeout: limit(10_000) });
    await eventually(() => page.getByTestId("invoices-subtitle").innerText(), /^150 de facturi/);
    // The list asks for its brief rows: what it shows, filters, sums and searches.
    const answer = await answered;
    assert.equal(JSON.parse(answer.request().postData() ?? "{}").filter.brief, true);
    const listed = await answer.json();
    assert.equal(listed.items.length, COUNT);
    assert.deepEqual(Object.keys(listed.items[0]).sort(), [
      "anafUploadId", "contactCui", "contactName", "currency", "fullNumber", "id", "issueDate", "paymentStatus", "status", "subtotalAmount", "totalAmount", "vatAmount",
    ]);
    // The rows in view are drawn with the answer, the margin under them in the moments after.
    await eventually(async () => (await frame()).drawn >= 10, true);
    const top = await frame();
    assert.ok(top.drawn >= 10 && top.drawn < COUNT, `${top.drawn} rows drawn`);
    assert.equal(top.numbers[0], "FACT-0150");
    // The spacers stand for the rows not drawn: the body is about as tall as all its rows.
    const rowHeight = await page.getByTestId("invoice-row").first().evaluate((r) => r.getBoundingClientRect().height);
    assert.ok(Math.abs(top.bodyHeight - COUNT * rowHeight) < COUNT * 2, `body ${top.bodyHeight} px for ${COUNT} rows of ${rowHeight} px`);

    const last = page.getByTestId("invoice-row").filter({ hasText: "FACT-0001" });
    assert.equal(await last.count(), 0);
    await scrollTo(top.scrollHeight);
    await last.waitFor();
    const bottom = await frame();
    assert.ok(bottom.drawn < COUNT, `${bottom.drawn} rows drawn at the bottom`);
    assert.equal(bottom.numbers.at(-1), "FACT-0001");
    assert.equal(bottom.scrollHeight, top.scrollHeight);

    // A tick far down stays ticked when its row is drawn again.
    await last.getByRole("checkbox").check();
    await page.getByTestId("bulk-bar").waitFor();
    await scrollTo(0);
    await eventually(() => last.count(), 0);
    await scrollTo(top.scrollHeight);
    await eventually(() => last.getByRole("checkbox").isChecked(), true);

    // The keyboard goes on past the rows drawn: the frame follows the focus.
    await scrollTo(0);
    await eventually(async () => (await frame()).numbers[0], "FACT-0150");
    const drawnLast = (await frame()).numbers.at(-1);
    await page.getByRole("button", { name: `Mai multe ${drawnLast}` }).focus();
    for (let i = 0; i < 3 * 40; i++) await page.keyboard.press("Tab");
    const focused = await page.evaluate(() => document.activeElement?.closest("[data-testid=invoice-row]")?.querySelector("td:nth-child(2)")?.textContent.trim());
    assert.ok(focused && Number(focused.slice(5)) < Number(drawnLast.slice(5)) - 30, `focus on ${focused}, the window ended at ${drawnLast}`);
    assert.deepEqual(realErrors(errors), []);
  });
});
