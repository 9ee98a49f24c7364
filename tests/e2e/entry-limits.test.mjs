// The limits of the written e-invoice met while typing, in the page served by the real
// program: the partner form offers countries, currencies and counties from the program's
// code lists and shows the length limits; the invoice editor refuses an item name longer
// than e-Factura carries, at the field and on saving, and the backend refuses it too.

import assert from "node:assert/strict";
import { mkdir } from "node:fs/promises";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, test } from "node:test";
import { activateCompany, bridgePost, eventually, launchBrowser, limit, passSignIn, realErrors, startTavorin, walkTools, watchErrors } from "./harness.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const ARTIFACTS = path.join(here, "artifacts");

describe("entry limits", () => {
  let server;
  let browser;
  let context;
  let page;
  let errors;
  let company;
  let customer;
  const calls = [];

  const command = walkTools(() => server).ipc;
  const sent = (name) => calls.filter((c) => c.command === name).map((c) => JSON.parse(c.body));
  const shot = (name) => page.screenshot({ path: path.join(ARTIFACTS, `entry-limits-${name}.png`), fullPage: true });

  before(async () => {
    await mkdir(ARTIFACTS, { recursive: true });
    server = await startTavorin();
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
    company = await command("create_company", {
      input: { cui: "RO12345674", legalName: "Ștefan Țesătorie SRL", address: "Str. Lânii 4", city: "Brașov", county: "Brașov", vatPayer: true, iban: "RO49AAAA1B31007593840000" },
    });
    customer = await command("create_contact", {
      input: { companyId: company.id, contactType: "CUSTOMER", legalName: "Alfa Construcții SA", cui: "RO99887760", country: "RO", city: "Cluj-Napoca", county: "CJ" },
    });
    await activateCompany(page, company.id);
  });

  after(async () => {
    await context?.close();
    await browser?.close();
    await server?.stop();
  });

  test("the partner form offers the code lists and shows the length limits", async () => {
    await page.locator('[data-nav="clienti"]').click();
    await page.getByTestId("contacts-page").waitFor({ timeout: limit(10_000) });
    await page.getByRole("button", { name: "Contact nou" }).click();
    const form = page.getByRole("dialog", { name: "Contact nou" });
    await form.waitFor();

    // Every country of ISO 3166-1, Romania first; currencies of ISO 4217, no "LEI".
    const countries = await form.getByLabel("Țară").locator("option").evaluateAll((options) => options.map((o) => o.value));
    assert.equal(countries[0], "RO");
    assert.ok(countries.length > 240, `${countries.length} countries`);
    for (const code of ["DE", "JP", "1A"]) assert.ok(countries.includes(code), code);
    assert.ok(!countries.includes("ROU"));
    const currencies = await form.getByLabel("Monedă implicită").locator("option").evaluateAll((options) => options.map((o) => o.value));
    assert.ok(currencies.includes("JPY") && !currencies.includes("LEI"));

    // A Romanian partner's county comes from the county list.
    const counties = await form.getByLabel("Județ").locator("option").evaluateAll((options) => options.map((o) => o.textContent));
    assert.equal(counties.length, 43, "the empty choice, 41 counties and Bucharest");
    for (const name of ["Cluj", "Ilfov", "București", "Bistrița-Năsăud"]) assert.ok(counties.includes(name), name);
    await form.getByLabel("Județ").selectOption("Cluj");

    // The limited fields stop at their limit and count what is typed.
    await eventually(() => form.getByLabel("Denumire", { exact: true }).getAttribute("maxlength"), "200");
    await eventually(() => form.getByLabel("Adresă").getAttribute("maxlength"), "150");
    await eventually(() => form.getByLabel("Localitate").getAttribute("maxlength"), "50");
    await form.getByLabel("Localitate").fill("Cluj-Napoca");
    await eventually(() => form.getByTestId("contact-city-length").innerText(), "11/50 caractere");
    await form.getByLabel("Localitate").fill("ă".repeat(60));
    await eventually(async () => (await form.getByLabel("Localitate").inputValue()).length, 50);

    // Abroad the county is free text again.
    await form.getByLabel("Țară").selectOption("DE");
    await form.getByLabel("Județ").fill("Bayern");
    await form.getByLabel("Denumire", { exact: true }).fill("Muster GmbH");
    await form.getByLabel("Localitate").fill("München");
    await shot("contact-form");
    await form.getByRole("button", { name: "Salvează contact" }).click();
    await form.waitFor({ state: "detached" });
    const saved = sent("create_contact").at(-1).input;
    assert.equal(saved.country, "DE");
    assert.equal(saved.county, "Bayern");
    assert.deepEqual(realErrors(errors), []);
  });

  test("an item name of 150 characters is refused in the editor with a clear message", async () => {
    await page.locator("[data-nav=facturi-emise]").click();
    await page.getByRole("heading", { name: "Facturi emise", level: 2 }).waitFor({ timeout: limit(10_000) });
    await page.getByRole("button", { name: /Factură nouă/ }).click();
    await page.getByTestId("invoice-new-page").waitFor();
    await page.getByPlaceholder("Caută client (nume sau CUI)…").fill("Alfa");
    await page.getByRole("option", { name: /Alfa Construcții SA/ }).click();
    await page.getByLabel("Descriere 1", { exact: true }).fill("Servicii ".repeat(17).slice(0, 150));
    await page.getByLabel("Cant. 1", { exact: true }).fill("1");
    await page.getByLabel("Preț unitar 1", { exact: true }).fill("100");

    const message = page.getByTestId("line-name-too-long");
    await eventually(() => message.innerText(), "Denumirea articolului are cel mult 100 de caractere (acum 150). Scurtați-o — e-Factura nu acceptă mai mult.");
    await page.getByTestId("save-invoice").click();
    await eventually(async () => (await page.getByTestId("form-error").first().innerText()).trim(), "Linia 1: denumirea articolului are cel mult 100 de caractere.");
    assert.equal(sent("create_invoice_draft").length, 0);
    await shot("editor-long-name");

    // The backend says the same to whatever reaches it without the page.
    const direct = await bridgePost(server, "/ipc/create_invoice_draft", {
      input: {
        companyId: company.id,
        contactId: customer.id,
        series: "FACT",
        issueDate: "2026-01-15",
        dueDate: "2026-02-15",
        lines: [{ name: "x".repeat(150), quantity: 1, unit: "buc", unitPrice: 100, vatRate: 21, vatCategory: "S" }],
      },
    });
    assert.notEqual(direct.status, 200);
    assert.match(direct.body, /Denumirea articolului de pe linia 1 are cel mult 100 de caractere\./);

    // Shortened to the limit, the message goes and the draft is saved.
    await page.getByLabel("Descriere 1", { exact: true }).fill("x".repeat(100));
    assert.equal(await message.count(), 0);
    await page.getByTestId("save-invoice").click();
    await page.getByTestId("invoice-detail-page").waitFor({ timeout: limit(10_000) });
    assert.equal(sent("create_invoice_draft").at(-1).input.lines[0].name, "x".repeat(100));
    assert.deepEqual(realErrors(errors), []);
  });
});
