// The orders and quotes pages in the page served by the real program: create an order of
// several lines, edit it (an AE line reopens as AE), send, accept and convert it and land on
// the new invoice, due by the client's payment term; the list's labels, tab counts, search
// and two-step deletion; on the quotes page the kind chips and the expiry of a sent quote.

import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, test } from "node:test";
import { NOTICES, activateCompany, bridgePost, eventually, launchBrowser, limit, passSignIn, realErrors, startTavorin, watchErrors } from "./harness.mjs";

const ARTIFACTS = path.join(path.dirname(fileURLToPath(import.meta.url)), "artifacts");

describe("orders and quotes", () => {
  let server;
  let browser;
  let context;
  let page;
  let errors;
  let companyId;
  let clientId;
  const calls = [];
  const shot = (name) => page.screenshot({ path: path.join(ARTIFACTS, `orders-${name}.png`) });

  async function ipc(command, args) {
    const answer = await bridgePost(server, `/ipc/${command}`, args);
    assert.equal(answer.status, 200, `${command}: ${answer.body}`);
    return JSON.parse(answer.body);
  }

  const toast = (text) => page.locator(NOTICES).filter({ hasText: text }).first();

  async function openNav(label, testId) {
    await page.locator(".sidebar").getByText(label, { exact: true }).first().click();
    await page.getByTestId(testId).waitFor({ timeout: limit(10_000) });
  }

  /** Opens the row menu of the document with that number and clicks one of its items. */
  async function menuItem(kind, number, item) {
    const row = page.getByTestId(`${kind}-row`).filter({ hasText: number });
    await row.getByRole("button", { name: kind === "orders" ? "Actiuni" : "Acțiuni" }).click();
    await page.getByTestId(`${kind}-menu`).getByRole("menuitem", { name: item, exact: true }).click();
  }

  const badge = (kind, number) => page.getByTestId(`${kind}-row`).filter({ hasText: number }).getByTestId("status-badge");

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
    });
    await page.goto(`${server.baseUrl}#token=${server.token}`);
    await passSignIn(page);
    const company = await ipc("create_company", {
      input: { cui: "RO12345674", legalName: "Ștefan Țesătorie SRL", address: "Str. Lungă 1", city: "Cluj-Napoca", county: "Cluj" },
    });
    companyId = company.id;
    clientId = (await ipc("create_contact", { input: { companyId, contactType: "CUSTOMER", legalName: "Client Ăsta SRL", paymentTermDays: 14 } })).id;
    await activateCompany(page, companyId);
  });

  after(async () => {
    await context?.close();
    await browser?.close();
    await server?.stop();
  });

  test("an order from the form to its invoice", async () => {
    await openNav("Comenzi", "orders-page");
    await page.getByTestId("orders-empty").waitFor();
    await page.getByRole("button", { name: "Comandă nouă" }).click();
    const form = page.getByTestId("orders-form");
    await form.getByRole("heading", { name: "Comandă nouă" }).waitFor();
    // The client is searched as its name is typed, taken by the keyboard; the focus goes on to the date.
    const opened = calls.length;
    const client = form.getByRole("combobox", { name: "Client (opțional)" });
    await client.fill("ăsta");
    await form.getByRole("option").filter({ hasText: "Client Ăsta SRL" }).waitFor();
    await shot("form-client-search");
    await client.press("Enter");
    await eventually(() => form.getByTestId("contact-picker-card").innerText(), /Client Ăsta SRL/);
    await eventually(() => page.evaluate(() => document.activeElement?.getAttribute("aria-label")), "Data comenzii");
    assert.ok(calls.slice(opened).includes("search_contacts"));
    assert.deepEqual(calls.slice(opened).filter((c) => c === "list_contacts" || c === "list_products"), []);
    await form.getByLabel("Descriere 1").fill("Masă de lucru");
    await form.getByLabel("Cant. 1").fill("2");
    await form.getByLabel("Preț unitar 1").fill("100");
    await form.getByRole("button", { name: "Adaugă linie" }).click();
    await form.getByLabel("Descriere 2").fill("Montaj în UE");
    await form.getByLabel("Preț unitar 2").fill("50");
    await form.getByLabel("Categorie 2").selectOption("AE");
    await form.getByRole("button", { name: "Creează comanda" }).click();
    await toast("Comandă creată cu succes").waitFor();
    await form.waitFor({ state: "detached" });

    const [stored] = await ipc("list_orders", { companyId });
    assert.deepEqual([stored.fullNumber, stored.contactId, stored.subtotalAmount, stored.vatAmount], ["CMD-0001", clientId, "250", "42"]);
    const row = page.getByTestId("orders-row").filter({ hasText: "CMD-0001" });
    await row.getByText("Client Ăsta SRL").waitFor();
    await eventually(() => badge("orders", "CMD-0001").innerText(), "Ciornă");

    // The stored AE line opens as AE with rate 0; the edit keeps it.
    await menuItem("orders", "CMD-0001", "Editează");
    await form.getByRole("heading", { name: "Editează comanda" }).waitFor();
    await eventually(() => form.getByLabel("Categorie 2").inputValue(), "AE");
    await eventually(() => form.getByLabel("TVA % 2").inputValue(), "0");
    await eventually(() => form.getByTestId("contact-picker-card").innerText(), /Client Ăsta SRL/);
    await shot("form-client-chosen");
    await form.getByLabel("Notițe (opțional)").fill("Livrare la sediu");
    await form.getByRole("button", { name: "Salvează modificările" }).click();
    await toast("Comandă actualizată").waitFor();
    const detail = await ipc("get_order", { id: stored.id, companyId });
    assert.deepEqual(
      detail.lines.map((l) => [l.name, l.vatCategory, l.vatRate]),
      [
        ["Masă de lucru", "S", "21"],
        ["Montaj în UE", "AE", "0"],
      ],
    );
    assert.equal(detail.order.notes, "Livrare la sediu");

    await menuItem("orders", "CMD-0001", "Marchează trimisă");
    await toast("Status actualizat").waitFor();
    await eventually(() => badge("orders", "CMD-0001").innerText(), "Trimisă");
    await menuItem("orders", "CMD-0001", "Marchează acceptată");
    await eventually(() => badge("orders", "CMD-0001").innerText(), "Acceptată");
    await menuItem("orders", "CMD-0001", "Convertește în factură");
    await toast("Factură creată cu succes").waitFor();
    const converted = await ipc("get_order", { id: stored.id, companyId });
    assert.equal(converted.order.status, "invoiced");
    const invoice = (await ipc("list_invoices", { filter: { companyId, dateFrom: "2000-01-01", dateTo: "2099-12-31", statuses: ["DRAFT"] } })).items[0];
    assert.equal(invoice.id, converted.order.convertedInvoiceId);
    // It falls due by the client's 14-day term, as a new invoice of that client does.
    const due = new Date(`${invoice.issueDate}T12:00:00Z`);
    due.setUTCDate(due.getUTCDate() + 14);
    assert.equal(invoice.dueDate, due.toISOString().slice(0, 10));
    // The page now is the new invoice's.
    await page.getByText(invoice.fullNumber).first().waitFor({ timeout: limit(10_000) });
    const [y, m, d] = invoice.dueDate.split("-");
    await page.getByText(`scadență ${d}.${m}.${y}`).first().waitFor({ timeout: limit(10_000) });
    assert.equal(await page.getByTestId("orders-page").count(), 0);
  });

  test("the list: labels, tab counts, search and a two-step deletion", async () => {
    const line = { name: "X", quantity: 1, unitPrice: 10, vatRate: 21, vatCategory: "S" };
    await ipc("create_order", { args: { companyId, series: "ABC", orderDate: "2026-03-02", lines: [line] } });
    const third = await ipc("create_order", { args: { companyId, orderDate: "2026-03-01", currency: "EUR", lines: [line] } });
    await ipc("set_order_status", { id: third.id, companyId, status: "cancelled" });
    // Made behind the page's back: a fresh start reads them.
    await page.reload();
    await passSignIn(page);
    await openNav("Comenzi", "orders-page");
    await eventually(() => page.getByTestId("orders-row").count(), 3);
    await eventually(() => badge("orders", "CMD-0001").innerText(), "Facturată");
    const tab = (name) => page.getByRole("tab", { name: new RegExp(`^${name} `) });
    await eventually(() => tab("Toate").innerText(), "Toate 3");
    await eventually(() => tab("Active").innerText(), "Active 1");
    await eventually(() => tab("Facturate").innerText(), "Facturate 1");
    await page.getByTestId("orders-row").filter({ hasText: "CMD-0003" }).getByText("12,10 EUR").waitFor();

    // An invoiced order offers nothing.
    await page.getByTestId("orders-row").filter({ hasText: "CMD-0001" }).getByRole("button", { name: "Actiuni" }).click();
    assert.equal(await page.getByTestId("orders-menu").getByRole("menuitem").count(), 0);
    await page.mouse.click(5, 5);

    await page.getByPlaceholder("Caută comandă…").fill("cmd-00");
    await eventually(() => page.getByTestId("orders-row").count(), 2);
    await eventually(() => tab("Toate").innerText(), "Toate 3");
    await page.getByPlaceholder("Caută comandă…").fill("");

    await menuItem("orders", "CMD-0003", "Șterge");
    const menu = page.getByTestId("orders-menu");
    await menu.getByRole("menuitem", { name: "Confirmă ștergerea" }).waitFor();
    assert.equal(await ipc("list_orders", { companyId }).then((l) => l.length), 3);
    await menu.getByRole("menuitem", { name: "Confirmă ștergerea" }).click();
    await toast("Comandă ștearsă").waitFor();
    await eventually(() => page.getByTestId("orders-row").count(), 2);
  });

  test("quotes: the kind chips and the expiry of a sent quote", async () => {
    await openNav("Oferte & Devize", "quotes-page");
    await page.getByRole("button", { name: "Ofertă nouă" }).click();
    const form = page.getByTestId("quotes-form");
    await form.getByRole("heading", { name: "Ofertă nouă" }).waitFor();
    await form.getByRole("button", { name: "Deviz", exact: true }).click();
    await form.getByRole("heading", { name: "Deviz nou" }).waitFor();
    await form.getByLabel("Descriere 1").fill("Zidărie");
    await form.getByLabel("Preț unitar 1").fill("400");
    await form.getByRole("button", { name: "Creează oferta" }).click();
    await toast("Ofertă creată cu succes").waitFor();
    const row = page.getByTestId("quotes-row").filter({ hasText: "DEV-0001" });
    await eventually(() => row.getByTestId("quote-kind").innerText(), "Deviz");

    await menuItem("quotes", "DEV-0001", "Marchează trimisă");
    await eventually(() => badge("quotes", "DEV-0001").innerText(), "Trimisă");
    await row.getByRole("button", { name: "Acțiuni" }).click();
    await eventually(() => page.getByTestId("quotes-menu").getByRole("menuitem").allInnerTexts(), ["Marchează acceptată", "Marchează expirată", "Anulează"]);
    await page.getByTestId("quotes-menu").getByRole("menuitem", { name: "Marchează expirată" }).click();
    await eventually(() => badge("quotes", "DEV-0001").innerText(), "Expirată");
    const tab = (name) => page.getByRole("tab", { name: new RegExp(`^${name} `) });
    await eventually(() => tab("Active").innerText(), "Active 0");
    await eventually(() => tab("Convertite").innerText(), "Convertite 0");
    assert.deepEqual(realErrors(errors), []);
  });

  test("a cold load names each row's client from the list, without the company's partners, and so does the form", async () => {
    const line = { name: "Y", quantity: 1, unitPrice: 10, vatRate: 21, vatCategory: "S" };
    const quote = await ipc("create_quote", { args: { companyId, contactId: clientId, issueDate: "2026-03-05", lines: [line] } });
    // Renamed behind the page's back: the lists name the partner as it is named now.
    await ipc("update_contact", { id: clientId, companyId, input: { legalName: "Client Redenumit SRL" } });
    const from = calls.length;
    await page.reload();
    await passSignIn(page);
    await openNav("Comenzi", "orders-page");
    await page.getByTestId("orders-row").filter({ hasText: "CMD-0001" }).getByText("Client Redenumit SRL").waitFor({ timeout: limit(10_000) });
    // An order without a client shows a dash.
    await eventually(() => page.getByTestId("orders-row").filter({ hasText: "ABC" }).innerText(), /—/);
    await shot("cold");
    await openNav("Oferte & Devize", "quotes-page");
    const withClient = page.getByTestId("quotes-row").filter({ hasText: quote.fullNumber });
    await withClient.getByText("Client Redenumit SRL").waitFor({ timeout: limit(10_000) });
    assert.ok(calls.slice(from).includes("list_orders"));
    assert.ok(calls.slice(from).includes("list_quotes"));
    assert.deepEqual(calls.slice(from).filter((c) => c === "list_contacts"), []);
    await page.screenshot({ path: path.join(ARTIFACTS, "quotes-cold.png") });

    // An edited quote shows its client as its row names it; the form reads no partners.
    await menuItem("quotes", quote.fullNumber, "Editează");
    const form = page.getByTestId("quotes-form");
    await eventually(() => form.getByTestId("contact-picker-card").innerText(), /Client Redenumit SRL/);
    await form.getByLabel("Descriere 1").waitFor();
    await page.screenshot({ path: path.join(ARTIFACTS, "quotes-edit-client.png") });
    assert.deepEqual(calls.slice(from).filter((c) => c === "list_contacts" || c === "list_products"), []);
    await form.getByRole("button", { name: "Închide" }).first().click();
    await form.waitFor({ state: "detached" });
    assert.deepEqual(realErrors(errors), []);
  });
});
