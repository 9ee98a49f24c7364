// The Z reports page in the page served by the real program: record a report, give it its
// VAT breakdown, link a validated invoice of the day paid by card, post it and reverse it
// through the shell's confirmations, and print it with a hostile company name that must
// stay text.

import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, test } from "node:test";
import { activateCompany, bridgePost, eventually, launchBrowser, limit, passSignIn, realErrors, startTavorin, clearToasts, toastOf, walkTools, watchErrors } from "./harness.mjs";

const ARTIFACTS = path.join(path.dirname(fileURLToPath(import.meta.url)), "artifacts");
const HOSTILE = "<img src=x onerror=alert(1)>";

describe("fiscal receipts", () => {
  let server;
  let browser;
  let context;
  let page;
  let errors;
  let companyId;
  const { ipc, sql, confirmNext } = walkTools(() => server);

  const shot = (name) => page.screenshot({ path: path.join(ARTIFACTS, `fiscal-receipts-${name}.png`) });
  const toast = (text) => toastOf(page, text);

  before(async () => {
    mkdirSync(ARTIFACTS, { recursive: true });
    server = await startTavorin({ extraArgs: ["--test-hooks"] });
    browser = await launchBrowser();
    context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    page = await context.newPage();
    errors = watchErrors(page);
    await page.goto(`${server.baseUrl}#token=${server.token}`);
    await passSignIn(page);
    const company = await ipc("create_company", {
      input: { cui: "RO12345674", legalName: "Ștefan Țesătorie SRL", address: "Str. Lungă 1", city: "Cluj-Napoca", county: "Cluj" },
    });
    companyId = company.id;
    // A legal name as a register could hand it over: markup that must never run.
    await ipc("update_company", { id: companyId, input: { legalName: HOSTILE } });
    const clientId = (await ipc("create_contact", { input: { companyId, contactType: "CUSTOMER", legalName: "Client SRL" } })).id;
    const invoice = await ipc("create_invoice_draft", {
      input: {
        companyId,
        contactId: clientId,
        series: "FACT",
        issueDate: "2026-12-15",
        dueDate: "2026-12-30",
        lines: [{ name: "Marfă", quantity: 1, unit: "buc", unitPrice: 100, vatRate: 21, vatCategory: "S" }],
      },
    });
    for (const status of ["QUEUED", "VALIDATED"]) await ipc("set_invoice_status", { id: invoice.id, companyId, status, message: null });
    await activateCompany(page, companyId);
  });

  after(async () => {
    await context?.close();
    await browser?.close();
    await server?.stop();
  });

  test("a Z report from the form through posting, storno and print", async () => {
    const nav = await bridgePost(server, "/plugin/event/emit", { event: "tray_navigate", payload: "/fiscal-receipts" });
    assert.equal(nav.status, 200, nav.body);
    await page.getByTestId("fiscal-receipts").waitFor({ timeout: limit(10_000) });
    await page.getByText("Niciun Raport Z.").waitFor();

    await page.getByRole("button", { name: "Raport Z nou" }).click();
    const form = page.getByTestId("fiscal-form");
    await form.getByLabel("Serie casă").fill("AB123");
    await form.getByLabel("Nr. Z").fill("15");
    await form.locator('input[name="reportDate"]').fill("2026-12-15");
    await form.getByLabel("Numerar (RON)").fill("100.00");
    await form.getByLabel("Card (RON)").fill("21.00");
    await eventually(() => form.getByTestId("fiscal-total").innerText(), "121,00");
    await shot("form");
    await form.getByRole("button", { name: "Creează bon" }).click();
    await toast("Bon creat.").waitFor();
    const [stored] = await ipc("list_fiscal_receipts", { companyId });
    assert.deepEqual([stored.serieCasa, stored.nrZ, stored.reportDate, stored.total], ["AB123", 15, "2026-12-15", "121.00"]);

    await page.getByTestId("fiscal-row").first().getByText("15.12.2026").waitFor();
    await shot("list");

    await page.getByTestId("fiscal-row").first().click();
    const drawer = page.getByTestId("fiscal-drawer");
    await drawer.getByText("Raport Z 15 / AB123").waitFor();
    const vat = drawer.getByTestId("fiscal-vat");
    await vat.getByTitle("Adaugă cotă").click();
    await vat.getByLabel("Bază").fill("100.00");
    await vat.getByLabel("TVA", { exact: true }).fill("21.00");
    await vat.getByRole("button", { name: "Salvează linii TVA" }).click();
    await toast("Linii TVA salvate.").waitFor();

    const links = drawer.getByTestId("fiscal-links");
    await links.getByText("FACT-0001").waitFor();
    await links.getByLabel("Card").check();
    await links.getByLabel("FACT-0001").click();
    await links.locator(".badge-dedup").filter({ hasText: "Card" }).waitFor();
    await shot("drawer");
    const detail = await ipc("get_fiscal_receipt", { id: stored.id, companyId });
    assert.deepEqual(
      detail.invoiceLinks.map((l) => [l.amount, l.payMeans]),
      [["121", "CARD"]],
    );

    await confirmNext("Ok");
    await drawer.getByRole("button", { name: "Contabilizează", exact: true }).click();
    await toast("Bon contabilizat în GL.").waitFor();
    await eventually(() => sql(`SELECT COUNT(*) FROM gl_journal WHERE source_id = '${stored.id}' AND source_type = 'FISCAL_RECEIPT'`), "1");
    assert.equal((await ipc("get_fiscal_receipt", { id: stored.id, companyId })).receipt.status, "POSTED");
    await page.getByTestId("fiscal-row").first().getByText("Contabilizat").waitFor();
    await shot("drawer-posted");

    await clearToasts(page);
    await confirmNext("Ok");
    await drawer.getByRole("button", { name: "Stornează", exact: true }).click();
    await toast("Bon stornat — jurnalul GL a fost șters.").waitFor();
    await eventually(() => sql(`SELECT COUNT(*) FROM gl_journal WHERE source_id = '${stored.id}'`), "0");

    // The print dialog itself is not opened under test; the window's content is what counts.
    await page.evaluate(() => {
      const open = window.open.bind(window);
      window.open = (...args) => {
        const w = open(...args);
        if (w) w.print = () => {};
        return w;
      };
    });
    let alerted = false;
    const popupPromise = page.waitForEvent("popup");
    await drawer.getByTitle("Print Raport Z").click();
    const popup = await popupPromise;
    popup.on("dialog", (d) => {
      alerted = true;
      void d.dismiss();
    });
    await eventually(async () => (await popup.locator("body").innerText()).includes("RAPORT Z DE ÎNCHIDERE ZILNICĂ"), true);
    const text = await popup.locator("body").innerText();
    assert.ok(text.includes(HOSTILE), text);
    assert.equal(await popup.locator("img").count(), 0);
    await new Promise((r) => setTimeout(r, 300));
    assert.equal(alerted, false);
    assert.equal(await page.evaluate(() => typeof window.alert), "function");
    assert.deepEqual(realErrors(errors), []);
  });
});
