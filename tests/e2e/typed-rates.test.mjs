// A rate typed in the invoice editor, held to the BNR rate of the issue day: ten times it is
// refused with the reason and nothing saved; one 5.5 % off is asked about, kept as a draft
// only on a yes, and the call sent again with the user's confirmation.

import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { fakeBnrEnv, startFakeBnr } from "./fake-bnr-program.mjs";
import { activateCompany, answerConfirm, eventually, launchBrowser, limit, passSignIn, realErrors, startTavorin, walkTools, watchErrors } from "./harness.mjs";

describe("a typed exchange rate far from the BNR's", () => {
  let bnr;
  let server;
  const ipc = walkTools(() => server).ipc;

  before(async () => {
    bnr = await startFakeBnr();
    server = await startTavorin({ env: fakeBnrEnv(bnr) });
  });

  after(async () => {
    await server?.stop();
    await bnr?.stop();
  });

  test("the invoice editor refuses ten times the BNR's and asks about 5.5 % off", async () => {
    const browser = await launchBrowser();
    try {
      const page = await (await browser.newContext({ viewport: { width: 1280, height: 800 } })).newPage();
      const errors = watchErrors(page);
      const sent = [];
      page.on("request", (request) => {
        if (request.url().endsWith("/ipc/create_invoice_draft")) sent.push(JSON.parse(request.postData()));
      });
      await page.goto(`${server.baseUrl}#token=${server.token}`);
      await passSignIn(page);
      const company = await ipc("create_company", {
        input: { cui: "RO12345674", legalName: "Ștefan Țesătorie SRL", address: "Str. Lânii 4", city: "Brașov", county: "Brașov", vatPayer: true, invoiceSeries: "CUR" },
      });
      await ipc("create_contact", {
        input: { companyId: company.id, contactType: "CUSTOMER", legalName: "Alfa Construcții SA", cui: "RO99887760", country: "RO", city: "Cluj-Napoca" },
      });
      await activateCompany(page, company.id);
      await page.locator("[data-nav=facturi-emise]").click();
      await page.getByRole("button", { name: /Factură nouă/ }).click();
      await page.getByTestId("invoice-new-page").waitFor();
      await page.getByPlaceholder("Caută client (nume sau CUI)…").fill("Alfa");
      await page.getByRole("option", { name: /Alfa Construcții SA/ }).click();
      await page.getByLabel("Monedă", { exact: true }).selectOption("EUR");
      await page.getByLabel("Descriere 1", { exact: true }).fill("Proiectare");
      await page.getByLabel("Cant. 1", { exact: true }).fill("1");
      await page.getByLabel("Preț unitar 1", { exact: true }).fill("1000");
      const rate = page.getByLabel("Curs valutar EUR/RON", { exact: true });

      // Ten times the fake feed's 4.9771: refused outright, with the reason, no question.
      await rate.fill("49,771");
      await page.getByTestId("save-invoice").click();
      await eventually(() => page.getByTestId("form-error").innerText(), /nu este un curs plauzibil — cursul BNR din \d{4}-\d{2}-\d{2} este 4\.9771/);
      assert.equal(await page.getByTestId("confirm-dialog").count(), 0);

      // 5.25 is 5.5 % off: asked about; a no keeps the form, a yes saves with the confirmation.
      await rate.fill("5,25");
      await page.getByTestId("save-invoice").click();
      await answerConfirm(page, { yes: false, message: "se abate cu 5,5 % de la cursul BNR" });
      await page.getByTestId("invoice-new-page").waitFor();
      await page.getByTestId("save-invoice").click();
      await answerConfirm(page, { yes: true, message: "Confirmați cursul dacă este cel corect." });
      await page.getByTestId("invoice-detail-page").waitFor({ timeout: limit(10_000) });

      assert.deepEqual(
        sent.map((s) => [s.input.exchangeRate, s.confirmRate]),
        [
          [49.771, false],
          [5.25, false],
          [5.25, false],
          [5.25, true],
        ],
      );
      const list = await ipc("list_invoices", { filter: { companyId: company.id } });
      assert.deepEqual(list.items.map((i) => [i.currency, Number(i.exchangeRate)]), [["EUR", 5.25]]);
      assert.deepEqual(realErrors(errors), []);
    } finally {
      await browser.close();
    }
  });
});
