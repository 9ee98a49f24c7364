// The reports page's VAT tabs on one company outside the normal VAT regime: the D390 of the
// month (the left-out banner, the total, a rectifying export filed and the month locked), the
// D301 (rows aggregated, a section changed clears the review, the validator's stand-in
// refuses, exported anyway to the same path) and the e-TVA statement: none for the company
// while it is not registered for VAT, then, registered, from the fake ANAF (two files, the
// reconciliation with its significant difference).

import assert from "node:assert/strict";
import { existsSync, readFileSync, rmSync } from "node:fs";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { fakeAnafEnv, startFakeAnaf } from "./fake-anaf-program.mjs";
import { activateCompany, eventually, limit, realErrors, startDeclarationWalk, toastOf, walkTools, walkNow } from "./harness.mjs";
import { spvInbox, supplierInvoice } from "./spv-inbox.mjs";

describe("VAT report tabs", () => {
  let anaf;
  let server;
  let browser;
  let page;
  let errors;
  let company;
  let out;
  const { ipc, sql, go, confirmNext, dukStandIn } = walkTools(() => server);
  const now = walkNow();
  const month = `${now.getFullYear()}-${String(now.getMonth() + 1).padStart(2, "0")}`;

  before(async () => {
    anaf = await startFakeAnaf();
    ({ out, server, browser, page, errors, company } = await startDeclarationWalk("vat", {
      vatPayer: false,
      env: { ...fakeAnafEnv(anaf), TAVORIN_ANAF_ETVA_BASE: anaf.base, TAVORIN_ANAF_ETVA_TEST_BASE: `${anaf.base}/test` },
    }));
    const co = company.id;
    await ipc("update_company", {
      id: co,
      // Not registered for VAT, with the special code of art. 317 Cod fiscal: such a company
      // files the D390 of its intra-Community operations and the D301 of its acquisitions.
      input: {
        legalRepLastName: "Popescu",
        legalRepFirstName: "Ana",
        legalRepFunction: "Administrator",
        iban: "RO49AAAA1B31007593840000",
        bankName: "Banca Transilvania",
        specialVatCode: true,
      },
    });
    const contact = async (legalName, cui, country) => (await ipc("create_contact", { input: { companyId: co, contactType: "CUSTOMER", legalName, cui, country } })).id;
    const de = await contact("Kunde GmbH", "DE123456789", "DE");
    const gr = await contact("Pelatis AE", "GR094259216", "GR");
    const el = await contact("Doar EL", "EL", "GR");
    const ro = await contact("Client SRL", "RO18547290", "RO");
    // Three intra-Community deliveries (one to a Greek partner under the wrong prefix, one to a
    // code without its number) and a service in the country, validated in the order of their dates.
    for (const [n, contactId, price, vatRate, vatCategory, revenueKind] of [
      [1, de, 10000, 0, "K", "goods"],
      [2, gr, 300, 0, "K", "goods"],
      [3, el, 200, 0, "K", "goods"],
      [4, ro, 142857.14, 21, "S", "service"],
    ]) {
      const invoice = await ipc("create_invoice_draft", {
        input: { companyId: co, contactId, series: "FACT", issueDate: `${month}-0${n}`, dueDate: `${month}-20`, currency: "RON", lines: [{ name: "Marfă", quantity: 1, unit: "H87", unitPrice: price, vatRate, vatCategory, revenueKind }] },
      });
      for (const status of ["QUEUED", "VALIDATED"]) await ipc("set_invoice_status", { id: invoice.id, companyId: co, status, message: null });
    }
    // Three purchases, as the suppliers' e-Facturas reach the SPV inbox, each intra-Community
    // without VAT (K, 0 %): goods from Austria and from Germany, and a service from Ireland in
    // euro, which the purchases screen marks as a service and gives its rate, 4.97. The buyer
    // self-assesses their VAT, collected and deducted at once.
    const buyer = { cui: company.cui, name: company.legalName };
    const inbox = await spvInbox(server, anaf, company);
    const purchase = (n, supplier, net, currency = "RON") =>
      inbox.receive(
        supplierInvoice({ id: `R${n}`, issueDate: `${month}-1${n}`, currency, supplier, buyer, lines: [{ name: "Achiziție", net, rate: 0, category: "K" }] }),
      );
    await purchase(1, { cui: "ATU12345678", name: "Lieferant AG" }, "7500.00");
    await purchase(2, { cui: "DE811128135", name: "Zulieferer GmbH" }, "80.00");
    const cloud = await purchase(3, { cui: "IE6388047V", name: "Cloud Ltd" }, "100.00", "EUR");
    await ipc("set_received_intra_eu_kind", { receivedInvoiceId: cloud.id, companyId: co, kind: "services" });
    await ipc("set_received_exchange_rate", { receivedInvoiceId: cloud.id, companyId: co, exchangeRate: 4.97 });
    // The validator's stand-in, which refuses every file.
    await dukStandIn(out, "D301", "errors");
    await activateCompany(page, co);
  });

  after(async () => {
    await browser?.close();
    await server?.stop();
    anaf?.stop();
    if (out) rmSync(out, { recursive: true, force: true });
  });

  test("D390: the left-out invoices, the total, a rectifying export filed and locked", async () => {
    await go("/reports?view=d390");
    const tab = page.getByTestId("d390-tab");
    await tab.waitFor({ timeout: limit(10_000) });
    await page.getByTestId("d390-dropped").getByText("2 operațiuni intra-UE au fost ignorate").waitFor({ timeout: limit(10_000) });
    await eventually(() => page.getByTestId("d390-total").innerText(), "TOTAL (4 operatori): bază 18.077 lei");
    // The two acquisitions of goods (A), the delivery (L) and the service bought (S, 100 EUR at 4.97).
    await eventually(() => page.getByTestId("d390-operation").count(), 4);
    await page.getByTestId("d390-rectifying").check();
    const dest = path.join(out, "d390.xml");
    // The month is the running one: the export asks first (yes).
    await confirmNext(dest);
    await confirmNext("Ok");
    await page.getByTestId("d390-export").click();
    await toastOf(page, `D390 salvată: ${dest}`).waitFor({ timeout: limit(10_000) });
    await eventually(() => sql(`SELECT kind || ' ' || period || ' ' || is_rectificative FROM declaration_filings WHERE company_id = '${company.id}'`), `D390 ${month} 1`);
    await eventually(() => sql(`SELECT source FROM period_locks WHERE company_id = '${company.id}' AND period = '${month}'`), "declaration:D390");
    assert.match(readFileSync(dest, "utf8"), /d_rec="1"/);
  });

  test("D301: aggregate, a section changed clears the review, refused, exported anyway to the same path", async () => {
    await go("/reports?view=D301");
    await page.getByTestId("d301-tab").waitFor({ timeout: limit(10_000) });
    await page.getByTestId("d301-aggregate").click();
    await toastOf(page, "3 rânduri auto-agregate.").waitFor({ timeout: limit(10_000) });
    await eventually(() => page.getByTestId("d301-row").count(), 3);
    await page.getByTestId("d301-confirm").check();
    await eventually(() => page.getByTestId("d301-export").isEnabled(), true);
    await page.getByTestId("d301-section").first().selectOption("3");
    await eventually(() => page.getByTestId("d301-confirm").isChecked(), false);
    await eventually(() => page.getByTestId("d301-export").isEnabled(), false);
    await page.getByTestId("d301-confirm").check();
    const dest = path.join(out, "d301.xml");
    // The running month: asked first (yes), kept for the export anyway.
    await confirmNext(dest);
    await confirmNext("Ok");
    await page.getByTestId("d301-export").click();
    await page.getByTestId("d301-issues").waitFor({ timeout: limit(15_000) });
    assert.equal(existsSync(dest), false);
    assert.equal(sql(`SELECT COUNT(*) FROM declaration_filings WHERE kind = 'D301'`), "0");
    await page.getByTestId("d301-export-anyway").click();
    await toastOf(page, `D301 salvat cu erorile găsite de validatorul DUK: ${dest}`).waitFor({ timeout: limit(15_000) });
    await eventually(() => sql(`SELECT kind || ' ' || period FROM declaration_filings WHERE kind = 'D301'`), `D301 ${month}`);
    const xml = readFileSync(dest, "utf8");
    // The first purchase moved to section 3, the second's goods (1) and the service (4) as aggregated.
    assert.deepEqual([...xml.matchAll(/tip_operatie="(\d)" nr_doc="([^"]*)"/g)].map((m) => `${m[2]} ${m[1]}`), ["R1 3", "R2 1", "R3 4"]);
    await page.getByTestId("d301-issues").waitFor({ state: "detached", timeout: limit(10_000) });
  });

  test("e-TVA: none while not registered for VAT; registered, two files from SPV and the reconciliation", async () => {
    await go("/reports?view=etva");
    await page.getByTestId("etva-tab").waitFor({ timeout: limit(10_000) });
    // Not registered for VAT: no pre-filled statement, no D300 figures nor deduction.
    await eventually(
      () => page.getByTestId("etva-not-vat-payer").innerText(),
      "Compania nu este înregistrată în scopuri de TVA (art. 316): decontul precompletat e-TVA nu i se aplică; TVA-ul achizițiilor intracomunitare se declară în D301.",
    );
    assert.equal(await page.getByTestId("etva-fetch").count(), 0);
    // Registered for VAT (art. 316) from now on, as the company's form saves it; the tab opened again.
    await ipc("update_company", { id: company.id, input: { vatPayer: true } });
    await go("/reports?view=d390");
    await page.getByTestId("d390-tab").waitFor({ timeout: limit(10_000) });
    await go("/reports?view=etva");
    await page.getByTestId("etva-fetch").waitFor({ timeout: limit(10_000) });
    await page.getByTestId("etva-fetch").click();
    await toastOf(page, "2 fișiere e-TVA descărcate din SPV.").waitFor({ timeout: limit(15_000) });
    await eventually(() => page.getByTestId("etva-file").count(), 2);
    await page.getByTestId("etva-collected").fill(" 24000 ");
    await page.getByTestId("etva-reconcile").click();
    await page.getByTestId("etva-result").waitFor({ timeout: limit(10_000) });
    await eventually(() => page.getByTestId("etva-chip").first().innerText(), "Semnificativ");
    await eventually(
      () => page.getByTestId("etva-foot").innerText(),
      "Există diferențe semnificative (≥20% și ≥5.000 lei). Investigați (factură lipsă, decalaj de perioadă, taxare inversă) înainte de depunere.",
    );
    // Own collected VAT, as a registered company's: the sale's 30000.00 and the purchases'
    // self-assessed 1575.00 + 16.80 + 104.37 lei, which it deducts as well: what is left to pay
    // is the sale's VAT.
    const lines = () => page.getByTestId("etva-line").allInnerTexts();
    await eventually(async () => (await lines()).map((l) => l.split("\t").slice(0, 5).join(" ")), [
      "TVA colectată 31696.17 24000.00 7696.17 32.1%",
      "TVA deductibilă 1696.17 0.00 1696.17 100%",
      "TVA de plată / de recuperat 30000.00 24000.00 6000.00 25.0%",
    ]);
    assert.deepEqual(realErrors(errors), []);
  });
});
