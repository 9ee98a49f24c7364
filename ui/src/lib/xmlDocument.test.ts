import { describe, expect, test } from "vitest";
import { formatField, invoiceView, parseXmlTree, profileBlocks, profileFor, saftView, unitText, VERDICT_TEXT, xmlQuantity } from "./xmlDocument";

const D300 = `<?xml version="1.0" encoding="UTF-8"?>
<declaratie300 xmlns="mfp:anaf:dgti:d300:declaratie:v12" luna="3" an="2026" tip_decont="T" cui="12345674" den="Ştefan &amp; Fiii SRL"
  R9_1="58786" R9_2="12345" totalPlata_A="71131" bifa_cereale="N" nume_declar="Popescu"><extra cod="x1"/></declaratie300>`;

const INVOICE = `<Invoice xmlns="urn:oasis:names:specification:ubl:schema:xsd:Invoice-2" xmlns:cbc="c" xmlns:cac="a">
  <cbc:ID>FACT-0001</cbc:ID><cbc:IssueDate>2026-03-05</cbc:IssueDate><cbc:InvoiceTypeCode>380</cbc:InvoiceTypeCode>
  <cbc:Note>Conform aviz AVZ-0002</cbc:Note><cbc:DocumentCurrencyCode>RON</cbc:DocumentCurrencyCode>
  <cac:AccountingSupplierParty><cac:Party><cac:PostalAddress><cbc:StreetName>Str. Lânii 4</cbc:StreetName><cbc:CityName>Brașov</cbc:CityName>
    <cbc:CountrySubentity>RO-BV</cbc:CountrySubentity><cac:Country><cbc:IdentificationCode>RO</cbc:IdentificationCode></cac:Country></cac:PostalAddress>
    <cac:PartyTaxScheme><cbc:CompanyID>RO12345674</cbc:CompanyID></cac:PartyTaxScheme>
    <cac:PartyLegalEntity><cbc:RegistrationName>Ștefan Țesătorie SRL</cbc:RegistrationName></cac:PartyLegalEntity></cac:Party></cac:AccountingSupplierParty>
  <cac:AccountingCustomerParty><cac:Party><cac:PartyLegalEntity><cbc:RegistrationName>Client SRL</cbc:RegistrationName><cbc:CompanyID>18547290</cbc:CompanyID></cac:PartyLegalEntity></cac:Party></cac:AccountingCustomerParty>
  <cac:TaxTotal><cbc:TaxAmount currencyID="RON">210.00</cbc:TaxAmount><cac:TaxSubtotal><cbc:TaxableAmount currencyID="RON">1000.00</cbc:TaxableAmount>
    <cbc:TaxAmount currencyID="RON">210.00</cbc:TaxAmount><cac:TaxCategory><cbc:ID>S</cbc:ID><cbc:Percent>21</cbc:Percent></cac:TaxCategory></cac:TaxSubtotal></cac:TaxTotal>
  <cac:LegalMonetaryTotal><cbc:LineExtensionAmount currencyID="RON">1000.00</cbc:LineExtensionAmount><cbc:TaxExclusiveAmount currencyID="RON">1000.00</cbc:TaxExclusiveAmount>
    <cbc:PayableAmount currencyID="RON">1210.00</cbc:PayableAmount></cac:LegalMonetaryTotal>
  <cac:InvoiceLine><cbc:ID>1</cbc:ID><cbc:InvoicedQuantity unitCode="H87">2.500</cbc:InvoicedQuantity><cbc:LineExtensionAmount currencyID="RON">1000.00</cbc:LineExtensionAmount>
    <cac:Item><cbc:Name>Servicii</cbc:Name><cac:ClassifiedTaxCategory><cbc:ID>S</cbc:ID><cbc:Percent>21</cbc:Percent></cac:ClassifiedTaxCategory></cac:Item>
    <cac:Price><cbc:PriceAmount currencyID="RON">400</cbc:PriceAmount></cac:Price></cac:InvoiceLine>
</Invoice>`;

