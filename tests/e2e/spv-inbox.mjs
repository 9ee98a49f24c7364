// Received invoices as they reach a company: a supplier's e-Factura put in the fake ANAF's
// SPV inbox and brought in by the program's own synchronisation, which reads the XML, keeps
// it and writes the received invoice with its VAT lines and lines. The walks make their
// purchases this way, never by writing the program's tables.

import assert from "node:assert/strict";
import { UBL_INVOICE_OPEN, fakeAnafEnv, startFakeAnaf } from "./fake-anaf-program.mjs";
import { bridgePost } from "./harness.mjs";

const cents = (amount) => Math.round(Number(amount) * 100);
const money = (c) => `${c < 0 ? "-" : ""}${Math.floor(Math.abs(c) / 100)}.${String(Math.abs(c) % 100).padStart(2, "0")}`;
const esc = (text) => String(text).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");

/**
 * A supplier's invoice in UBL, as e-Factura delivers it. `lines`: [{ name, quantity, unit,
 * price, net, rate, category, sellerCode }] (net is the line's amount without VAT; the VAT of
 * each rate is worked out from the lines' nets). `id` is the supplier's number ("FB-120"),
 * left out when absent. Without `lines` the document states only its `total` to pay: no
 * VAT breakdown, no net.
 */
export function supplierInvoice({ id, issueDate, dueDate, currency = "RON", supplier, buyer, lines = [], total, note }) {
  const amount = (c) => `currencyID="${currency}">${money(c)}`;
  const groups = new Map();
  for (const line of lines) {
    const key = `${line.category ?? "S"}|${line.rate ?? 21}`;
    groups.set(key, (groups.get(key) ?? 0) + cents(line.net));
  }
  const subtotals = [...groups].map(([key, base]) => {
    const [category, rate] = key.split("|");
    return { category, rate, base, vat: Math.round((base * Number(rate)) / 100) };
  });
  const net = subtotals.reduce((s, t) => s + t.base, 0);
  const vat = subtotals.reduce((s, t) => s + t.vat, 0);
  const party = (p) =>
    `<cac:Party><cac:PartyTaxScheme><cbc:CompanyID>${esc(p.cui)}</cbc:CompanyID><cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme></cac:PartyTaxScheme>` +
    `<cac:PartyLegalEntity><cbc:RegistrationName>${esc(p.name)}</cbc:RegistrationName></cac:PartyLegalEntity></cac:Party>`;
  const head =
    `<?xml version="1.0" encoding="UTF-8"?>\n${UBL_INVOICE_OPEN}` +
    (id === undefined ? "" : `<cbc:ID>${esc(id)}</cbc:ID>`) +
    `<cbc:IssueDate>${issueDate}</cbc:IssueDate>${dueDate ? `<cbc:DueDate>${dueDate}</cbc:DueDate>` : ""}` +
    `<cbc:InvoiceTypeCode>380</cbc:InvoiceTypeCode>${note ? `<cbc:Note>${esc(note)}</cbc:Note>` : ""}<cbc:DocumentCurrencyCode>${currency}</cbc:DocumentCurrencyCode>` +
    `<cac:AccountingSupplierParty>${party(supplier)}</cac:AccountingSupplierParty>` +
    (buyer ? `<cac:AccountingCustomerParty>${party(buyer)}</cac:AccountingCustomerParty>` : "");
  if (lines.length === 0) return `${head}<cac:LegalMonetaryTotal><cbc:PayableAmount ${amount(cents(total))}</cbc:PayableAmount></cac:LegalMonetaryTotal></Invoice>`;
  return (
    head +
    `<cac:TaxTotal><cbc:TaxAmount ${amount(vat)}</cbc:TaxAmount>` +
    subtotals
      .map(
        (t) =>
          `<cac:TaxSubtotal><cbc:TaxableAmount ${amount(t.base)}</cbc:TaxableAmount><cbc:TaxAmount ${amount(t.vat)}</cbc:TaxAmount>` +
          `<cac:TaxCategory><cbc:ID>${t.category}</cbc:ID><cbc:Percent>${t.rate}</cbc:Percent><cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme></cac:TaxCategory></cac:TaxSubtotal>`,
      )
      .join("") +
    `</cac:TaxTotal>` +
    `<cac:LegalMonetaryTotal><cbc:LineExtensionAmount ${amount(net)}</cbc:LineExtensionAmount><cbc:TaxExclusiveAmount ${amount(net)}</cbc:TaxExclusiveAmount>` +
    `<cbc:TaxInclusiveAmount ${amount(net + vat)}</cbc:TaxInclusiveAmount><cbc:PayableAmount ${amount(net + vat)}</cbc:PayableAmount></cac:LegalMonetaryTotal>` +
    lines
      .map(
        (line, i) =>
          `<cac:InvoiceLine><cbc:ID>${i + 1}</cbc:ID><cbc:InvoicedQuantity unitCode="${line.unit ?? "H87"}">${line.quantity ?? 1}</cbc:InvoicedQuantity>` +
          `<cbc:LineExtensionAmount ${amount(cents(line.net))}</cbc:LineExtensionAmount>` +
          `<cac:Item><cbc:Name>${esc(line.name)}</cbc:Name>` +
          (line.sellerCode ? `<cac:SellersItemIdentification><cbc:ID>${esc(line.sellerCode)}</cbc:ID></cac:SellersItemIdentification>` : "") +
          `<cac:ClassifiedTaxCategory><cbc:ID>${line.category ?? "S"}</cbc:ID><cbc:Percent>${line.rate ?? 21}</cbc:Percent><cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme></cac:ClassifiedTaxCategory></cac:Item>` +
          `<cac:Price><cbc:PriceAmount currencyID="${currency}">${line.price ?? money(cents(line.net))}</cbc:PriceAmount></cac:Price></cac:InvoiceLine>`,
      )
      .join("") +
    `</Invoice>`
  );
}

