// The companies and partners screens in the page served by the real program, with the tax
// authority's register and VIES answered by a local fake: a company created through its
// form with the register's fill, made active, then its Romanian, EU and private partners,
// the quick search, a refused duplicate and a deletion.

import assert from "node:assert/strict";
import { mkdir } from "node:fs/promises";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { fileURLToPath } from "node:url";
import { startFakeRegisters } from "./fake-anaf.mjs";
import { bridgePost, eventually, launchBrowser, limit, passSignIn, realErrors, startTavorin, watchErrors, walkNow } from "./harness.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const ARTIFACTS = path.join(here, "artifacts");

/** A Romanian fiscal code: the digits given and their control digit. */
function fiscalCode(body) {
  const weights = [7, 5, 3, 2, 1, 7, 5, 3, 2];
  let sum = 0;
  for (let k = 0; k < body.length; k++) sum += Number(body[k]) * weights[9 - body.length + k];
  const r = (sum * 10) % 11;
  return `${body}${r === 10 ? 0 : r}`;
}

const FIRST = { cui: `RO${fiscalCode("123456")}`, legalName: "Prima Companie SRL" };
const NEW_COMPANY = fiscalCode("1854729");
const SUPPLIER = fiscalCode("3171549");
const INACTIVE = fiscalCode("4455667");

const REGISTER = [
  {
    cui: Number(NEW_COMPANY),
    name: "Tavorin Test Consult SRL",
    address: "Str. Memorandumului nr. 28",
    city: "Mun. Cluj-Napoca",
    county: " cj ",
    regCom: "J12/345/2015",
    vatPayer: true,
    efactura: true,
  },
  {
    cui: Number(SUPPLIER),
    name: "Furnizor Încasare SRL",
    address: "Șos. Alexandriei nr. 4",
    city: "Oraș Bragadiru",
    county: "IF",
    vatPayer: true,
    cashVat: true,
    efactura: true,
  },
  { cui: Number(INACTIVE), name: "Firmă Inactivă SRL", address: "Str. Gării 2", city: "Com. Florești", county: "CJ", inactive: true },
];

const VIES = { DE123456789: { valid: true, name: "Muster Handels GmbH", address: "Hauptstraße 1\n10115 Berlin" } };

