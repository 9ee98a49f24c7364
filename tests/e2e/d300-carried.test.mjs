// The D300 of a month whose previous return was filed here: the previous month bought
// 20,000.00 of goods at 21 % from a supplier (through the SPV inbox) and sold nothing, so its
// return, filed without asking the refund, left a negative VAT of 4,200 (rows 40 and 42).
// The next month (a service sold) has its official dialog show that 4,200 as its row 38, and
// it cannot be typed.

import assert from "node:assert/strict";
import { rmSync } from "node:fs";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { activateCompany, eventually, limit, realErrors, startDeclarationWalk, walkTools, walkNow } from "./harness.mjs";
import { spvInbox, startSpv, supplierInvoice } from "./spv-inbox.mjs";

// The month the page opens on is Romania's.
function romaniaMonth(offset) {
  const parts = new Intl.DateTimeFormat("en-US", { timeZone: "Europe/Bucharest", year: "numeric", month: "numeric" }).formatToParts(walkNow());
  const year = Number(parts.find((p) => p.type === "year").value);
  const month = Number(parts.find((p) => p.type === "month").value);
  const at = new Date(Date.UTC(year, month - 1 + offset, 1));
  const last = new Date(Date.UTC(at.getUTCFullYear(), at.getUTCMonth() + 1, 0)).getUTCDate();
  const ym = `${at.getUTCFullYear()}-${String(at.getUTCMonth() + 1).padStart(2, "0")}`;
  return { ym, first: `${ym}-01`, last: `${ym}-${String(last).padStart(2, "0")}` };
}

describe("D300 carried forward", () => {
  let server;
  let browser;
  let page;
  let errors;
  let company;
  let out;
  let anaf;
  const { ipc, go } = walkTools(() => server);
  const previous = romaniaMonth(-1);
  const current = romaniaMonth(0);

  before(async () => {
    const fake = await startSpv();
    anaf = fake.anaf;
    ({ out, server, browser, page, errors, company } = await startDeclarationWalk("d300-carry", { env: fake.env }));
    await ipc("update_company", {
      id: company.id,
      input: { legalRepLastName: "Popescu", legalRepFirstName: "Ana", legalRepFunction: "Administrator", caenCode: "6201", iban: "RO49AAAA1B31007593840000", bankName: "Banca Transilvania" },
    });
    const spv = await spvInbox(server, anaf, company);
    const made = await spv.receive(
      supplierInvoice({ id: "F-10", issueDate: `${previous.ym}-05`, supplier: { cui: "RO16341004", name: "Furnizor SRL" }, buyer: { cui: company.cui, name: company.legalName }, lines: [{ name: "Marfă", net: "20000.00", rate: 21 }] }),
    );
    await ipc("update_received_status", { id: made.id, companyId: company.id, status: "APPROVED" });
    const filed = await ipc("export_d300_official", {
      companyId: company.id,
      periodFrom: previous.first,
      periodTo: previous.last,
      submission: { numeDeclar: "Popescu", prenumeDeclar: "Ana", functieDeclar: "Administrator", caen: "6201", banca: "Banca Transilvania", cont: "RO49AAAA1B31007593840000", tipDecont: "L", solicitRamb: false },
      destPath: path.join(out, `d300-${previous.ym}.xml`),
      skipDukOverride: false,
    });
    assert.equal(filed.written, true, JSON.stringify(filed));
    const client = (await ipc("create_contact", { input: { companyId: company.id, contactType: "CUSTOMER", legalName: "Client SRL", cui: "RO18547290", country: "RO" } })).id;
    const sale = await ipc("create_invoice_draft", {
      input: { companyId: company.id, contactId: client, series: "FACT", issueDate: current.first, dueDate: current.last, currency: "RON", lines: [{ name: "Servicii", quantity: 1, unit: "H87", unitPrice: 1000, vatRate: 21, vatCategory: "S", revenueKind: "service" }] },
    });
    for (const status of ["QUEUED", "VALIDATED"]) await ipc("set_invoice_status", { id: sale.id, companyId: company.id, status, message: null });
    await activateCompany(page, company.id);
  });

  after(async () => {
    await browser?.close();
    await server?.stop();
    await anaf?.stop?.();
    if (out) rmSync(out, { recursive: true, force: true });
  });

  test("the next return's row 38 is the filed return's negative VAT, not typed", async () => {
    await go("/declarations");
    await page.getByTestId("card-d300").waitFor({ timeout: limit(10_000) });
    await page.getByTestId("d300-compute").click();
    await page.getByTestId("d300-balance").waitFor({ timeout: limit(10_000) });
    await page.getByTestId("d300-official").click();
    await page.getByTestId("d300-dialog").waitFor();
    const r38 = page.getByTestId("d300-r38");
    await eventually(() => r38.inputValue(), "4200");
    assert.equal(await r38.isDisabled(), true);
    await page.keyboard.press("Escape");
    assert.deepEqual(realErrors(errors), []);
  });
});
