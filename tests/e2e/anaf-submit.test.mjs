// Sending an invoice to e-Factura from its page against the fake ANAF program, the status
// poll that validates it once 900 seconds have passed on the program's clock, and the SPV
// inbox card of the received-invoices page.

import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { NOTICES, activateCompany, bridgePost, eventually, launchBrowser, limit, passSignIn, realErrors, startTavorin, walkTools, watchErrors } from "./harness.mjs";
import { fakeAnafEnv, startFakeAnaf } from "./fake-anaf-program.mjs";


describe("sending to e-Factura", () => {
  let anaf;
  let server;
  let browser;
  let page;
  let errors;
  let company;
  let invoice;
  let customer;

  const command = walkTools(() => server).ipc;

  // The status poll first ticks 900 s after the start, on the program's clock, and 900 s is
  // also how long a session may stay idle: one jump of 900 s ends the session of the walk and
  // of its page as soon as the next call comes a second later in real time. The clock moves
  // in steps well under the idle limit, each followed by a call that keeps the session.
  async function advanceClock(secs) {
    for (let left = secs; left > 0; left -= 300) {
      const moved = await bridgePost(server, "/test/clock", { advanceSecs: Math.min(300, left) });
      assert.equal(moved.status, 200, moved.body);
      await command("get_invoice", { id: invoice.id, companyId: company.id });
    }
  }

  before(async () => {
    anaf = await startFakeAnaf();
    server = await startTavorin({
      extraArgs: ["--test-hooks"],
      env: fakeAnafEnv(anaf),
    });
    browser = await launchBrowser();
    page = await (await browser.newContext({ viewport: { width: 1440, height: 900 } })).newPage();
    errors = watchErrors(page);
    await page.goto(`${server.baseUrl}#token=${server.token}`);
    await passSignIn(page);

    company = await command("create_company", {
      input: { cui: "RO12345674", legalName: "Ștefan Țesătorie SRL", address: "Str. Lânii 4", city: "Brașov", county: "Brașov", vatPayer: true, invoiceSeries: "FACT", iban: "RO49AAAA1B31007593840000" },
    });
    customer = await command("create_contact", {
      input: { companyId: company.id, contactType: "CUSTOMER", legalName: "Alfa Construcții SA", cui: "RO99887760", country: "RO", city: "Cluj-Napoca", address: "Str. Fabricii 3", county: "Cluj" },
    });
    invoice = await command("create_invoice_draft", {
      input: {
        companyId: company.id,
        contactId: customer.id,
        series: "FACT",
        issueDate: "2026-12-15",
        dueDate: "2027-01-14",
        lines: [{ name: "Servicii consultanță", quantity: 2, unit: "buc", unitPrice: 100, vatRate: 21, vatCategory: "S" }],
      },
    });
    // The company is signed in to ANAF (the browser sign-in is walked elsewhere).
    const seeded = await bridgePost(server, "/test/anaf/tokens", { companyId: company.id, expiresIn: 30 * 86400 });
    assert.equal(seeded.status, 200, seeded.body);
    // The fake honours only refresh tokens it issued: this one as from an earlier sign-in.
    await anaf.control("/refresh-token", { token: `test-refresh-${company.id}` });
    await activateCompany(page, company.id);
  });

  after(async () => {
    await browser?.close();
    await server?.stop();
    anaf?.stop();
  });

  test("the invoice page sends the draft, and the status poll validates it 900 s later", async (t) => {
    await page.locator("[data-nav=facturi-emise]").click();
    await page.getByTestId("invoice-row").filter({ hasText: invoice.fullNumber }).click();
    const send = page.getByTestId("anaf-submit");
    await send.waitFor({ timeout: limit(10_000) });
    await send.click();
    await page.getByText("Factură trimisă la ANAF. Index încărcare: 3828").first().waitFor({ timeout: limit(15_000) });
    const uploads = await anaf.control("/uploads");
    assert.equal(uploads.length, 1);
    // The service takes the fiscal code as digits only, whatever form the company keeps.
    const withCif = (await anaf.control("/requests")).filter((r) => r.params.cif !== undefined);
    assert.ok(withCif.length >= 1);
    for (const r of withCif) assert.match(r.params.cif, /^[0-9]+$/, r.path);
    await eventually(async () => (await command("get_invoice", { id: invoice.id, companyId: company.id })).invoice.status, "SUBMITTED");
    await page.getByTestId("anaf-submit").waitFor({ state: "detached", timeout: limit(10_000) });

    // The poll task's first tick is 900 s after the start: move the program's clock there.
    const registry = await (await fetch(new URL("/test/registry", server.baseUrl), { headers: { "X-Tavorin-Token": server.token } })).json();
    if (!registry.tasks.some((name) => name.includes("poll"))) {
      t.skip("the status poll task is not part of this build");
      return;
    }
    await advanceClock(900);
    await eventually(async () => (await command("get_invoice", { id: invoice.id, companyId: company.id })).invoice.status, "VALIDATED", { timeout: limit(20_000) });
    // The page hears the status change and reads the invoice afresh.
    await page.getByText("Validată de ANAF").first().waitFor({ timeout: limit(10_000) });
    assert.equal((await anaf.control("/uploads")).length, 1);
  });

  test("a rejected invoice is corrected from its page and sent again under the same number", async () => {
    const second = await command("create_invoice_draft", {
      input: {
        companyId: company.id,
        contactId: customer.id,
        series: "FACT",
        issueDate: "2026-12-15",
        dueDate: "2027-01-14",
        lines: [{ name: "Mentenanță lunară", quantity: 1, unit: "buc", unitPrice: 300, vatRate: 21, vatCategory: "S" }],
      },
    });
    const read = async () => (await command("get_invoice", { id: second.id, companyId: company.id })).invoice;
    await page.locator("[data-nav=facturi-emise]").click();
    await page.getByTestId("invoice-row").filter({ hasText: second.fullNumber }).click();
    await page.getByTestId("anaf-submit").click();
    await eventually(async () => (await read()).status, "SUBMITTED");
    const first = (await read()).anafUploadId;
    await anaf.control("/state", { index: String(first), stare: "nok", errors: ["E-BR-RO-100: Adresa cumparatorului lipseste"] });

    await advanceClock(900);
    await eventually(async () => (await read()).status, "REJECTED", { timeout: limit(20_000) });
    const reopen = page.getByTestId("anaf-reopen");
    await reopen.waitFor({ timeout: limit(10_000) });
    await reopen.click();
    await eventually(async () => (await read()).status, "DRAFT");
    const draft = await read();
    assert.deepEqual([draft.fullNumber, draft.issueDate], [second.fullNumber, "2026-12-15"]);

    await page.getByTestId("anaf-submit").click();
    await eventually(async () => (await read()).status, "SUBMITTED");
    const again = (await read()).anafUploadId;
    assert.notEqual(String(again), String(first));
    await advanceClock(900);
    await eventually(async () => (await read()).status, "VALIDATED", { timeout: limit(20_000) });
    const sent = (await anaf.control("/uploads")).filter((u) => JSON.stringify(u).includes(second.fullNumber));
    assert.equal(sent.length, 2);
    assert.deepEqual(realErrors(errors), []);
  });

  test("a send refused before it leaves says the rule to meet, without the refusal's kind, and stays until closed", async () => {
    await command("update_company", { id: company.id, input: { iban: "" } });
    const third = await command("create_invoice_draft", {
      input: {
        companyId: company.id,
        contactId: customer.id,
        series: "FACT",
        issueDate: "2026-12-15",
        dueDate: "2027-01-14",
        paymentMeansCode: "30",
        lines: [{ name: "Audit", quantity: 1, unit: "buc", unitPrice: 50, vatRate: 21, vatCategory: "S" }],
      },
    });
    await page.locator("[data-nav=facturi-emise]").click();
    await page.getByTestId("invoice-row").filter({ hasText: third.fullNumber }).click();
    await page.getByTestId("anaf-submit").click();
    const refusal = page.locator(NOTICES).filter({ hasText: "[BR-61] Modul de plată 30" }).first();
    await refusal.waitFor({ timeout: limit(15_000) });
    assert.doesNotMatch(await refusal.innerText(), /Date invalide/);
    // Read at leisure: well after a short notice would have gone, it is still there.
    await page.mouse.move(1, 1);
    await page.waitForTimeout(6_000);
    assert.equal(await refusal.isVisible(), true);
    await refusal.getByRole("button", { name: "Închide notificarea" }).click();
    await refusal.waitFor({ state: "detached", timeout: limit(5_000) });
    await command("update_company", { id: company.id, input: { iban: "RO49AAAA1B31007593840000" } });
    assert.deepEqual(realErrors(errors), []);
  });

  test("the SPV inbox card lists the company's messages only when asked", async () => {
    await anaf.control("/received", { cif: company.cui, xml: "<Invoice/>", detalii: "Factura primita de la Beta SRL" });
    await page.locator("[data-nav=facturi-primite]").click();
    const card = page.getByTestId("spv-inbox");
    await card.waitFor({ timeout: limit(10_000) });
    assert.equal(await card.getByTestId("spv-inbox-item").count(), 0);
    await card.getByTestId("spv-inbox-load").click();
    const item = card.getByTestId("spv-inbox-item").filter({ hasText: "Factura primita de la Beta SRL" });
    await item.waitFor({ timeout: limit(10_000) });
    await eventually(() => item.innerText(), /Factură/);
    assert.deepEqual(realErrors(errors), []);
  });
});
