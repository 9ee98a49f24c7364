// The cash receipts page in the page served by the real program: issue a receipt with a
// payer contact and a linked invoice chosen in their pickers, open its PDF in the viewer,
// delete it through the shell's confirmation, and page through 26 receipts.

import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, test } from "node:test";
import { activateCompany, eventually, launchBrowser, limit, passSignIn, realErrors, startTavorin, toastOf, walkTools, watchErrors } from "./harness.mjs";

const ARTIFACTS = path.join(path.dirname(fileURLToPath(import.meta.url)), "artifacts");

describe("cash receipts", () => {
  let server;
  let browser;
  let context;
  let page;
  let errors;
  let companyId;
  let fullNumber;
  const { ipc, sql, confirmNext } = walkTools(() => server);

  const shot = (name) => page.screenshot({ path: path.join(ARTIFACTS, `receipts-${name}.png`) });
  const toast = (text) => toastOf(page, text);
  const rows = () => page.getByTestId("receipt-row");
  const calls = [];
  // The filter of each list_invoices sent, in the order sent.
  const invoiceFilters = [];

  before(async () => {
    mkdirSync(ARTIFACTS, { recursive: true });
    server = await startTavorin({ extraArgs: ["--test-hooks"] });
    browser = await launchBrowser();
    context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    page = await context.newPage();
    errors = watchErrors(page);
    page.on("request", (request) => {
      const match = /\/ipc\/(\w+)$/.exec(request.url());
      if (match) calls.push(match[1]);
      if (match?.[1] === "list_invoices") invoiceFilters.push(JSON.parse(request.postData() ?? "{}").filter);
    });
    await page.goto(`${server.baseUrl}#token=${server.token}`);
    await passSignIn(page);
    const company = await ipc("create_company", {
      input: { cui: "RO12345674", legalName: "Ștefan Țesătorie SRL", address: "Str. Lungă 1", city: "Cluj-Napoca", county: "Cluj" },
    });
    companyId = company.id;
    const clientId = (await ipc("create_contact", { input: { companyId, contactType: "CUSTOMER", legalName: "Țesătoria Ștefan SRL", cui: "RO18547290" } })).id;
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
    fullNumber = invoice.fullNumber;
    await activateCompany(page, companyId);
  });

  after(async () => {
    await context?.close();
    await browser?.close();
    await server?.stop();
  });

  test("a receipt issued with both pickers, printed into the viewer and deleted", async () => {
    await page.locator(".sidebar").getByText("Chitanțe", { exact: true }).first().click();
    await page.getByTestId("receipts").waitFor({ timeout: limit(10_000) });
    await page.getByTestId("receipts-empty").waitFor();
    await eventually(() => page.getByTestId("receipts-subtitle").innerText(), /^0 chitanțe emise · Ștefan Țesătorie SRL$/);

    await page.getByRole("button", { name: "Chitanță nouă" }).click();
    const form = page.getByTestId("receipt-form");
    await form.getByRole("heading", { name: "Chitanță nouă" }).waitFor();
    // An amount of 0 stops in the dialog and sends nothing.
    await form.getByLabel("Sumă").fill("0");
    await form.getByRole("button", { name: "Emite chitanță" }).click();
    await form.getByTestId("receipt-form-error").getByText("Suma trebuie să fie pozitivă.").waitFor();
    // Without a payer the backend refuses, and its words show in the error line.
    await form.getByLabel("Sumă").fill("1234.5");
    await form.getByRole("button", { name: "Emite chitanță" }).click();
    await form.getByTestId("receipt-form-error").getByText("Specificați plătitorul (contact sau nume).").waitFor();

    await form.locator("#receipt-payer-contact").fill("Țesăt");
    await form.getByRole("option", { name: /Țesătoria Ștefan SRL/ }).click();
    await form.getByTestId("contact-picker-card").getByText("Țesătoria Ștefan SRL").waitFor();
    await form.locator("#receipt-invoice").fill("FACT");
    const option = form.getByRole("option", { name: new RegExp(fullNumber) });
    await option.waitFor();
    await eventually(() => option.innerText(), /121,00 RON/);
    // Escape closes the list and leaves the dialog open.
    await form.locator("#receipt-invoice").press("Escape");
    await option.waitFor({ state: "detached" });
    await eventually(() => form.isVisible(), true);
    await form.locator("#receipt-invoice").press("ArrowDown");
    await form.locator("#receipt-invoice").press("Enter");
    await form.getByTestId("invoice-picker-card").getByText(fullNumber).waitFor();
    await form.getByLabel("Observații").fill("  avans lucrare  ");
    await shot("form");
    // 1.234,50 is more than the invoice's open 121,00: the overpayment is confirmed first.
    await confirmNext("Ok");
    await form.getByRole("button", { name: "Emite chitanță" }).click();
    await toast("Chitanță emisă. Încasarea în numerar a fost înregistrată pe factură.").waitFor();
    await form.waitFor({ state: "detached" });
    // The receipt recorded the invoice's cash payment, named by the receipt's number.
    await eventually(() => sql("SELECT amount || '|' || method || '|' || reference FROM payments"), "1234.5|numerar|CH-1");

    const row = rows().first();
    await row.getByText("CH-1").waitFor();
    // The day as the table writes it: 16.12.2026 for 2026-12-16.
    const [y, m, d] = sql("SELECT issue_date FROM receipts").split("-");
    await row.getByText(`${d}.${m}.${y}`, { exact: true }).waitFor();
    await row.getByText("Țesătoria Ștefan SRL").waitFor();
    await row.getByText(fullNumber).waitFor();
    await row.getByText("1.234,50").waitFor();
    await eventually(() => sql("SELECT amount || '|' || notes || '|' || series FROM receipts"), "1234.5|avans lucrare|CH");

    await row.getByRole("button", { name: "Generează PDF" }).click();
    const viewer = page.getByTestId("pdf-viewer");
    await viewer.waitFor({ timeout: limit(15_000) });
    await viewer.locator("canvas.pdf-page").first().waitFor({ timeout: limit(15_000) });
    await viewer.getByText("CH-1.pdf").first().waitFor();
    await toast("PDF generat.").waitFor();
    await page.waitForTimeout(300);
    await shot("pdf-viewer");
    const stored = sql("SELECT pdf_path FROM receipts");
    assert.match(stored, /receipts\/.+\.pdf$/);
    await page.keyboard.press("Escape");
    await viewer.waitFor({ state: "detached" });

    await confirmNext("Ok");
    await row.getByRole("button", { name: "Șterge" }).click();
    await toast("Chitanță ștearsă.").waitFor();
    await page.getByTestId("receipts-empty").waitFor();
    // A dialog opened while a notice shows keeps below it at a laptop's 1024 × 700: the notice
    // covers neither its title nor its first fields.
    await page.setViewportSize({ width: 1024, height: 700 });
    try {
      await page.getByRole("button", { name: "Chitanță nouă" }).click();
      const again = page.getByTestId("receipt-form");
      await again.getByRole("heading", { name: "Chitanță nouă" }).waitFor();
      // The pointer rests on the notice, which keeps it up, while the keyboard fills the dialog
      // to its full height: its payer and its invoice chosen.
      const notice = toast("Chitanță ștearsă.");
      const shown = await notice.boundingBox();
      assert.ok(shown, "the notice shows over the page");
      await page.mouse.move(shown.x + shown.width / 2, shown.y + shown.height / 2);
      await again.locator("#receipt-payer-contact").fill("Țesăt");
      await again.getByRole("option", { name: /Țesătoria Ștefan SRL/ }).waitFor();
      await again.locator("#receipt-payer-contact").press("ArrowDown");
      await again.locator("#receipt-payer-contact").press("Enter");
      await again.getByTestId("contact-picker-card").getByText("Țesătoria Ștefan SRL").waitFor();
      await again.locator("#receipt-invoice").fill("FACT");
      await again.getByRole("option", { name: new RegExp(fullNumber) }).waitFor();
      await again.locator("#receipt-invoice").press("ArrowDown");
      await again.locator("#receipt-invoice").press("Enter");
      await again.getByTestId("invoice-picker-card").getByText(fullNumber).waitFor();
      let seen = "the notice went before the dialog settled";
      await eventually(async () => {
        if ((await notice.count()) === 0) return seen;
        const [over, dialog] = await Promise.all([notice.boundingBox(), again.boundingBox()]);
        // The notice on the screen (not on its way out above the window's edge) and above the dialog.
        if (over === null || dialog === null || over.y < 0) return seen;
        if (over.y + over.height > dialog.y) seen = `the notice's lower edge at ${Math.round(over.y + over.height)} px, the dialog's top at ${Math.round(dialog.y)} px`;
        else if (dialog.y + dialog.height > 700) seen = "the dialog goes below the window";
        else return "above";
        return seen;
      }, "above");
      await page.keyboard.press("Escape");
      await again.waitFor({ state: "detached" });
    } finally {
      await page.setViewportSize({ width: 1280, height: 800 });
    }
    await eventually(() => sql("SELECT count(*) FROM receipts"), "0");
    // Its payment went with it.
    await eventually(() => sql("SELECT count(*) FROM payments"), "0");
  });

  test("a cold load names each row's partner and invoice from the list, without the company's partners or invoices", async () => {
    const clientId = sql("SELECT id FROM contacts WHERE legal_name = 'Țesătoria Ștefan SRL'");
    const invoiceId = sql("SELECT id FROM invoices");
    const made = [
      await ipc("create_receipt", { companyId, input: { amount: "10.00", issueDate: "2026-12-15", contactId: clientId, invoiceId } }),
      await ipc("create_receipt", { companyId, input: { amount: "20.00", issueDate: "2026-12-15", payerName: "Ion Popescu" } }),
    ];
    const from = calls.length;
    const filtersFrom = invoiceFilters.length;
    await page.reload();
    await passSignIn(page);
    await page.locator(".sidebar").getByText("Chitanțe", { exact: true }).first().click();
    await page.getByTestId("receipts").waitFor({ timeout: limit(10_000) });
    await eventually(() => rows().count(), 2);
    await eventually(async () => (await rows().allInnerTexts()).some((r) => r.includes("Țesătoria Ștefan SRL")), true);
    await eventually(async () => (await rows().allInnerTexts()).some((r) => r.includes("Ion Popescu") && r.includes("(text liber)")), true);
    // The invoice's number comes with its row, as a link to the invoice.
    const paid = rows().filter({ hasText: "Țesătoria Ștefan SRL" });
    await eventually(() => paid.getByRole("link").innerText(), fullNumber);
    assert.ok(calls.slice(from).includes("list_receipts"));
    assert.deepEqual(calls.slice(from).filter((c) => c === "list_contacts"), []);
    // The overview the reload opens on reads its ten latest invoices and the rejected ones'
    // count; the receipts read no invoice list to name their invoices.
    assert.deepEqual(invoiceFilters.slice(filtersFrom).filter((f) => !(f.page?.limit <= 10)), []);
    await shot("cold");
    for (const receipt of made) await ipc("delete_receipt", { id: receipt.id, companyId });
  });

  test("26 receipts over two pages", async () => {
    for (let i = 1; i <= 26; i++)
      await ipc("create_receipt", { companyId, input: { amount: `${i}.00`, issueDate: "2026-12-15", payerName: `Plătitor ${i}` } });
    await page.getByRole("button", { name: "Reîmprospătează" }).click();
    await eventually(() => rows().count(), 25);
    const pager = page.getByTestId("receipts-pager");
    await eventually(() => pager.innerText(), /Afișezi 1–25 din 26 chitanțe/);
    await eventually(() => page.getByTestId("receipts-subtitle").innerText(), /^26 de chitanțe emise · seria CH · Ștefan Țesătorie SRL$/);
    await rows().first().getByText("(text liber)").waitFor();
    await shot("list");
    await pager.getByRole("button", { name: "2", exact: true }).click();
    await eventually(() => rows().count(), 1);
    await eventually(() => pager.innerText(), /Afișezi 26–26 din 26 chitanțe/);
    // Deleting the only receipt of page 2 goes back to page 1.
    await confirmNext("Ok");
    await rows().first().getByRole("button", { name: "Șterge" }).click();
    await toast("Chitanță ștearsă.").waitFor();
    await eventually(() => rows().count(), 25);
    await eventually(() => pager.innerText(), /Afișezi 1–25 din 25 chitanțe/);
    assert.deepEqual(realErrors(errors), []);
  });
});
