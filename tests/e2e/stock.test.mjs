// The stock locations page and the stock card of the products page in the real
// program: a location is created, edited and refused when deleted with stock rows; the
// default one has no delete; on the card a FIFO method, a receipt, an issue that goes
// below zero with its warning, and the valued ledger; a transfer made through the
// bridge shows on the card of the location it went to; over all locations the card ends on the
// stock on hand.

import assert from "node:assert/strict";
import { mkdir } from "node:fs/promises";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, test } from "node:test";
import { NOTICES, activateCompany, bridgePost, eventually, launchBrowser, navTo, passSignIn, realErrors, startTavorin, walkTools, watchErrors } from "./harness.mjs";

const artifacts = path.join(path.dirname(fileURLToPath(import.meta.url)), "artifacts");

describe("stock locations and the stock card", () => {
  let server;
  let browser;
  let page;
  let errors;
  let company;
  let product;
  let depot;

  const command = walkTools(() => server).ipc;

  const shot = (name) => page.screenshot({ path: path.join(artifacts, `stock-${name}.png`), fullPage: true });
  const toast = (text) => page.locator(NOTICES).filter({ hasText: text }).first().waitFor();

  before(async () => {
    await mkdir(artifacts, { recursive: true });
    server = await startTavorin();
    browser = await launchBrowser();
    const context = await browser.newContext({ viewport: { width: 1440, height: 900 } });
    page = await context.newPage();
    await page.clock.setFixedTime(new Date(2026, 11, 15, 10, 0));
    errors = watchErrors(page);
    await page.goto(`${server.baseUrl}#token=${server.token}`);
    await passSignIn(page);
    company = await command("create_company", {
      input: { cui: "RO12345674", legalName: "Ștefan Țesătorie SRL", address: "Str. Lânii 4", city: "Brașov", county: "Brașov", vatPayer: true },
    });
    product = await command("create_product", { companyId: company.id, input: { name: "Cafea boabe", code: "CAF-1", unit: "kg", unitPrice: "80" } });
    await activateCompany(page, company.id);
  });

  after(async () => {
    await browser?.close();
    await server?.stop();
  });

  test("locations: create, edit, the default one kept, a delete refused", async () => {
    await navTo(page, "gestiuni");
    await page.getByTestId("gestiuni-page").waitFor();
    await page.getByTestId("gestiuni-empty").waitFor();
    await page.getByRole("button", { name: "Gestiune nouă" }).click();
    const form = page.getByTestId("gestiune-form");
    await form.getByLabel("Cod gestiune").fill(" DEP ");
    await form.getByLabel("Denumire").fill("Depozit Cluj");
    await form.getByLabel("Metodă de evaluare").selectOption("FIFO");
    await form.getByLabel("Adresă (opțional)").fill("Str. Depozitului 1, Cluj");
    await form.getByRole("button", { name: "Adaugă" }).click();
    await toast("Gestiune adăugată.");
    // The default location was made first and leads the list.
    await page.getByTestId("gestiune-PRINCIPALA").waitFor();
    await page.getByTestId("gestiune-DEP").waitFor();
    await eventually(() => page.getByTestId("gestiuni-count").innerText(), /^2 gestiuni · Ștefan Țesătorie SRL$/);
    assert.equal(await page.getByTestId("gestiune-PRINCIPALA").getByRole("button", { name: "Șterge" }).count(), 0);
    await eventually(() => page.getByTestId("gestiune-PRINCIPALA").innerText(), /Principală/);

    await page.getByTestId("gestiune-DEP").getByRole("button", { name: "Editează" }).click();
    await page.getByRole("heading", { name: "Editează: DEP" }).waitFor();
    await form.getByLabel("Denumire").fill("Depozit Cluj-Napoca");
    await form.getByText("Gestiune dispersată teritorial").click();
    await form.getByRole("button", { name: "Salvează" }).click();
    await toast("Gestiune salvată.");
    await page.getByTestId("gestiune-DEP").getByText("Depozit Cluj-Napoca").waitFor();

    const list = await command("list_gestiuni", { companyId: company.id });
    depot = list.find((g) => g.cod === "DEP");
    assert.equal(depot.dispersataTeritorial, 1);
    assert.equal(depot.adresa, "Str. Depozitului 1, Cluj");
    await shot("locations");

    // A location with stock rows stays, and the refusal is the toast.
    await command("record_stock_receipt", {
      input: { companyId: company.id, productId: product.id, entryDate: "2026-12-01", qty: "1", unitCost: "10", gestiuneId: depot.id },
    });
    await page.getByTestId("gestiune-DEP").getByRole("button", { name: "Șterge" }).click();
    await toast("Gestiunea are mișcări de stoc înregistrate și nu poate fi ștearsă.");
    await page.getByTestId("gestiune-DEP").waitFor();
  });

  test("stock card: FIFO, a receipt, an issue below zero with its warning", async () => {
    await navTo(page, "articole");
    const card = page.getByTestId("stock-card");
    await card.waitFor();
    await eventually(() => card.innerText(), /Fișa de magazie \(gestiune\) — Cafea boabe/);
    await card.getByLabel("Metodă de evaluare (OMFP 1802/2014)").selectOption("FIFO");
    await toast("Metodă de evaluare actualizată — stocul a fost reevaluat.");
    await card.getByText("FIFO · cont stoc 371").waitFor();

    // The main location: two receipts, then an issue of more than is on hand.
    await card.getByLabel("Gestiune", { exact: true }).selectOption({ label: "PRINCIPALA — Gestiune principală" });
    // A quantity the number field cannot read is refused at the field and nothing is recorded.
    await card.getByLabel("Cantitate").fill("1,5x");
    await card.getByRole("button", { name: "Înregistrează" }).click();
    await card.getByLabel("Cantitate").locator("xpath=..").getByTestId("number-error").waitFor();
    const lines = () => card.getByTestId("stock-ledger").locator("tbody tr").filter({ hasText: "NIR 12" }).count();
    for (const [qty, cost, n] of [["10", "5", 1], ["10", "6", 2]]) {
      await card.getByLabel("Cantitate").fill(qty);
      await card.getByLabel("Cost unitar (lei)").fill(cost);
      await card.getByLabel("Document").fill("NIR 12");
      await card.getByRole("button", { name: "Înregistrează" }).click();
      await toast("Recepție înregistrată.");
      await eventually(lines, n);
    }
    await card.getByRole("tab", { name: "Descărcare (ieșire)" }).click();
    await card.getByLabel("Cantitate").fill("15");
    await card.getByRole("button", { name: "Înregistrează" }).click();
    await toast("Descărcare gestiune înregistrată.");
    const ledger = card.getByTestId("stock-ledger");
    await ledger.getByText("80,00").waitFor();
    // An issue recorded with no document of its own is named by the number it was given.
    await eventually(() => ledger.innerText(), /15\.12\.2026\s+Ieșire · Bon de consum MAN-\d{4}\s+-15\s+5,33 \(FIFO\)\s+80,00\s+5\s+30,00/);

    await card.getByLabel("Cantitate").fill("7");
    await card.getByRole("button", { name: "Înregistrează" }).click();
    await toast("Atentie: stocul a devenit negativ (gestiune negativa) - verificati receptiile.");
    await ledger.getByText("-2").last().waitFor();
    await shot("card");
    const onHand = await command("stock_on_hand", { companyId: company.id, productId: product.id, gestiuneId: `gest-default-${company.id}` });
    assert.deepEqual(onHand, ["-2.000000", "-12.00"]);
  });

  test("a transfer through the bridge lands on the destination's card", async () => {
    const refused = await bridgePost(server, "/ipc/transfer_stock", {
      companyId: company.id,
      input: { productId: product.id, fromGestiuneId: depot.id, toGestiuneId: `gest-default-${company.id}`, transferDate: "2026-12-10", qty: "5" },
    });
    assert.equal(JSON.parse(refused.body).message, "Date invalide: Stoc insuficient în gestiunea sursă: disponibil 1, solicitat 5.");
    const made = await command("transfer_stock", {
      companyId: company.id,
      input: { productId: product.id, fromGestiuneId: depot.id, toGestiuneId: `gest-default-${company.id}`, transferDate: "2026-12-10", qty: "1" },
    });
    assert.equal(made.value, "10.00");
    // The next receipt on the card reads the ledger again, the transfer's receipt with it.
    const card = page.getByTestId("stock-card");
    await card.getByRole("tab", { name: "Recepție (intrare)" }).click();
    await card.getByLabel("Cantitate").fill("2");
    await card.getByLabel("Cost unitar (lei)").fill("4");
    await card.getByRole("button", { name: "Înregistrează" }).click();
    await card.getByTestId("stock-ledger").getByText(/^Recepție · Transfer/).waitFor();
    await card.getByLabel("Gestiune", { exact: true }).selectOption({ label: "DEP — Depozit Cluj-Napoca" });
    await card.getByTestId("stock-ledger").getByText(/^Ieșire · Transfer/).waitFor();
    await shot("transfer");
    assert.deepEqual(realErrors(errors), []);
  });

  test("over all locations the card's last balance is the stock on hand", async () => {
    const card = page.getByTestId("stock-card");
    await card.getByLabel("Gestiune", { exact: true }).selectOption({ label: "— toate gestiunile —" });
    const ledger = card.getByTestId("stock-ledger");
    const [qty, value] = await command("stock_on_hand", { companyId: company.id, productId: product.id, gestiuneId: null });
    const ro = (n, d) => new Intl.NumberFormat("ro-RO", { minimumFractionDigits: d, maximumFractionDigits: d === 0 ? 3 : d }).format(n);
    const expected = [ro(Number(qty), 0), ro(Number(value), 2)];
    await eventually(async () => {
      const cells = await ledger.locator("tbody tr").last().locator("td").allInnerTexts();
      return cells.slice(-2).map((c) => c.trim());
    }, expected);
    assert.deepEqual(realErrors(errors), []);
  });
});
