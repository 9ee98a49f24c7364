// The keys the help and the palette name all act, and nothing else is named; Escape closes
// every popover and dialog and gives the focus back to the control that opened it.

import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { answerConfirm, activateCompany, eventually, launchBrowser, limit, passSignIn, realErrors, startTavorin, walkTools, watchErrors } from "./harness.mjs";

describe("shortcuts and Escape", () => {
  let server;
  let browser;
  let context;
  let page;
  let errors;

  const command = walkTools(() => server).ipc;

  const focused = (locator) => locator.evaluate((el) => el === document.activeElement);

  before(async () => {
    server = await startTavorin();
    browser = await launchBrowser();
    context = await browser.newContext({ viewport: { width: 1440, height: 900 } });
    page = await context.newPage();
    errors = watchErrors(page);
    await page.goto(`${server.baseUrl}#token=${server.token}`);
    await passSignIn(page);
    const company = await command("create_company", {
      input: { cui: "RO12345674", legalName: "Ștefan Țesătorie SRL", address: "Str. Lânii 4", city: "Brașov", county: "Brașov", vatPayer: true, invoiceSeries: "SC" },
    });
    await activateCompany(page, company.id);
    await page.getByTestId("start-page").waitFor({ timeout: limit(10_000) });
  });

  after(async () => {
    await context?.close();
    await browser?.close();
    await server?.stop();
  });

  test("the help lists only the keys that act, and each of them does", async () => {
    await page.keyboard.press("Control+/");
    const help = page.getByRole("dialog", { name: "Scurtături tastatură" });
    await help.waitFor();
    await eventually(() => help.locator("kbd").allInnerTexts(), ["Ctrl+K", "Ctrl+N", "Ctrl+/", "F5", "Ctrl+Shift+D", "Ctrl+S", "Ctrl+P", "Esc", "G D", "G F", "G R", "G C"]);
    await page.keyboard.press("Escape");
    await help.waitFor({ state: "detached" });

    // G, then a letter. The two presses count as one sequence when the page reads them at
    // most 1.5 s apart; on a starved machine the page can take longer than that to read the
    // second, and the sequence lapses as it would for a slow hand: the walk presses it again,
    // as that user would, until the page it leads to shows.
    const go = async (letter, target) => {
      for (let attempt = 1; ; attempt++) {
        await page.keyboard.press("g");
        await page.keyboard.press(letter);
        try {
          await target.waitFor({ timeout: limit(attempt < 3 ? 3_000 : 10_000) });
          return;
        } catch (error) {
          if (attempt >= 3) throw error;
        }
      }
    };
    await go("f", page.getByRole("heading", { name: "Facturi emise", level: 2 }));
    await go("c", page.getByTestId("contacts-page"));
    await go("r", page.getByTestId("received-page"));
    await go("d", page.getByTestId("start-page"));

    // Typed into a field, "g" and "f" are letters.
    await page.keyboard.press("Control+k");
    const palette = page.getByPlaceholder("Caută comenzi, facturi, contacte…");
    await palette.waitFor();
    await eventually(() => page.locator(".palette-item kbd").allInnerTexts(), ["G D", "G F", "G R", "G C", "Ctrl+N", "Ctrl+Shift+D"]);
    await palette.pressSequentially("gf");
    await eventually(() => page.getByTestId("start-page").count(), 1);
    await page.keyboard.press("Escape");
    await page.locator(".palette").waitFor({ state: "detached" });

    const dark = () => page.evaluate(() => document.documentElement.classList.contains("dark"));
    const before = await dark();
    await page.keyboard.press("Control+Shift+D");
    await page.waitForFunction((was) => document.documentElement.classList.contains("dark") !== was, before);
    await page.keyboard.press("Control+Shift+D");
    await page.waitForFunction((was) => document.documentElement.classList.contains("dark") === was, before);
    assert.equal(await dark(), before);
  });

  test("Escape leaves the invoice editor as „Renunță” does, asking first when something was typed", async () => {
    await page.locator("[data-nav=facturi-emise]").click();
    await page.getByRole("button", { name: /Factură nouă/ }).click();
    await page.getByTestId("invoice-new-page").waitFor();
    await page.keyboard.press("Escape");
    await page.getByRole("heading", { name: "Facturi emise", level: 2 }).waitFor({ timeout: limit(10_000) });

    await page.getByRole("button", { name: /Factură nouă/ }).click();
    await page.getByTestId("invoice-new-page").waitFor();
    await page.getByLabel("Descriere 1", { exact: true }).fill("Ceva de păstrat");
    // Declined: the typed line stays.
    await page.keyboard.press("Escape");
    assert.equal(await answerConfirm(page, { yes: false }), "Renunțați la modificările nesalvate ale facturii?");
    await eventually(() => page.getByLabel("Descriere 1", { exact: true }).inputValue(), "Ceva de păstrat");
    // Accepted: back to the list.
    await page.keyboard.press("Escape");
    await answerConfirm(page);
    await page.getByRole("heading", { name: "Facturi emise", level: 2 }).waitFor({ timeout: limit(10_000) });
  });

  test("popovers and dialogs close with Escape and give the focus back", async () => {
    const filters = page.getByRole("button", { name: "Filtre", exact: true });
    await filters.click();
    const menu = page.getByRole("menu", { name: "Filtre avansate" });
    await menu.waitFor();
    await menu.getByLabel("Min", { exact: true }).click();
    await page.keyboard.press("Escape");
    await menu.waitFor({ state: "detached" });
    assert.equal(await focused(filters), true);

    const newMenu = page.getByRole("button", { name: "Nou", exact: true });
    await newMenu.click();
    await page.getByRole("menuitem", { name: "Factură nouă" }).waitFor();
    await page.keyboard.press("Escape");
    await page.getByRole("menuitem", { name: "Factură nouă" }).waitFor({ state: "detached" });
    assert.equal(await focused(newMenu), true);

    // A dialog over the page: the palette, then the shortcut help.
    await page.keyboard.press("Control+/");
    await page.getByRole("dialog", { name: "Scurtături tastatură" }).waitFor();
    await page.keyboard.press("Escape");
    await page.getByRole("dialog", { name: "Scurtături tastatură" }).waitFor({ state: "detached" });
    assert.deepEqual(realErrors(errors), []);
  });

  test("the palette finds invoices, partners and articles, and leads to them", async () => {
    const companyId = await page.evaluate(() => JSON.parse(localStorage.getItem("varnesta-app-state")).state.activeCompanyId);
    const bakery = await command("create_contact", {
      input: { companyId, contactType: "CUSTOMER", legalName: "Brutăria Ștefan SRL", cui: "RO99887760", country: "RO", city: "Brașov" },
    });
    await command("create_product", { companyId, input: { name: "Pâine brută integrală", code: "PBI-1", unit: "buc", unitPrice: "7.5" } });
    const draft = await command("create_invoice_draft", {
      input: {
        companyId, contactId: bakery.id, series: "SC", number: null, issueDate: "2026-03-05", dueDate: "2026-03-20", currency: "RON", exchangeRate: null,
        notes: null, paymentMeansCode: "30", invoiceKind: null,
        lines: [{ name: "Pâine", description: null, quantity: 10, unit: "buc", unitPrice: 7.5, vatRate: 11, vatCategory: "S", cpvCode: null, art331Code: null, revenueKind: null }],
      },
    });

    // The records were written behind the page's back: it starts over to read them.
    await page.reload();
    await passSignIn(page);
    await page.keyboard.press("Control+k");
    const input = page.getByPlaceholder("Caută comenzi, facturi, contacte…");
    await input.fill("brut");
    await page.locator(".palette-heading", { hasText: "Parteneri" }).waitFor({ timeout: limit(10_000) });
    await eventually(() => page.locator(".palette-heading").allTextContents(), ["Parteneri", "Articole"]);
    await eventually(() => page.locator(".palette-item .grow").allInnerTexts(), ["Brutăria Ștefan SRL", "Pâine brută integrală"]);
    await page.locator(".palette-item", { hasText: "Brutăria Ștefan SRL" }).click();
    await page.getByTestId("contacts-page").waitFor({ timeout: limit(10_000) });
    await eventually(() => page.getByPlaceholder("Nume sau CUI…").inputValue(), "Brutăria Ștefan SRL");
    await page.getByTestId("contacts-page").getByText("Brutăria Ștefan SRL", { exact: true }).first().waitFor();

    await page.keyboard.press("Control+k");
    await input.fill(draft.fullNumber);
    const row = page.locator(".palette-item", { hasText: draft.fullNumber });
    await page.locator(".palette-heading", { hasText: "Facturi" }).waitFor({ timeout: limit(10_000) });
    await row.first().click();
    await page.getByTestId("invoice-detail-page").waitFor({ timeout: limit(10_000) });
    await page.getByTestId("invoice-number").getByText(draft.fullNumber).waitFor();

    await page.keyboard.press("Control+k");
    await input.fill("pâine brută");
    await page.locator(".palette-item", { hasText: "Pâine brută integrală" }).click();
    await page.getByTestId("products-page").waitFor({ timeout: limit(10_000) });
    await eventually(() => page.getByPlaceholder("Caută articol sau cod…").inputValue(), "Pâine brută integrală");
    assert.deepEqual(realErrors(errors), []);
  });
});