describe("companies and partners", () => {
  let fake;
  let server;
  let browser;
  let page;
  let errors;
  let first;
  const calls = [];

  before(async () => {
    await mkdir(ARTIFACTS, { recursive: true });
    fake = await startFakeRegisters({ anaf: REGISTER, vies: VIES });
    server = await startTavorin({
      extraArgs: ["--test-hooks"],
      env: { TAVORIN_ANAF_WS_BASE_URL: fake.baseUrl, TAVORIN_VIES_BASE_URL: fake.baseUrl },
    });
    browser = await launchBrowser();
    page = await (await browser.newContext({ viewport: { width: 1440, height: 960 } })).newPage();
    errors = watchErrors(page);
    page.on("request", (request) => {
      const match = /\/ipc\/(\w+)$/.exec(request.url());
      if (match) calls.push({ command: match[1], body: request.postData() });
    });
  });

  after(async () => {
    await browser?.close();
    await server?.stop();
    await fake?.stop();
  });

  const sent = (command) => calls.filter((c) => c.command === command).map((c) => JSON.parse(c.body));
  const shot = (name) => page.screenshot({ path: path.join(ARTIFACTS, `companies-contacts-${name}.png`), fullPage: true });
  const dialog = (name) => page.getByRole("dialog", { name });
  async function openCompanies() {
    await page.locator(".company-button").click();
    await page.getByRole("button", { name: "Gestionează companiile" }).click();
  }
  const contactRow = (name) => page.locator(`[data-testid=contact-row][data-name="${name}"]`);

  test("a company from its form, filled from the ANAF register, then made active", async () => {
    await page.goto(`${server.baseUrl}#token=${server.token}`);
    await passSignIn(page);
    // The first company stands behind the first-run gate; it is made directly.
    first = await bridgePost(server, "/ipc/create_company", {
      input: { ...FIRST, address: "Str. Lungă 1", city: "Brașov", county: "BV" },
    });
    assert.equal(first.status, 200, first.body);
    await page.reload();
    await passSignIn(page);
    await page.locator(".sidebar").waitFor({ timeout: limit(10_000) });
    await openCompanies();
    await page.getByTestId("companies-page").waitFor({ timeout: limit(10_000) });
    await page.getByText("1 companie administrată").waitFor();

    await page.getByRole("button", { name: "Adaugă companie" }).click();
    await page.getByTestId("company-new").waitFor();
    // Nothing typed: every required field says why, nothing is sent.
    await page.getByRole("button", { name: "Salvează compania" }).click();
    await page.getByText("Format: 2-10 cifre, opțional cu RO.").waitFor();
    await eventually(() => page.getByText("Adresa e obligatorie.").isVisible(), true);
    assert.equal(sent("create_company").length, 0);

    await page.getByLabel("CUI", { exact: true }).fill(` ro${NEW_COMPANY} `);
    await page.getByRole("button", { name: "ANAF ↓" }).click();
    await page.getByTestId("anaf-found").waitFor({ timeout: limit(10_000) });
    await eventually(() => page.getByLabel("Denumire legală").inputValue(), "Tavorin Test Consult SRL");
    await eventually(() => page.getByLabel("Localitate").inputValue(), "Cluj-Napoca");
    // The register's "CJ" shows as its county in the list.
    await eventually(() => page.getByLabel("Județ").inputValue(), "Cluj");
    await eventually(() => page.getByLabel("Nr. Reg. Comerțului").inputValue(), "J12/345/2015");
    assert.deepEqual(sent("fetch_anaf_company_data").at(-1), { cui: `ro${NEW_COMPANY}` });
    assert.equal(fake.anafRequests().at(-1).body[0].cui, Number(NEW_COMPANY));
    // The padded code fails the format check (the look-up trimmed it, the save does not).
    await page.getByRole("button", { name: "Salvează compania" }).click();
    await page.getByText("Format: 2-10 cifre, opțional cu RO.").waitFor();
    await page.getByLabel("CUI", { exact: true }).fill(`RO${NEW_COMPANY}`);
    await page.getByLabel("IBAN").fill("ro49 aaaa 1b31 0075 9384 0001");
    await page.getByText("IBAN invalid (checksum incorect sau format greșit).").waitFor();
    await page.getByLabel("IBAN").fill("ro49 aaaa 1b31 0075 9384 0000");
    await page.getByLabel("Plătitor TVA").selectOption("da");
    await page.getByLabel("Serie facturi").fill("TTC");
    // The company's own data that its declarations ask for, and where its numbering continues.
    await page.getByLabel("Nume reprezentant legal", { exact: true }).fill("Ionescu");
    await page.getByLabel("Prenume reprezentant legal").fill("Maria");
    await page.getByLabel("Funcție", { exact: true }).fill("Administrator");
    await page.getByLabel("Cod CAEN principal").fill("70 22");
    await page.getByLabel("Primul număr de factură").fill("125");
    await page.getByText("următoarea factură: TTC-0125").waitFor();
    await page.getByRole("button", { name: "Salvează compania" }).click();
    await page.getByText("Cod CAEN invalid — introduceți 4 cifre (ex. 6201).").waitFor();
    await page.getByLabel("Cod CAEN principal").fill("7022");
    await shot("company-new");
    assert.equal(sent("create_company").length, 0);

    await page.getByRole("button", { name: "Salvează compania" }).click();
    await page.getByTestId("company-detail").waitFor({ timeout: limit(10_000) });
    const created = sent("create_company").at(-1).input;
    assert.equal(created.cui, `RO${NEW_COMPANY}`);
    assert.equal(created.vatPayer, true);
    assert.equal(created.iban, "ro49 aaaa 1b31 0075 9384 0000");
    assert.equal(created.invoiceSeries, "TTC");
    assert.ok(!("email" in created));
    assert.deepEqual(
      [created.legalRepLastName, created.legalRepFirstName, created.legalRepFunction, created.caenCode, created.firstInvoiceNumber],
      ["Ionescu", "Maria", "Administrator", "7022", 125],
    );
    await page.getByRole("heading", { name: "Tavorin Test Consult SRL" }).waitFor();
    await eventually(() => page.getByTestId("company-sub").innerText(), /TTC-0124/);
    await page.getByTestId("card-representative").getByText("Ionescu Maria").waitFor();
    await page.getByTestId("card-representative").getByText("7022").waitFor();
    // The ANAF connection is offered, without the hint of a later version.
    await eventually(() => page.getByRole("button", { name: "Conectează SPV" }).isDisabled(), false);
    assert.equal(await page.getByText("Conectarea la ANAF (SPV) va fi disponibilă într-o versiune viitoare.").count(), 0);
    await shot("company-detail");

    await page.getByRole("button", { name: "Înapoi", exact: true }).click();
    const row = page.locator('[data-testid=company-row][data-name="Tavorin Test Consult SRL"]');
    await row.waitFor();
    // A new company does not become the active one by itself.
    assert.equal(await row.getByTestId("active-chip").count(), 0);
    // It is not the one the pages work on, which is no state of the company in law.
    await eventually(() => row.getByTestId("not-selected").innerText(), "Neselectată");
    assert.equal(await page.getByTestId("companies-page").getByText("Inactivă", { exact: true }).count(), 0);
    await row.getByRole("button", { name: "Setează ca activă" }).click();
    await row.getByTestId("active-chip").waitFor();
    await page.getByTestId("ceiling-monitor").waitFor();
    await page.getByTestId("card-vat").getByText("Nu se aplică").waitFor();
    await page.getByText("· venituri cumulate").waitFor({ timeout: limit(10_000) });
    // The walk's BNR address is closed: the micro ceiling takes the year-end rate of the
    // program's fiscal table, which holds the rate of 31 December 2025.
    if (walkNow().getFullYear() === 2026) {
      await page.getByTestId("card-micro").getByText("la curs BNR 31.12.2025 = 5,0985").waitFor();
    }
    await page.getByPlaceholder("Caută companie…").fill("cluj");
    await eventually(() => page.getByTestId("company-row").count(), 1);
    await page.getByPlaceholder("Caută companie…").fill("");
    await shot("companies-list");
    assert.deepEqual(realErrors(errors), []);
  });

  test("the edit form keeps the code fixed and clears an emptied optional text", async () => {
    const row = page.locator('[data-testid=company-row][data-name="Tavorin Test Consult SRL"]');
    await row.getByRole("button", { name: "Editează" }).click();
    await page.getByTestId("company-edit").waitFor({ timeout: limit(10_000) });
    await page.getByRole("heading", { name: "Editează: Tavorin Test Consult SRL" }).waitFor();
    await eventually(() => page.getByLabel("CUI", { exact: true }).isDisabled(), true);
    await eventually(() => page.getByText("CUI-ul nu poate fi modificat").isVisible(), true);
    await eventually(() => page.getByLabel("Cod CAEN principal").inputValue(), "7022");
    await eventually(() => page.getByLabel("Următorul număr de factură").inputValue(), "125");
    await page.getByLabel("Denumire comercială").fill("TTC Consult");
    await page.getByLabel("IBAN").fill("");
    await page.getByLabel("Județ").selectOption("");
    await page.getByRole("button", { name: "Salvează", exact: true }).first().click();
    await page.getByText("Județul e obligatoriu.").waitFor();
    await page.getByLabel("Județ").selectOption("Cluj");
    await shot("company-edit");
    assert.equal(sent("update_company").length, 0);
    await page.getByRole("button", { name: "Salvează", exact: true }).first().click();
    await page.getByText("Companie salvată.").waitFor({ timeout: limit(10_000) });
    await page.getByTestId("companies-page").waitFor();
    const update = sent("update_company").at(-1);
    assert.ok(!("cui" in update.input));
    assert.equal(update.input.tradeName, "TTC Consult");
    assert.equal(update.input.iban, "");
    assert.equal(update.input.vatPayer, true);
    await row.getByText("(TTC Consult)").waitFor();
    assert.deepEqual(realErrors(errors), []);
  });

  test("partners: Romanian from ANAF, EU from VIES, a private person, refusals in Romanian", async () => {
    await page.locator('[data-nav="clienti"]').click();
    await page.getByTestId("contacts-page").waitFor({ timeout: limit(10_000) });
    await page.getByText("Niciun contact.", { exact: false }).waitFor();
    await eventually(() => page.getByTestId("contacts-count").innerText(), /Tavorin Test Consult SRL/);
    // Both imports are open: the CSV one and the wizard for other programs' data.
    await eventually(() => page.getByRole("button", { name: "Import CSV" }).isDisabled(), false);
    await eventually(() => page.getByRole("button", { name: "Import din alt program" }).isDisabled(), false);

    // A Romanian supplier: leaving the code field fills it from the register.
    await page.getByRole("button", { name: "Contact nou" }).click();
    const form = dialog("Contact nou");
    await form.waitFor();
    await form.getByLabel("Tip contact").selectOption("SUPPLIER");
    await form.getByLabel("CUI / CIF").fill(SUPPLIER);
    await form.getByLabel("CUI / CIF").blur();
    await form.getByTestId("anaf-status").waitFor({ timeout: limit(10_000) });
    await eventually(() => form.getByTestId("anaf-status").innerText(), "Găsit în ANAF · activ · înregistrat în Registrul RO e-Factura");
    await eventually(() => form.getByLabel("Denumire", { exact: true }).inputValue(), "Furnizor Încasare SRL");
    await eventually(() => form.getByLabel("Localitate").inputValue(), "Bragadiru");
    await eventually(() => form.getByLabel("TVA la încasare").inputValue(), "1");
    await form.getByTestId("cashvat-notice").waitFor();
    // Leaving the field again with the same code asks nothing more.
    await form.getByLabel("CUI / CIF").focus();
    await form.getByLabel("CUI / CIF").blur();
    assert.equal(fake.anafRequests().length, 2);
    await form.getByLabel("Termen de plată (zile)").fill("30");
    await shot("contact-form-anaf");
    await form.getByRole("button", { name: "Salvează contact" }).click();
    await form.waitFor({ state: "detached" });
    await contactRow("Furnizor Încasare SRL").waitFor();
    const supplier = sent("create_contact").at(-1).input;
    assert.equal(supplier.cui, SUPPLIER);
    assert.equal(supplier.contactType, "SUPPLIER");
    assert.equal(supplier.cashVat, true);
    assert.equal(supplier.paymentTermDays, 30);

    // An inactive taxpayer is flagged in red before it is saved.
    await page.getByRole("button", { name: "Contact nou" }).click();
    await form.getByLabel("CUI / CIF").fill(`RO${INACTIVE}`);
    await form.getByRole("button", { name: "ANAF ↓" }).click();
    await form.getByTestId("inactive-notice").waitFor({ timeout: limit(10_000) });
    await eventually(() => form.getByTestId("anaf-status").innerText(), /INACTIV/);
    await form.getByRole("button", { name: "Salvează contact" }).click();
    await contactRow("Firmă Inactivă SRL").waitFor();

    // An EU customer: the VAT number with its letters is checked in VIES and kept.
    await page.getByRole("button", { name: "Contact nou" }).click();
    await form.getByLabel("Țară").selectOption("DE");
    await form.getByLabel("CUI / CIF").fill("DE 123 456 789");
    await form.getByLabel("CUI / CIF").blur();
    await form.getByTestId("vies-status").waitFor({ timeout: limit(10_000) });
    await eventually(() => form.getByTestId("vies-status").innerText(), "Cod TVA UE VALID în VIES");
    assert.deepEqual(fake.viesRequests().at(-1).body, { countryCode: "DE", vatNumber: "123456789" });
    await eventually(() => form.getByLabel("Denumire", { exact: true }).inputValue(), "Muster Handels GmbH");
    await eventually(() => form.getByLabel("Plătitor TVA").inputValue(), "1");
    // The register's one text is the street, the postal code and the city: an EU invoice needs the city (BR-RO-090).
    await eventually(() => form.getByLabel("Adresă").inputValue(), "Hauptstraße 1");
    await eventually(() => form.getByLabel("Cod poștal").inputValue(), "10115");
    await eventually(() => form.getByLabel("Localitate").inputValue(), "Berlin");
    await form.getByLabel("Monedă implicită").selectOption("EUR");
    await shot("contact-form-vies");
    await form.getByRole("button", { name: "Salvează contact" }).click();
    await contactRow("Muster Handels GmbH").waitFor();
    const eu = sent("create_contact").at(-1).input;
    // Typed with blanks, sent and stored the way the invoice writes it.
    assert.equal(eu.cui, "DE123456789");
    const stored = JSON.parse((await bridgePost(server, "/ipc/list_contacts", { filter: { companyId: eu.companyId } })).body);
    assert.equal(stored.find((c) => c.legalName === "Muster Handels GmbH").cui, "DE123456789");
    assert.deepEqual(
      ["address", "postalCode", "city"].map((k) => stored.find((c) => c.legalName === "Muster Handels GmbH")[k]),
      ["Hauptstraße 1", "10115", "Berlin"],
    );
    assert.equal(eu.country, "DE");
    assert.equal(eu.currency, "EUR");

    // A private person with a personal numeric code of 13 digits.
    await page.getByRole("button", { name: "Contact nou" }).click();
    await form.getByLabel("Persoană fizică (B2C)").selectOption("1");
    await form.getByLabel("CUI / CIF").fill("1850101123456");
    await form.getByLabel("Denumire", { exact: true }).fill("Ion Popescu");
    await form.getByLabel("Email").fill("ion.popescu@example.ro");
    await form.getByRole("button", { name: "Salvează contact" }).click();
    await contactRow("Ion Popescu").waitFor();
    await eventually(() => contactRow("Ion Popescu").getByText("Persoană fizică").isVisible(), true);

    // Refusals: a Romanian code with a blank inside never leaves the form; the same code
    // as a stored partner, with the prefix, is refused by the program; nothing typed is lost.
    const before = sent("create_contact").length;
    await page.getByRole("button", { name: "Contact nou" }).click();
    await form.getByLabel("Denumire", { exact: true }).fill("Dublură SRL");
    await form.getByLabel("CUI / CIF").fill("ro 12345678");
    await form.getByRole("button", { name: "Salvează contact" }).click();
    await form.getByText("CUI invalid — trebuie să conțină 2-10 cifre (ex: RO12345678 sau 12345678)").waitFor();
    assert.equal(sent("create_contact").length, before);
    await form.getByLabel("CUI / CIF").fill(`RO${SUPPLIER}`);
    await form.getByLabel("CUI / CIF").blur();
    await form.getByTestId("anaf-status").waitFor({ timeout: limit(10_000) });
    await form.getByLabel("Denumire", { exact: true }).fill("Dublură SRL");
    await form.getByLabel("Email").fill("dublura@example.ro");
    await form.getByRole("button", { name: "Salvează contact" }).click();
    await form.getByTestId("contact-form-error").waitFor({ timeout: limit(10_000) });
    await eventually(() => form.getByTestId("contact-form-error").innerText(), "Există deja un contact cu acest CUI pentru această companie.");
    await eventually(() => form.getByLabel("Email").inputValue(), "dublura@example.ro");
    await eventually(() => form.getByLabel("CUI / CIF").inputValue(), `RO${SUPPLIER}`);
    await shot("contact-duplicate");
    // A stray Escape on the filled form asks first: "Renunță" keeps it with all that was typed,
    // a second Escape asks again and "Închide fără salvare" closes it.
    await page.keyboard.press("Escape");
    const question = page.getByTestId("confirm-dialog");
    await question.waitFor({ timeout: limit(5_000) });
    assert.equal(await question.getByTestId("confirm-message").innerText(),
      "Ați completat câmpuri în acest dialog. Dacă îl închideți acum, ce ați scris se pierde.");
    await shot("contact-escape-asks");
    await question.getByTestId("confirm-no").click();
    await question.waitFor({ state: "detached" });
    await eventually(() => form.getByLabel("Email").inputValue(), "dublura@example.ro");
    await page.keyboard.press("Escape");
    await question.getByRole("button", { name: "Închide fără salvare" }).click();
    await form.waitFor({ state: "detached" });

    await page.getByRole("tab", { name: /Furnizori/ }).click();
    await eventually(() => page.getByTestId("contact-row").count(), 1);
    await page.getByRole("tab", { name: /Toți/ }).click();
    await page.getByPlaceholder("Nume sau CUI…").fill("bragadiru");
    await eventually(() => page.getByTestId("contact-row").count(), 1);
    await page.getByPlaceholder("Nume sau CUI…").fill("");
    await eventually(() => page.getByTestId("contact-row").count(), 4);
    await shot("contacts-list");
    assert.deepEqual(realErrors(errors), []);
  });

  test("the contact picker searches as one types and opens the chosen partner", async () => {
    const picker = page.locator("#contacts-quick-open");
    await picker.fill("m");
    await page.getByText("Tastați cel puțin 2 caractere…").waitFor();
    await picker.fill("mus");
    const option = page.getByRole("option", { name: /Muster Handels GmbH/ });
    await option.waitFor({ timeout: limit(10_000) });
    await eventually(() => option.innerText(), /DE123456789 · DE/);
    assert.deepEqual(sent("search_contacts").at(-1), { query: "mus", companyId: sent("list_contacts").at(-1).filter.companyId, limit: 50 });
    await picker.fill("zzz");
    await page.getByText("Niciun rezultat pentru „zzz\".").waitFor({ timeout: limit(10_000) });
    await picker.fill("furn");
    await page.getByRole("option", { name: /Furnizor Încasare SRL/ }).waitFor({ timeout: limit(10_000) });
    await shot("contact-picker");
    await picker.press("Enter");
    const edit = dialog("Editează: Furnizor Încasare SRL");
    await edit.waitFor();
    // A VAT-paying Romanian partner's code is kept as invoices write it.
    await eventually(() => edit.getByLabel("CUI / CIF").inputValue(), `RO${SUPPLIER}`);
    // An edit that empties a stored text clears it.
    await edit.getByLabel("Termen de plată (zile)").fill("45");
    await edit.getByLabel("Localitate").fill("");
    await edit.getByRole("button", { name: "Salvează contact" }).click();
    await edit.waitFor({ state: "detached" });
    const update = sent("update_contact").at(-1);
    assert.equal(update.input.paymentTermDays, 45);
    assert.ok(!("companyId" in update.input));
    assert.equal(update.input.city, "");
    await eventually(() => contactRow("Furnizor Încasare SRL").locator("td").nth(3).innerText(), "—");
    assert.deepEqual(realErrors(errors), []);
  });

  test("deleting an unreferenced partner asks first; cancelling keeps it", async () => {
    const row = contactRow("Ion Popescu");
    await bridgePost(server, "/test/dialog", { answers: ["Cancel"] });
    await row.getByRole("button", { name: "Șterge" }).click();
    await page.waitForTimeout(300);
    assert.equal(sent("delete_contact").length, 0);
    await eventually(() => row.count(), 1);

    await bridgePost(server, "/test/dialog", { answers: ["Ok"] });
    await row.getByRole("button", { name: "Șterge" }).click();
    await row.waitFor({ state: "detached", timeout: limit(10_000) });
    assert.equal(sent("delete_contact").length, 1);
    await eventually(() => page.getByTestId("contact-row").count(), 3);
    assert.deepEqual(realErrors(errors), []);
  });

  test("deleting another company keeps the active one", async () => {
    await openCompanies();
    const other = page.locator('[data-testid=company-row][data-name="Prima Companie SRL"]');
    await other.waitFor({ timeout: limit(10_000) });
    // At a laptop's 1024 px the headers, the towns and the status read on one line each (the
    // company's name is the column that wraps), and the table does not scroll sideways.
    await page.setViewportSize({ width: 1024, height: 700 });
    try {
      const broken = () =>
        page.evaluate(() => {
          const table = document.querySelector("[data-testid=company-row]").closest("table");
          // The lines a cell's text takes: the distinct tops of its words' boxes (an icon beside them is no line).
          const lines = (el) => {
            const tops = new Set();
            const walk = document.createTreeWalker(el, NodeFilter.SHOW_TEXT);
            for (let node = walk.nextNode(); node; node = walk.nextNode()) {
              const range = document.createRange();
              range.selectNodeContents(node);
              for (const r of range.getClientRects()) if (r.width > 0) tops.add(Math.round(r.top + r.height / 2));
            }
            return tops.size;
          };
          const cells = [...table.querySelectorAll("thead th"), ...[...table.querySelectorAll("tbody tr")].flatMap((tr) => [tr.cells[2], tr.cells[6], tr.cells[7]])];
          const box = table.parentElement;
          const widths = [...table.querySelectorAll("thead th")].map((th) => Math.round(th.getBoundingClientRect().width)).join("/");
          const wide = box.scrollWidth > box.clientWidth + 1 ? [`scrolls sideways ${box.scrollWidth}>${box.clientWidth}: ${widths}`] : [];
          return [...cells.filter((cell) => cell.textContent.trim() !== "" && lines(cell) > 1).map((cell) => cell.textContent.trim()), ...wide];
        });
      await eventually(broken, []);
    } finally {
      await page.setViewportSize({ width: 1440, height: 960 });
    }
    await bridgePost(server, "/test/dialog", { answers: ["Ok"] });
    await other.getByRole("button", { name: "Șterge" }).click();
    await other.waitFor({ state: "detached", timeout: limit(10_000) });
    assert.deepEqual(sent("delete_company").at(-1), { id: JSON.parse(first.body).id });
    await page.locator('[data-testid=company-row][data-name="Tavorin Test Consult SRL"]').getByTestId("active-chip").waitFor();
    await page.getByText("1 companie administrată").waitFor();
    assert.deepEqual(realErrors(errors), []);
  });

  test("with the registers unreachable the forms say so, never \"not found\" or the library's English", async () => {
    await fake.stop();
    const unreachable = (service) => `Serviciul ${service} nu a putut fi contactat. Verificați conexiunea la internet și încercați din nou.`;
    await page.locator('[data-nav="clienti"]').click();
    await page.getByTestId("contacts-page").waitFor({ timeout: limit(10_000) });
    await page.getByRole("button", { name: "Contact nou" }).click();
    const form = dialog("Contact nou");
    await form.getByLabel("CUI / CIF").fill(`RO${NEW_COMPANY}`);
    await form.getByRole("button", { name: "ANAF ↓" }).click();
    await page.getByText(unreachable("ANAF")).waitFor({ timeout: limit(20_000) });
    await form.getByLabel("Țară").selectOption("DE");
    await form.getByLabel("CUI / CIF").fill("DE987654321");
    await form.getByLabel("CUI / CIF").blur();
    await page.getByText(unreachable("VIES")).waitFor({ timeout: limit(20_000) });
    await shot("contact-form-registers-down");
    assert.equal(await page.getByText(/nu a fost găsit|request failed|could not/).count(), 0);
    await page.keyboard.press("Escape");
    await page.getByTestId("confirm-dialog").getByRole("button", { name: "Închide fără salvare" }).click();
    await form.waitFor({ state: "detached", timeout: limit(5_000) });

    await openCompanies();
    await page.getByRole("button", { name: "Adaugă companie" }).click();
    await page.getByLabel("CUI", { exact: true }).fill("RO18547290");
    await page.getByRole("button", { name: "ANAF ↓" }).click();
    await page.getByTestId("anaf-not-found").waitFor({ timeout: limit(20_000) });
    await eventually(() => page.getByTestId("anaf-not-found").innerText(), unreachable("ANAF"));
    assert.deepEqual(realErrors(errors), []);
  });
});
