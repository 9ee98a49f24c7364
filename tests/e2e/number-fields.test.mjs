// Number fields read what a Romanian user types whatever the browser's own locale: the
// Romanian form and the plain form are stored as typed, a text that reads two ways is
// refused at the field. Run in an English and a Romanian Chromium.

import assert from "node:assert/strict";
import { mkdir } from "node:fs/promises";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, test } from "node:test";
import { activateCompany, eventually, launchBrowser, limit, passSignIn, realErrors, startTavorin, walkTools, watchErrors } from "./harness.mjs";

const ARTIFACTS = path.join(path.dirname(fileURLToPath(import.meta.url)), "artifacts");

describe("number fields in an English and a Romanian browser", () => {
  let server;
  let company;
  let customer;

  const command = walkTools(() => server).ipc;

  before(async () => {
    await mkdir(ARTIFACTS, { recursive: true });
    server = await startTavorin();
  });

  after(async () => {
    await server?.stop();
  });

  // Signed in, the company active (made once), a new invoice for the customer Alfa open.
  async function newInvoiceForAlfa(page) {
    await page.goto(`${server.baseUrl}#token=${server.token}`);
    await passSignIn(page);
    if (!company) {
      company = await command("create_company", {
        input: { cui: "RO12345674", legalName: "Ștefan Țesătorie SRL", address: "Str. Lânii 4", city: "Brașov", county: "Brașov", vatPayer: true, invoiceSeries: "NUM" },
      });
      customer = await command("create_contact", {
        input: { companyId: company.id, contactType: "CUSTOMER", legalName: "Alfa Construcții SA", cui: "RO99887760", country: "RO", city: "Cluj-Napoca" },
      });
    }
    await activateCompany(page, company.id);
    await page.locator("[data-nav=facturi-emise]").click();
    await page.getByRole("button", { name: /Factură nouă/ }).click();
    await page.getByTestId("invoice-new-page").waitFor();
    await page.getByPlaceholder("Caută client (nume sau CUI)…").fill("Alfa");
    await page.getByRole("option", { name: /Alfa Construcții SA/ }).click();
  }

  test("a refused save points at its line: the line and the box are marked, scrolled to and focused", async () => {
    const browser = await launchBrowser();
    try {
      const page = await (await browser.newContext({ viewport: { width: 1280, height: 640 } })).newPage();
      const errors = watchErrors(page);
      await newInvoiceForAlfa(page);
      for (let n = 1; n <= 6; n++) {
        if (n > 1) await page.getByRole("button", { name: "Adaugă linie" }).click();
        await page.getByLabel(`Descriere ${n}`, { exact: true }).fill(`Articol ${n}`);
        await page.getByLabel(`Cant. ${n}`, { exact: true }).fill(n === 4 ? "0" : "1");
        await page.getByLabel(`Preț unitar ${n}`, { exact: true }).fill("10");
      }
      await page.evaluate(() => window.scrollTo(0, 0));
      await page.getByTestId("save-invoice").click();
      await eventually(() => page.getByTestId("form-error").innerText(), "Linia 4: cantitatea trebuie > 0");

      const quantity = page.getByLabel("Cant. 4", { exact: true });
      await page.waitForFunction(() => document.activeElement?.getAttribute("aria-label") === "Cant. 4");
      await eventually(() => quantity.getAttribute("aria-invalid"), "true");
      await eventually(() => page.locator("[data-testid=line-row][data-invalid]").evaluateAll((rows) => rows.map((r) => r.getAttribute("data-line"))), ["4"]);
      const box = await quantity.boundingBox();
      assert.ok(box && box.y >= 0 && box.y + box.height <= 640, `the box is in view: ${JSON.stringify(box)}`);

      // Typing a quantity clears the mark of that line; the save goes through.
      await quantity.fill("2");
      assert.equal(await page.locator("[data-testid=line-row][data-invalid]").count(), 0);
      await page.getByTestId("save-invoice").click();
      await page.getByTestId("invoice-detail-page").waitFor({ timeout: limit(10_000) });
      assert.deepEqual(realErrors(errors), []);
    } finally {
      await browser.close();
    }
  });

  for (const locale of ["en-US", "ro-RO"]) {
    test(`${locale}: "4.250,50", "1234.56" and "4,9752" are stored as typed; "1.234" is refused at the field`, async () => {
      const browser = await launchBrowser({ args: [`--lang=${locale}`] });
      try {
        const context = await browser.newContext({ locale, viewport: { width: 1440, height: 900 } });
        const page = await context.newPage();
        const errors = watchErrors(page);
        const drafts = [];
        const saved = [];
        page.on("request", (request) => {
          if (request.url().endsWith("/ipc/create_invoice_draft")) drafts.push(JSON.parse(request.postData()).input);
        });
        page.on("response", async (response) => {
          if (response.url().endsWith("/ipc/create_invoice_draft") && response.ok()) saved.push((await response.json()).id);
        });
        assert.equal(await page.evaluate(() => navigator.language), locale);

        await newInvoiceForAlfa(page);
        await page.getByLabel("Monedă", { exact: true }).selectOption("EUR");

        const rate = page.getByLabel("Curs valutar EUR/RON", { exact: true });
        await rate.fill("4,9752");
        const lines = [
          ["Proiectare", "1", "4.250,50"],
          ["Consultanță", "2", "1234.56"],
          ["Cablu", "1.234", "3"],
        ];
        for (const [index, [name, quantity, price]] of lines.entries()) {
          const n = index + 1;
          if (n > 1) await page.getByRole("button", { name: "Adaugă linie" }).click();
          await page.getByLabel(`Descriere ${n}`, { exact: true }).fill(name);
          await page.getByLabel(`Cant. ${n}`, { exact: true }).fill(quantity);
          await page.getByLabel(`Preț unitar ${n}`, { exact: true }).fill(price);
        }
        await page.getByLabel("Descriere 1", { exact: true }).focus();

        // What was typed is shown back in the Romanian form once the field is left.
        await eventually(() => rate.inputValue(), "4,9752");
        await eventually(() => page.getByLabel("Preț unitar 1", { exact: true }).inputValue(), "4.250,50");
        await eventually(() => page.getByLabel("Preț unitar 2", { exact: true }).inputValue(), "1.234,56");

        // "1.234" is one thousand two hundred and thirty-four or 1,234: the field says so and keeps the text.
        const ambiguous = page.getByLabel("Cant. 3", { exact: true });
        await eventually(() => ambiguous.inputValue(), "1.234");
        await eventually(() => ambiguous.getAttribute("aria-invalid"), "true");
        const message = page.getByTestId("number-error");
        await eventually(() => message.count(), 1);
        await eventually(() => message.innerText(), "„1.234” se poate citi 1234 sau 1,234. Scrieți „1234” ori „1,234”.");
        await page.screenshot({ path: path.join(ARTIFACTS, `number-fields-${locale}.png`), fullPage: true });
        await page.getByTestId("save-invoice").click();
        await page.getByTestId("form-error").getByText("Linia 3: cantitatea scrisă nu poate fi citită").waitFor();
        assert.equal(drafts.length, 0);

        await ambiguous.fill("1234,5");
        await page.getByLabel("Descriere 1", { exact: true }).focus();
        await eventually(() => ambiguous.inputValue(), "1.234,5");
        assert.equal(await message.count(), 0);
        await page.getByTestId("save-invoice").click();
        await page.getByTestId("invoice-detail-page").waitFor({ timeout: limit(10_000) });

        assert.equal(drafts.length, 1);
        const [sent] = drafts;
        assert.equal(sent.exchangeRate, 4.9752);
        assert.deepEqual(
          sent.lines.map((l) => [l.quantity, l.unitPrice]),
          [
            [1, 4250.5],
            [2, 1234.56],
            [1234.5, 3],
          ],
        );
        // And what the backend stored, read back through its own command. The id comes from
        // the response body, which the page may show before the listener has read it.
        await eventually(() => saved.length, 1);
        const stored = await command("get_invoice", { id: saved[0], companyId: company.id });
        assert.equal(Number(stored.invoice.exchangeRate), 4.9752);
        assert.deepEqual(
          stored.lines.map((l) => [Number(l.quantity), Number(l.unitPrice)]),
          [
            [1, 4250.5],
            [2, 1234.56],
            [1234.5, 3],
          ],
        );
        assert.equal(customer.id, sent.contactId);
        assert.deepEqual(realErrors(errors), []);
      } finally {
        await browser.close();
      }
    });
  }
});
