// The payments of invoices and the cheques and promissory notes, in the page served by the
// real program: on "/payments" a partial payment, a foreign one with its exchange
// difference, a deletion, the tabs and the search, and the notice of a company with more
// invoices than the page loads; on "/payment-instruments" a cheque deposited and collected,
// a promissory note discounted, the search; an invoice's payment card; a supplier payment's
// printed order. The supplier's invoice arrives through the fake ANAF's SPV inbox; the
// others are issued through the commands.

import assert from "node:assert/strict";
import { mkdir } from "node:fs/promises";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, test } from "node:test";
import { activateCompany, eventually, launchBrowser, limit, passSignIn, realErrors, startTavorin, toastOf, walkTools, watchErrors, walkNow } from "./harness.mjs";
import { spvInbox, startSpv, supplierInvoice } from "./spv-inbox.mjs";

const artifacts = path.join(path.dirname(fileURLToPath(import.meta.url)), "artifacts");

describe("payments and payment instruments", () => {
  let server;
  let browser;
  let context;
  let page;
  let errors;
  let company;
  let alfa;
  let beta;
  let anaf;
  let spv;
  const { ipc, sql, go, confirmNext } = walkTools(() => server);
  const ids = {};
  const calls = [];

  async function shot(name) {
    await mkdir(artifacts, { recursive: true });
    await page.screenshot({ path: path.join(artifacts, `payments-${name}.png`), fullPage: true });
  }

  const sent = (name) => calls.filter((c) => c.command === name).map((c) => JSON.parse(c.body));
  const toast = (text) => toastOf(page, text);
  const row = (number) => page.locator(`[data-testid=payment-row][data-number="${number}"]`);
  const cell = async (number, testId) => (await row(number).getByTestId(testId).innerText()).trim();
  const chip = async (number) => (await row(number).getByTestId("payment-chip").innerText()).trim();
  // A number field shows its value unformatted once it has the focus: focus it first, then type over it.
  async function typeNumber(field, text) {
    await field.click();
    await field.fill(text);
  }
  // A day counted from today as the program counts it, in Bucharest (past 22:00 UTC it is already tomorrow there).
  const day = (offset) => new Date(walkNow().getTime() + offset * 86_400_000).toLocaleDateString("sv-SE", { timeZone: "Europe/Bucharest" });

  // An invoice issued through the commands and validated: one line of `net` at 21 %.
  async function issueInvoice({ companyId, contactId, net, currency = "RON", rate = null, issue = day(-20), due = day(10) }) {
    const invoice = await ipc("create_invoice_draft", {
      input: { companyId, contactId, series: "FACT", issueDate: issue, dueDate: due, currency, ...(rate ? { exchangeRate: rate } : {}), lines: [{ name: "Servicii", quantity: 1, unit: "buc", unitPrice: net, vatRate: 21, vatCategory: "S" }] },
    });
    for (const status of ["QUEUED", "VALIDATED"]) await ipc("set_invoice_status", { id: invoice.id, companyId, status, message: null });
    return invoice.id;
  }

  before(async () => {
    // The test hooks answer the confirmation a payment deletion asks.
    const fake = await startSpv();
    anaf = fake.anaf;
    server = await startTavorin({ extraArgs: ["--test-hooks"], env: fake.env });
    browser = await launchBrowser();
    context = await browser.newContext({ viewport: { width: 1440, height: 900 } });
    page = await context.newPage();
    errors = watchErrors(page);
    page.on("request", (request) => {
      const match = /\/ipc\/(\w+)$/.exec(request.url());
      if (match) calls.push({ command: match[1], body: request.postData() });
    });
    await page.goto(`${server.baseUrl}#token=${server.token}`);
    await passSignIn(page);
    company = await ipc("create_company", {
      input: { cui: "RO12345674", legalName: "Ștefan Țesătorie SRL", address: "Str. Lânii 4", city: "Brașov", county: "Brașov", vatPayer: true, invoiceSeries: "FACT", iban: "RO49AAAA1B31007593840000", bankName: "Banca Transilvania" },
    });
    alfa = await ipc("create_contact", { input: { companyId: company.id, contactType: "CUSTOMER", legalName: "Alfa Construcții SA", cui: "RO99887760", country: "RO" } });
    beta = await ipc("create_contact", { input: { companyId: company.id, contactType: "CUSTOMER", legalName: "Beta Distribuție SRL", cui: "RO11223342", country: "RO" } });
    await ipc("create_contact", {
      input: { companyId: company.id, contactType: "SUPPLIER", legalName: "Alfa Furnizor SRL", cui: "RO44556610", country: "RO", iban: "RO66BACX0000001234567890", bankName: "UniCredit" },
    });
    // FACT-0001 of 1,190.00, FACT-0002 of 1,000.00 EUR and FACT-0003 of 200.00, past due.
    ids.partial = await issueInvoice({ companyId: company.id, contactId: alfa.id, net: 983.47 });
    ids.foreign = await issueInvoice({ companyId: company.id, contactId: beta.id, net: 826.45, currency: "EUR", rate: 4.85 });
    ids.late = await issueInvoice({ companyId: company.id, contactId: alfa.id, net: 165.29, due: day(-5) });
    spv = await spvInbox(server, anaf, company);
    await activateCompany(page, company.id);
  });

  after(async () => {
    await context?.close();
    await browser?.close();
    await server?.stop();
    anaf?.stop();
  });

  test("a partial payment, a foreign one with its exchange difference, a deletion; tabs and search", async () => {
    // A cold load (nothing cached; the overview that opens first reads no partners either): each
    // row names its client as the invoice list answers it, without the company's partners.
    const from = calls.length;
    await page.reload();
    await passSignIn(page);
    await go("/payments");
    await page.getByRole("heading", { name: "Urmărire Plăți", level: 2 }).waitFor({ timeout: limit(10_000) });
    await row("FACT-0003").waitFor({ timeout: limit(10_000) });
    await eventually(async () => (await row("FACT-0002").innerText()).includes("Beta Distribuție SRL"), true);
    await eventually(async () => (await row("FACT-0003").innerText()).includes("Alfa Construcții SA"), true);
    assert.ok(calls.slice(from).some((c) => c.command === "list_invoices"));
    assert.deepEqual(calls.slice(from).filter((c) => c.command === "list_contacts"), []);
    // The summaries asked are the listed rows' alone, and the collected card is one figure.
    const summariesAsked = () => calls.slice(from).filter((c) => c.command === "list_payment_summaries").map((c) => JSON.parse(c.body).invoiceIds);
    await eventually(() => summariesAsked().length > 0, true);
    for (const asked of summariesAsked()) assert.deepEqual([...asked].sort(), [ids.partial, ids.foreign, ids.late].sort());
    await eventually(() => calls.slice(from).some((c) => c.command === "get_payments_collected"), true);
    await eventually(() => chip("FACT-0001"), "Neplătită");
    await eventually(() => chip("FACT-0003"), "Restanță");
    await eventually(() => cell("FACT-0002", "row-rest"), "1.000,00 EUR");

    // A partial payment from the row: the dialog proposes the whole rest.
    await row("FACT-0001").getByRole("button", { name: "Adaugă plată" }).click();
    const dialog = page.getByTestId("payment-dialog");
    await dialog.waitFor();
    await eventually(() => dialog.getByRole("heading").innerText(), "Adaugă plată");
    await eventually(() => dialog.getByTestId("payment-dialog-sub").innerText(), "FACT-0001 · Alfa Construcții SA · rest 1.190,00 RON");
    const amount = dialog.getByLabel(/^Suma \(/);
    await eventually(() => amount.inputValue(), "1.190,00");
    await eventually(() => dialog.getByTestId("payment-foot").innerText(), "Plata stinge integral restul facturii");
    await typeNumber(amount, "500");
    await eventually(() => dialog.getByTestId("payment-foot").innerText(), "Plată parțială — rest după plată: 690,00");
    await dialog.getByLabel("Referință / nr. chitanță").fill("OP 2248");
    await dialog.getByTestId("save-payment").click();
    await toast("Plată adăugată cu succes").waitFor();
    await dialog.waitFor({ state: "detached" });
    await eventually(() => chip("FACT-0001"), "Parțial");
    await eventually(() => cell("FACT-0001", "row-paid"), "500,00");
    await eventually(() => cell("FACT-0001", "row-rest"), "690,00");
    assert.deepEqual(
      sent("add_payment").map((b) => b.args),
      [{ invoiceId: ids.partial, companyId: company.id, amount: "500", paidAt: day(0), method: "transfer", reference: "OP 2248" }],
    );

    // The issued invoices' list shows each row's payment with the row itself.
    await go("/invoices");
    const invoiceRow = (number) => page.getByTestId("invoice-row").filter({ hasText: number });
    await eventually(() => invoiceRow("FACT-0001").innerText(), /Parțial/);
    await eventually(() => invoiceRow("FACT-0003").innerText(), /Neîncasată/);
    await go("/payments");
    await page.getByRole("heading", { name: "Urmărire Plăți", level: 2 }).waitFor({ timeout: limit(10_000) });
    await row("FACT-0002").waitFor();

    // A payment in euros at the day's rate against the rate the invoice was issued at.
    await row("FACT-0002").getByRole("button", { name: "Adaugă plată" }).click();
    await dialog.waitFor();
    await eventually(() => dialog.getByRole("heading").innerText(), "Adaugă plată în valută");
    await eventually(() => dialog.getByTestId("payment-dialog-sub").innerText(), /rest 1\.000,00 EUR \(emisă la curs 4,8500\)$/);
    // The rate of the payment date can be fetched from BNR (the fx walk follows it); here it is typed.
    await eventually(() => dialog.getByRole("button", { name: "preia automat" }).isEnabled(), true);
    await typeNumber(dialog.getByLabel(/^Suma \(EUR\)/), "100");
    await typeNumber(dialog.getByLabel(/^Curs BNR la data plății/), "4,9750");
    await eventually(() => dialog.getByTestId("ron-equivalent").inputValue(), "497,50");
    const banner = dialog.getByTestId("fx-banner");
    await eventually(() => banner.getByTestId("fx-difference").innerText(), "Diferență de curs favorabilă: +12,50 RON");
    await eventually(() => banner.innerText(), /· 100 × \(4,9750 − 4,8500\)\. Se înregistrează automat ca venit financiar în contul 765 \(nefavorabilă → cheltuială 665\)\.$/);
    await typeNumber(dialog.getByLabel(/^Curs BNR la data plății/), "4,8000");
    await eventually(() => banner.getByTestId("fx-difference").innerText(), "Diferență de curs nefavorabilă: −5,00 RON");
    await eventually(() => banner.innerText(), /cheltuială financiară în contul 665 \(favorabilă → venit 765\)\.$/);
    await typeNumber(dialog.getByLabel(/^Curs BNR la data plății/), "4,9750");
    await shot("foreign-dialog");
    await dialog.getByTestId("save-payment").click();
    await toast("Plată adăugată cu succes").waitFor();
    await eventually(() => chip("FACT-0002"), "Parțial");
    const foreign = sent("add_payment")[1].args;
    assert.equal(foreign.exchangeRate, 4.975);
    assert.equal(foreign.currency, undefined);
    assert.equal(sql(`SELECT currency || ' ' || amount FROM payments WHERE invoice_id = '${ids.foreign}'`), "EUR 100");

    // The dialog lists what was recorded; a deletion takes effect at once and the dialog stays.
    await row("FACT-0002").getByRole("button", { name: "Adaugă plată" }).click();
    await dialog.getByTestId("existing-payment").waitFor();
    await eventually(() => dialog.getByTestId("existing-payment").innerText(), /Transfer bancar\s+100,00 EUR/);
    // Deleting a payment asks first.
    await confirmNext("Ok");
    await dialog.getByRole("button", { name: "Șterge plata" }).click();
    await toast("Plată ștearsă").waitFor();
    await dialog.getByTestId("existing-payment").waitFor({ state: "detached" });
    await dialog.getByRole("button", { name: "Renunță" }).click();
    await eventually(() => chip("FACT-0002"), "Neplătită");
    await eventually(() => sql(`SELECT count(*) FROM payments WHERE invoice_id = '${ids.foreign}'`), "0");

    // Opened from the head, the dialog saves nothing until an invoice is chosen.
    await page.getByRole("button", { name: "Adaugă plată" }).first().click();
    await dialog.waitFor();
    await eventually(() => dialog.getByTestId("payment-dialog-sub").innerText(), "Selectați factura pentru care înregistrați plata");
    await eventually(() => dialog.getByTestId("save-payment").isDisabled(), true);
    await dialog.getByPlaceholder("Caută factură (număr sau client)…").fill("0003");
    await dialog.getByRole("option", { name: /FACT-0003/ }).click();
    await dialog.getByTestId("picked-invoice").waitFor();
    // The amount left to pay is proposed once the invoice's payments are read.
    await eventually(() => dialog.getByLabel(/^Suma \(/).inputValue(), "200,00");
    await eventually(() => dialog.getByTestId("save-payment").isDisabled(), false);
    // The backend's refusals reach the toast unchanged and the dialog stays open with what was typed.
    await typeNumber(dialog.getByLabel(/^Suma \(/), "0");
    await dialog.getByTestId("save-payment").click();
    await toast("Suma plății trebuie să fie pozitivă.").waitFor();
    await ipc("lock_period", { companyId: company.id, period: "2025-03", note: "D300 depus" });
    await typeNumber(dialog.getByLabel(/^Suma \(/), "50");
    await dialog.getByLabel("Data plății").fill("2025-03-10");
    await dialog.getByTestId("save-payment").click();
    await toast("Perioada martie 2025 este blocată manual — plata nu poate fi înregistrată.").waitFor();
    await eventually(() => dialog.getByLabel(/^Suma \(/).inputValue(), "50,00");
    assert.equal(sql(`SELECT count(*) FROM payments WHERE invoice_id = '${ids.late}'`), "0");
    await dialog.getByRole("button", { name: "Renunță" }).click();
    await dialog.waitFor({ state: "detached" });

    // Counts, tabs and the search (250 ms after the typing stops).
    await eventually(async () => (await page.getByRole("tab").allInnerTexts()).map((t) => t.replace(/\s+/g, " ").trim()), ["Toate 3", "Neplătite 2", "Parțiale 1", "Plătite 0", "Restanțe 1"]);
    await page.getByRole("tab", { name: /^Restanțe/ }).click();
    await eventually(() => page.getByTestId("payment-row").evaluateAll((rows) => rows.map((r) => r.dataset.number)), ["FACT-0003"]);
    await page.getByRole("tab", { name: /^Toate/ }).click();
    await page.getByPlaceholder("Caută client sau factură…").fill("beta");
    await eventually(() => page.getByTestId("payment-row").evaluateAll((rows) => rows.map((r) => r.dataset.number)), ["FACT-0002"]);
    await page.getByPlaceholder("Caută client sau factură…").fill("distributie");
    await eventually(() => page.getByTestId("payment-row").evaluateAll((rows) => rows.map((r) => r.dataset.number)), ["FACT-0002"]);
    await page.getByPlaceholder("Caută client sau factură…").fill("ALFA CONSTRUCȚII");
    await eventually(() => page.getByTestId("payment-row").evaluateAll((rows) => rows.map((r) => r.dataset.number).sort()), ["FACT-0001", "FACT-0003"]);
    await page.getByPlaceholder("Caută client sau factură…").fill("nimic");
    await page.getByText("Nicio înregistrare pentru filtrele aplicate.").waitFor();
    await page.getByPlaceholder("Caută client sau factură…").fill("");
    await eventually(() => page.getByTestId("payment-row").count(), 3);
    // 690 lei on FACT-0001, 1000 € at 4.85 on FACT-0002, 200 lei late on FACT-0003.
    await eventually(() => page.getByTestId("kpi-due-value").innerText(), "5.740,00 RON");
    await eventually(() => page.getByTestId("kpi-overdue-value").innerText(), "200,00 RON");
    await eventually(() => page.getByTestId("kpi-collected-value").innerText(), "500,00 RON");
    await shot("list");
  });

  test("an invoice's payment card, and a payment recorded from its page", async () => {
    await go(`/invoices/${ids.partial}`);
    const card = page.getByTestId("invoice-payments");
    await card.getByTestId("invoice-payment").waitFor({ timeout: limit(10_000) });
    await eventually(() => card.getByTestId("invoice-payment").innerText(), /Transfer bancar\n.*ref\. OP 2248\n500,00/);
    await eventually(() => card.getByTestId("invoice-balance").innerText(), "690,00 RON");
    await eventually(() => card.innerText(), /Parțial/);
    await eventually(() => page.getByTestId("progress-strip").innerText(), /sold rămas 690,00 RON/);

    await page.getByTestId("record-payment").click();
    const dialog = page.getByTestId("record-payment-dialog");
    await dialog.waitFor();
    await eventually(() => dialog.innerText(), /FACT-0001 · Alfa Construcții SA · sold 690,00 RON/);
    await eventually(() => dialog.getByLabel(/^Suma încasată/).inputValue(), "690,00");
    await dialog.getByTestId("record-payment-save").click();
    await toast("Plată înregistrată.").waitFor();
    await eventually(() => card.getByTestId("invoice-balance").innerText(), "0,00 RON");
    await eventually(() => card.innerText(), /Încasată/);
    await eventually(() => card.getByTestId("invoice-payment").count(), 2);
    await eventually(async () => /încasată integral/.test(await page.getByTestId("progress-strip").innerText()), true);
    await shot("invoice-card");

    // Back on the list the invoice is paid: an eye instead of the plus.
    await go("/payments");
    await eventually(() => chip("FACT-0001"), "Plătită");
    await row("FACT-0001").getByRole("button", { name: "Vezi plățile" }).waitFor();
  });

  test("a supplier payment and its printed payment order", async () => {
    // Alfa Furnizor's invoice FB 120 of 2,000.00 (1,652.89 + 347.11 VAT), taken in from the SPV and approved.
    const received = await spv.receive(
      supplierInvoice({
        id: "FB-120",
        issueDate: day(-3),
        supplier: { cui: "RO44556610", name: "Alfa Furnizor SRL" },
        buyer: { cui: company.cui, name: company.legalName },
        lines: [{ name: "Materiale", net: "1652.89", rate: 21 }],
      }),
    );
    assert.deepEqual([received.series, received.number, received.totalAmount], ["FB", "120", "2000.00"]);
    await ipc("update_received_status", { id: received.id, companyId: company.id, status: "APPROVED" });
    await go(`/received/${received.id}`);
    const card = page.getByTestId("supplier-payments");
    await card.waitFor({ timeout: limit(10_000) });
    await eventually(() => card.innerText(), /Neplătită/);
    await typeNumber(card.getByLabel(/^Sumă \(RON\)/), "1234,56");
    await card.getByTestId("supplier-add").click();
    await toast("Plată furnizor înregistrată.").waitFor();
    await card.getByTestId("supplier-payment").waitFor();
    await eventually(() => card.innerText(), /Parțial plătită/);
    await eventually(() => card.getByTestId("supplier-totals").innerText(), /Plătit 1\.234,56 din 2\.000,00\s*Rest 765,44 RON/);
    const [payment] = await ipc("list_received_payments", { receivedInvoiceId: received.id, companyId: company.id });
    assert.equal(payment.amount, "1234.56");

    await card.getByRole("button", { name: "Tipărește Ordin de Plată" }).click();
    const preview = page.getByTestId("order-preview");
    await preview.waitFor();
    const frame = page.frameLocator("[data-testid=order-frame]");
    await frame.getByRole("heading", { name: "Ordin de Plată" }).waitFor();
    const text = (await frame.locator("body").innerText()).replace(/\s+/g, " ");
    const opNumber = payment.id.replace(/-/g, "").slice(-8).toUpperCase();
    assert.match(text, new RegExp(`Nr\\. OP ${opNumber} · Data ${day(0)}`));
    for (const expected of [
      "Plătitor",
      "Ștefan Țesătorie SRL",
      "RO49AAAA1B31007593840000",
      "Banca Transilvania",
      "Beneficiar",
      "Alfa Furnizor SRL",
      "RO66BACX0000001234567890",
      "UniCredit",
      "1234,56 RON",
      "Referință / Motivul plății Plată factură FB-120",
      "Semnătură autorizată plătitor",
    ]) {
      assert.ok(text.includes(expected), `${expected} in\n${text}`);
    }
    assert.match(text, /Suma în litere .*lei/);
    await shot("payment-order");
    // Printed in a browser: the same order in a tab of its own (the desktop window opens it through the program).
    const [tab] = await Promise.all([page.context().waitForEvent("page"), preview.getByTestId("order-print").click()]);
    await eventually(async () => {
      const printed = await tab.locator("body").innerText();
      return printed.includes("Ordin de Plată") && printed.includes("Alfa Furnizor SRL") && printed.includes("1234,56 RON");
    }, true, { message: "the printed order is the one previewed" });
    await tab.close();
    await preview.getByRole("button", { name: "Închide" }).click();
    await preview.waitFor({ state: "detached" });
  });

  test("cheques and promissory notes: register, deposit, collect, discount, search", async () => {
    await go("/payment-instruments");
    await page.getByRole("heading", { name: "Cecuri & Efecte", level: 2 }).waitFor({ timeout: limit(10_000) });
    await page.getByText("Niciun instrument.").waitFor();
    const form = page.getByTestId("instrument-form");

    // A received cheque: the maturity does not apply, lei is the only currency.
    await page.getByRole("button", { name: "Instrument nou" }).click();
    await form.waitFor();
    await eventually(() => form.getByLabel("Scadență (doar BO)").isDisabled(), true);
    await eventually(() => form.getByLabel("Monedă").locator("option").allInnerTexts(), ["RON"]);
    await form.getByTestId("instrument-submit").click();
    await eventually(() => form.getByTestId("field-error").allInnerTexts(), ["Introduceți o sumă pozitivă."]);
    await form.getByLabel("Număr document").fill("CEC-001");
    await form.getByLabel("CUI partener").fill("RO12345678");
    await typeNumber(form.getByLabel(/^Sumă/), "250");
    await form.getByTestId("instrument-submit").click();
    await toast("Instrument înregistrat cu succes").waitFor();
    await form.waitFor({ state: "detached" });
    const cec = page.locator("[data-testid=instrument-row][data-number=CEC-001]");
    await eventually(() => cec.getByTestId("instrument-status").innerText(), "Înregistrat");
    await eventually(() => cec.getByRole("button").allInnerTexts(), ["Depune la bancă", "Editează", "Șterge"]);

    await cec.getByRole("button", { name: "Depune la bancă" }).click();
    await page.getByTestId("event-dialog").getByRole("heading", { name: "Depunere la bancă" }).waitFor();
    await page.getByTestId("event-dialog").getByRole("button", { name: "Confirmă" }).click();
    await toast("Depus la bancă — GL înregistrat").waitFor();
    await eventually(() => cec.getByTestId("instrument-status").innerText(), "Depus la bancă");
    await eventually(() => cec.getByRole("button").allInnerTexts(), ["Marchează încasat", "Marchează refuzat", "Șterge"]);
    await cec.getByRole("button", { name: "Marchează încasat" }).click();
    await page.getByTestId("event-dialog").getByRole("button", { name: "Confirmă" }).click();
    await toast("Încasat — GL înregistrat").waitFor();
    await eventually(() => cec.getByTestId("instrument-status").innerText(), "Încasat");
    await eventually(() => cec.getByRole("button").allInnerTexts(), ["Șterge"]);

    // A received promissory note, discounted at the bank.
    await page.getByRole("button", { name: "Instrument nou" }).click();
    await form.waitFor();
    await form.getByLabel("Tip instrument").selectOption("BO");
    await form.getByLabel("Număr document").fill("BO-77");
    await form.getByLabel("CUI partener").fill("RO99887760");
    await typeNumber(form.getByLabel(/^Sumă/), "10000");
    await form.getByTestId("instrument-submit").click();
    await eventually(() => form.getByTestId("field-error").allInnerTexts(), ["Biletul la ordin necesită scadentă (Legea 58/1934)."]);
    await form.getByLabel("Scadență (doar BO)").fill(day(60));
    await form.getByTestId("instrument-submit").click();
    await toast("Instrument înregistrat cu succes").waitFor();
    const bo = page.locator("[data-testid=instrument-row][data-number=BO-77]");
    await eventually(() => bo.getByRole("button").allInnerTexts(), ["Depune la bancă", "Scontare", "Editează", "Șterge"]);
    await bo.getByRole("button", { name: "Scontare" }).click();
    const discount = page.getByTestId("discount-dialog");
    await discount.waitFor();
    const confirm = discount.getByRole("button", { name: "Confirmă scontarea" });
    await typeNumber(discount.getByLabel("Scont (667)"), "0");
    await eventually(() => confirm.isDisabled(), true);
    await typeNumber(discount.getByLabel("Scont (667)"), "150");
    await typeNumber(discount.getByLabel("Comision bancar (627, opțional)"), "25");
    await eventually(() => confirm.isDisabled(), false);
    await confirm.click();
    await toast("Scontat — GL înregistrat").waitFor();
    await eventually(() => bo.getByTestId("instrument-status").innerText(), "Scontat");

    const stored = await ipc("list_payment_instruments", { companyId: company.id });
    const note = stored.find((i) => i.number === "BO-77");
    assert.deepEqual([note.status, note.discountAmount, note.commissionAmount, note.currency], ["discounted", "150", "25", "RON"]);
    // The registration, the remittance and the settlement each have their journal.
    assert.equal(sql(`SELECT group_concat(source_id, ',') FROM (SELECT source_id FROM gl_journal WHERE source_id LIKE '${note.id}_%' ORDER BY source_id)`), [
      `${note.id}_collect`,
      `${note.id}_discount_remit`,
      `${note.id}_receive`,
    ].join(","));
    assert.equal(sql(`SELECT e.debit FROM gl_entry e JOIN gl_journal j ON j.id = e.journal_pk WHERE j.source_id = '${note.id}_collect' AND e.account_code = '5121'`), "9825.00");

    // Tabs and the search on the partner's tax code, the kind's label and the number.
    await eventually(() => page.getByTestId("instruments-sub").innerText(), "2 instrumente · Ștefan Țesătorie SRL");
    const numbers = () => page.getByTestId("instrument-row").evaluateAll((rows) => rows.map((r) => r.dataset.number));
    const search = page.getByPlaceholder("Caută după număr sau partener…");
    await search.fill("ro12");
    await eventually(numbers, ["CEC-001"]);
    await search.fill("bilet");
    await eventually(numbers, ["BO-77"]);
    await search.fill("");
    await page.getByRole("tab", { name: /^Active/ }).click();
    await page.getByText("Niciun instrument.").waitFor();
    await page.getByRole("tab", { name: /^Finalizate/ }).click();
    await eventually(async () => (await numbers()).sort(), ["BO-77", "CEC-001"]);
    await shot("instruments");

    // Deleting asks once in the row.
    await page.getByRole("tab", { name: /^Toate/ }).click();
    await cec.getByRole("button", { name: "Șterge" }).click();
    await cec.getByRole("button", { name: "Confirmă ștergerea" }).click();
    await toast("Instrument șters").waitFor();
    await cec.waitFor({ state: "detached" });
  });

  test("a company with more invoices than the page loads", async () => {
    const other = await ipc("create_company", { input: { cui: "RO18547290", legalName: "Gamma Comerț SRL", address: "Str. Mare 2", city: "Iași", county: "Iași" } });
    const client = await ipc("create_contact", { input: { companyId: other.id, contactType: "CUSTOMER", legalName: "Delta Client SRL", cui: "RO14399840", country: "RO" } });
    // 1,500 invoices only for the page's limit of 1,001: written at once, where the commands would be 4,500 calls.
    sql(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1500) " +
        "INSERT INTO invoices (id, company_id, contact_id, series, number, full_number, issue_date, due_date, currency, subtotal_amount, vat_amount, total_amount, status) " +
        `SELECT 'bulk-' || i, '${other.id}', '${client.id}', 'G', i, 'G-' || printf('%05d', i), '${day(-30)}', '${day(30)}', 'RON', '10.00', '0', '10.00', 'VALIDATED' FROM n`,
    );
    // A payment of an invoice beyond the loaded rows still counts in what was collected.
    await ipc("add_payment", { args: { invoiceId: "bulk-1", companyId: other.id, amount: "10.00", paidAt: day(-1) } });
    const from = calls.length;
    await activateCompany(page, other.id);
    await go("/payments");
    await page.getByTestId("payments-truncated").waitFor({ timeout: limit(15_000) });
    await eventually(() => page.getByTestId("kpi-collected-value").innerText(), "10,00 RON");
    const asked = calls.slice(from).filter((c) => c.command === "list_payment_summaries").map((c) => JSON.parse(c.body).invoiceIds);
    assert.ok(asked.length > 0 && asked.every((a) => Array.isArray(a) && a.length === 1001 && !a.includes("bulk-1")), JSON.stringify(asked.map((a) => a?.length)));
    await eventually(() => page.getByTestId("payments-truncated").innerText(), "Afișate primele 1.001 din 1.500 facturi.");
    await eventually(() => page.getByTestId("payments-shown-first").innerText(), "afișate primele 1.000 din 1.001");
    // Of the 1,000 rows only those in view and a margin are drawn; the last comes into view at the bottom.
    const drawn = () => page.getByTestId("payment-row").evaluateAll((rows) => rows.map((r) => r.dataset.number));
    await eventually(async () => (await drawn())[0], "G-01500");
    // The rows in view are drawn with the answer, the margin under them in the moments after.
    await eventually(async () => (await drawn()).length >= 10, true);
    const atTop = (await drawn()).length;
    assert.ok(atTop >= 10 && atTop < 1000, `${atTop} rows drawn`);
    await page.evaluate(() => document.querySelector(".content").scrollTo(0, document.querySelector(".content").scrollHeight));
    await eventually(async () => (await drawn()).at(-1), "G-00501");
    assert.ok((await drawn()).length < 1000);
    await page.evaluate(() => document.querySelector(".content").scrollTo(0, 0));
    await eventually(() => page.getByTestId("payments-footer").innerText(), /Total: 1\.001 facturi/);
    // A search that leaves fewer rows than are drawn hides the shown-first note.
    const first = await page.getByTestId("payment-row").first().getAttribute("data-number");
    await page.getByPlaceholder("Caută client sau factură…").fill(first);
    await eventually(() => page.getByTestId("payment-row").count(), 1);
    assert.equal(await page.getByTestId("payments-shown-first").count(), 0);
    assert.deepEqual(realErrors(errors), []);
  });
});
