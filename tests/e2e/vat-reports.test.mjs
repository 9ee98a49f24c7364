// The reports page's VAT tabs on one company outside the normal VAT regime: the D390 of the
// month (the left-out banner, the total, a rectifying export filed and the month locked), the
// D301 (rows aggregated, a section changed clears the review, the validator's stand-in
// refuses, exported anyway to the same path) and the e-TVA statement from the fake ANAF (two
// files, the reconciliation with its significant difference).

import assert from "node:assert/strict";
import { existsSync, readFileSync, rmSync } from "node:fs";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { fakeAnafEnv, startFakeAnaf } from "./fake-anaf-program.mjs";
import { activateCompany, eventually, limit, realErrors, startDeclarationWalk, toastOf, walkTools } from "./harness.mjs";
import { anafSignedIn } from "./spv-inbox.mjs";

describe("VAT report tabs", () => {
  let anaf;
  let server;
  let browser;
  let page;
  let errors;
  let company;
  let out;
  const { ipc, sql, go, confirmNext, dukStandIn } = walkTools(() => server);
  const now = new Date();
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
      input: { legalRepLastName: "Popescu", legalRepFirstName: "Ana", legalRepFunction: "Administrator", iban: "RO49AAAA1B31007593840000", bankName: "Banca Transilvania" },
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
    // Three purchases: goods from Austria and, wrongly declared, from a Romanian supplier, and
    // a service from Ireland in euro at 4.97 with its reverse-charged VAT. Not yet made through
    // the SPV inbox: on that road the goods' self-assessed VAT joins the collected VAT of the
    // e-TVA reconciliation below, a figure this walk has not settled.
    const rec = (id, cui, name, n, cat, base, vat, kind, currency, rate) =>
      [
        `INSERT INTO received_invoices (id, company_id, anaf_download_id, issuer_cui, issuer_name, series, number, total_amount, currency, issue_date, xml_path, net_amount, vat_amount, status, intra_eu_kind, exchange_rate) VALUES ('${id}', '${co}', 'dl-${id}', '${cui}', '${name}', 'R', '${n}', '${base}', '${currency}', '${month}-1${n}', 'x', '${base}', '${vat}', 'NEW', '${kind}', ${rate});`,
        `INSERT INTO received_invoice_vat_lines (id, received_invoice_id, vat_category, vat_rate, base_amount, vat_amount) VALUES ('${id}-l', '${id}', '${cat}', '21', '${base}', '${vat}');`,
      ].join("");
    sql(
      rec("r1", "ATU12345678", "Lieferant AG", 1, "K", "7500.00", "0", "goods", "RON", "NULL") +
        rec("r2", "RO18547290", "Furnizor SRL", 2, "K", "80.00", "0", "goods", "RON", "NULL") +
        rec("r3", "IE6388047V", "Cloud Ltd", 3, "AE", "100.00", "21.00", "services", "EUR", "4.97"),
    );
    // Signed in to ANAF (the browser sign-in is walked elsewhere).
    await anafSignedIn(server, anaf, co);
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
    await page.getByTestId("d390-dropped").getByText("3 operațiuni intra-UE au fost ignorate").waitFor({ timeout: limit(10_000) });
    await eventually(() => page.getByTestId("d390-total").innerText(), "TOTAL (2 operatori): bază 17.500 lei");
    await eventually(() => page.getByTestId("d390-operation").count(), 2);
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
    assert.match(xml, /tip_operatie="3"/);
    assert.match(xml, /tip_operatie="5"/);
    await page.getByTestId("d301-issues").waitFor({ state: "detached", timeout: limit(10_000) });
  });

  test("e-TVA: two files from SPV, the reconciliation with its significant difference", async () => {
    await go("/reports?view=etva");
    await page.getByTestId("etva-tab").waitFor({ timeout: limit(10_000) });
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
    // Own collected VAT: the sale's 30000.00 and the reverse-charged purchase's 104.37 lei.
    await eventually(() => page.getByTestId("etva-line").first().innerText(), /30104\.37[\s\S]*24000\.00[\s\S]*6104\.37[\s\S]*25\.4%/);
    assert.deepEqual(realErrors(errors), []);
  });
});