const SAFT = (currency: string, debit: string, credit: string) => `<n1:AuditFile xmlns:n1="mfp:anaf:dgti:d406:declaratie:v1">
  <n1:Header><n1:AuditFileVersion>2.4.9</n1:AuditFileVersion><n1:AuditFileDateCreated>2026-04-10</n1:AuditFileDateCreated>
    <n1:SoftwareID>Tavorin</n1:SoftwareID><n1:SoftwareVersion>1</n1:SoftwareVersion>
    <n1:Company><n1:RegistrationNumber>12345674</n1:RegistrationNumber><n1:Name>Ștefan SRL</n1:Name>
      <n1:Address><n1:City>Brașov</n1:City><n1:Country>RO</n1:Country></n1:Address></n1:Company>
    <n1:DefaultCurrencyCode>${currency}</n1:DefaultCurrencyCode>
    <n1:SelectionCriteria><n1:SelectionStartDate>2026-03-01</n1:SelectionStartDate><n1:SelectionEndDate>2026-03-31</n1:SelectionEndDate></n1:SelectionCriteria>
    <n1:HeaderComment>L</n1:HeaderComment></n1:Header>
  <n1:GeneralLedgerEntries><n1:NumberOfEntries>4</n1:NumberOfEntries><n1:TotalDebit>${debit}</n1:TotalDebit><n1:TotalCredit>${credit}</n1:TotalCredit></n1:GeneralLedgerEntries>
</n1:AuditFile>`;