/** The fake ANAF for a walk: started before the program, whose environment it gives. */
export async function startSpv() {
  const anaf = await startFakeAnaf();
  return { anaf, env: fakeAnafEnv(anaf) };
}

/**
 * The company as after it signed in to ANAF once (the browser sign-in is walked elsewhere):
 * the program started with `--test-hooks` and `env` of startSpv holds its tokens, and the
 * fake honours the refresh token it would have issued.
 */
export async function anafSignedIn(server, anaf, companyId) {
  const seeded = await bridgePost(server, "/test/anaf/tokens", { companyId, expiresIn: 30 * 86400 });
  assert.equal(seeded.status, 200, seeded.body);
  await anaf.control("/refresh-token", { token: `test-refresh-${companyId}` });
}

/**
 * The company's SPV inbox on the fake, the company signed in. `receive(xml)` puts a
 * supplier's invoice in the inbox, has the program synchronise, and answers the received
 * invoice the program made of it (as `list_received_invoices` lists it).
 */
export async function spvInbox(server, anaf, company) {
  const post = async (route, body) => {
    const answer = await bridgePost(server, route, body);
    assert.equal(answer.status, 200, `${route}: ${answer.body}`);
    return JSON.parse(answer.body);
  };
  await anafSignedIn(server, anaf, company.id);
  const cif = company.cui.replace(/^RO/i, "");
  return {
    async receive(xml) {
      const { id: downloadId } = await anaf.control("/received", { cif, xml });
      await post("/ipc/anaf_sync_spv", { companyId: company.id, testMode: false });
      const listed = await post("/ipc/list_received_invoices", { filter: { companyId: company.id } });
      const made = listed.items.find((r) => String(r.anafDownloadId) === String(downloadId));
      assert.ok(made, `the SPV message ${downloadId} was not taken in: ${JSON.stringify(listed.items.map((r) => r.anafDownloadId))}`);
      return made;
    },
  };
}
