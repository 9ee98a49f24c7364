import { describe, expect, it } from "vitest";
import { decToText, parseDec } from "../../../lib/decimal";
import { deductedAdvances, deductible, netOfDeducted } from "./deductedAdvances";

const advances = [
  { id: "a1", fullNumber: "FCT-0003", subtotalAmount: "10000", vatAmount: "2100", totalAmount: "12100" },
  { id: "a2", fullNumber: "FCT-0004", subtotalAmount: "500", vatAmount: "105", totalAmount: "605" },
];

describe("the advances a final invoice deducts", () => {
  it("keeps the settlements stated on the invoice, named by their advance, and leaves those advances out of the choice", () => {
    const settlements = [
      { id: "s1", advanceInvoiceId: "a1", advanceBase: "10000.00", advanceVat: "2100.00", advanceVatRate: "21.00", onInvoice: true },
      // Settled after validation: the books carry it, the invoice does not.
      { id: "s2", advanceInvoiceId: "a2", advanceBase: "500.00", advanceVat: "105.00", advanceVatRate: "21.00", onInvoice: false },
    ];
    const deducted = deductedAdvances(settlements, advances);
    expect(deducted.map((d) => [d.id, d.number, decToText(d.base), decToText(d.vat)])).toEqual([["s1", "FCT-0003", "10000.00", "2100.00"]]);
    expect(deductible(advances, deducted).map((a) => a.id)).toEqual(["a2"]);
  });

  it("takes the advance's base and VAT off the delivery's: Cod fiscal art. 287, 45.000 + 9.450 less 10.000 + 2.100", () => {
    const deducted = deductedAdvances([{ id: "s1", advanceInvoiceId: "a1", advanceBase: "10000.00", advanceVat: "2100.00", advanceVatRate: "21.00", onInvoice: true }], advances);
    const net = netOfDeducted({ subtotal: parseDec("45000"), vat: parseDec("9450"), total: parseDec("54450") }, deducted);
    expect([decToText(net.subtotal), decToText(net.vat), decToText(net.total), net.negative]).toEqual(["35000.00", "7350.00", "42350.00", false]);
    const small = netOfDeducted({ subtotal: parseDec("4000"), vat: parseDec("840"), total: parseDec("4840") }, deducted);
    expect(small.negative).toBe(true);
    expect(netOfDeducted({ subtotal: parseDec("1"), vat: parseDec("0.21"), total: parseDec("1.21") }, []).negative).toBe(false);
  });
});