describe("the XML viewer's document", () => {
  test("a D300 is drawn by its profile: labelled sections, formats and the elements no section covers", () => {
    const root = parseXmlTree(D300)!;
    const profile = profileFor(root, null, null)!;
    expect(profile.key).toBe("D300");
    const blocks = profileBlocks(root, profile);
    const head = blocks[0];
    expect(head.kind === "kv" && head.rows.find((r) => r.label === "Luna de raportare")?.value).toBe("Martie");
    expect(head.kind === "kv" && head.rows.find((r) => r.label === "Tip decont (perioadă fiscală)")?.value).toBe("Trimestrial");
    expect(head.kind === "kv" && head.rows.find((r) => r.label === "Denumire persoană impozabilă")?.value).toBe("Ştefan & Fiii SRL");
    const collected = blocks.find((b) => b.title === "TVA colectată");
    expect(collected?.kind === "kv" && collected.rows.find((r) => r.label.startsWith("Livrări taxabile cotă standard 21% — TVA"))?.value).toBe("12.345 lei");
    expect(blocks.map((b) => b.title)).toContain("extra");
  });

  test("values by format", () => {
    expect(formatField({ format: "money_lei" }, " 1234567 ")).toBe("1.234.567 lei");
    expect(formatField({ format: "money2" }, "1234.5")).toBe("1.234,50");
    expect(formatField({ format: "date" }, "2026-03-05")).toBe("5 martie 2026");
    expect(formatField({ format: "month" }, "13")).toBe("13");
    expect(formatField({ format: "enum", values: { L: "Lunar" } }, "X")).toBe("X");
    expect(formatField({ format: "money_lei" }, "abc")).toBe("abc");
  });

  test.each([
    ["6.500", "6,5"],
    ["3.000", "3"],
    ["12345.125", "12.345,125"],
    ["1000000", "1.000.000"],
    ["-0.25", "-0,25"],
    ["0.0000001", "0,0000001"],
    ["n/a", "n/a"],
  ])("a line's quantity %s reads %s", (raw, shown) => {
    expect(xmlQuantity(raw)).toBe(shown);
  });

  test("a profile asked for wins over the root, and no profile is chosen for an unknown root", () => {
    expect(profileFor(parseXmlTree(D300), "INVOICE", "D300")?.key).toBe("INVOICE");
    expect(profileFor(parseXmlTree("<a><b x='1'/></a>"), null, null)).toBeNull();
    expect(invoiceView(parseXmlTree(D300)!)).toBeNull();
  });

  test("an e-invoice is drawn as an invoice", () => {
    const view = invoiceView(parseXmlTree(INVOICE)!)!;
    expect(view.heading).toBe("Factură electronică (RO e-Factura) · FACT-0001");
    expect(view.parties[0]).toEqual({ title: "VÂNZĂTOR", name: "Ștefan Țesătorie SRL", code: "CIF: RO12345674", street: "Str. Lânii 4", place: "Brașov, RO-BV, RO" });
    expect(view.parties[1].code).toBe("CUI: 18547290");
    expect(view.facts.find((f) => f.label === "Data emiterii")?.value).toBe("5 martie 2026");
    expect(view.lines[0]).toMatchObject({ no: "1", qty: "2,5", unit: "buc", price: "400,00 RON", vat: "21%", net: "1.000,00 RON" });
    expect(view.vat).toEqual([{ rate: "21%", base: "1.000,00 RON", vat: "210,00 RON" }]);
    expect(view.totals.map((t) => t.value)).toEqual(["1.000,00 RON", "210,00 RON", "1.210,00 RON"]);
    expect(view.notes).toEqual(["Conform aviz AVZ-0002"]);
  });

  test.each([
    ["RON", "100.00", "99.995", "ready", "Echilibrat ✓"],
    ["EUR", "100.00", "100.00", "blocking", "Echilibrat ✓"],
    ["RON", "100.00", "90.00", "blocking", "10,00 ✗"],
  ])("a SAF-T file in %s with %s / %s is %s", (currency, debit, credit, verdict, difference) => {
    const view = saftView(parseXmlTree(SAFT(currency, debit, credit))!)!;
    expect(view.heading).toBe("Rezumat pre-depunere SAF-T (D406) · D406 lunar/trimestrial");
    expect(view.verdict).toBe(verdict);
    expect(view.ledger?.find((r) => r.label === "Diferență")?.value).toBe(difference);
    expect(view.period).toBe("1 martie 2026 – 31 martie 2026");
    expect(VERDICT_TEXT[view.verdict]).toBeTruthy();
  });

  test("a SAF-T file's movements of goods count their quantities as Romanian writes them", () => {
    const goods =
      "<n1:SourceDocuments><n1:MovementOfGoods><n1:NumberOfMovementLines>3</n1:NumberOfMovementLines>" +
      "<n1:TotalQuantityReceived>1250.000</n1:TotalQuantityReceived><n1:TotalQuantityIssued>6.700</n1:TotalQuantityIssued>" +
      "</n1:MovementOfGoods></n1:SourceDocuments></n1:AuditFile>";
    const view = saftView(parseXmlTree(SAFT("RON", "10.00", "10.00").replace("</n1:AuditFile>", goods))!)!;
    expect(view.sections.find((s) => s.name === "Mișcări de stoc")).toEqual({ name: "Mișcări de stoc", count: "3", values: "Cant. intrată: 1.250 · Cant. ieșită: 6,7" });
  });

  test("what is no well-formed XML has no tree", () => {
    for (const bad of ["<a><b></a>", "<a>", "text", "<a/><b/>", "<a x='1></a>"]) expect(parseXmlTree(bad)).toBeNull();
    expect(parseXmlTree("<?xml version='1.0'?><!-- c --><a><![CDATA[x<y]]></a>")?.text).toBe("x<y");
  });
});

describe("the units of UBL lines as the screens write them", () => {
  test.each([
    ["KGM", "kg"],
    ["C62", "buc"],
    ["H87", "buc"],
    [" kgm ", "kg"],
    ["XYZ", "XYZ"],
    [null, ""],
  ])("%j: %j", (code, text) => {
    expect(unitText(code)).toBe(text);
  });
});
