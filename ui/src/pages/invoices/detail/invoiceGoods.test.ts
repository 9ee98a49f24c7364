import { describe, expect, it } from "vitest";
import type { InvoiceStock } from "../../../lib/api/stockTypes";
import { goodsView } from "./invoiceGoods";

const line = (over: Partial<InvoiceStock["lines"][number]> = {}): InvoiceStock["lines"][number] => ({
  position: 1,
  productId: "p-crates",
  name: "Lădiță mere",
  unit: "H87",
  quantity: "40.000000",
  gestiuneId: "g-1",
  onHand: "40.000000",
  ...over,
});

describe("goodsView", () => {
  it("shows a validated invoice's goods still in stock, a line the location cannot cover marked short", () => {
    const view = goodsView(
      { state: "pending", gestiuneId: null, lines: [line(), line({ position: 2, quantity: "5.000000" })], rows: [] },
      true,
    );
    expect(view).toEqual({
      kind: "pending",
      canDischarge: true,
      lines: [
        { name: "Lădiță mere", quantity: "40.000000", onHand: "40.000000", short: false },
        { name: "Lădiță mere", quantity: "5.000000", onHand: "40.000000", short: true },
      ],
    });
  });

  it("offers no button to a reader", () => {
    const view = goodsView({ state: "pending", gestiuneId: null, lines: [line()], rows: [] }, false);
    expect(view.kind === "pending" && view.canDischarge).toBe(false);
  });

  it("names the movements of a discharged invoice and a credit note's return", () => {
    const rows = [
      { id: "r", productId: "p-crates", gestiuneId: "g-1", entryDate: "2026-03-10", direction: "OUT" as const, qty: "40.000000", unitCost: "15.00", value: "600.00" },
    ];
    expect(goodsView({ state: "discharged", gestiuneId: "g-1", lines: [line()], rows }, true)).toEqual({
      kind: "discharged",
      date: "2026-03-10",
      rows: [{ name: "Lădiță mere", qty: "40.000000", value: "600.00" }],
    });
    expect(goodsView({ state: "credit_note", gestiuneId: "g-1", lines: [], rows }, true).kind).toBe("returned");
  });

  it("says that goods issued by hand under the invoice's number left already, with no button", () => {
    expect(goodsView({ state: "by_hand", gestiuneId: null, lines: [line()], rows: [] }, true)).toEqual({ kind: "byHand" });
  });

  it("hides the card for invoices with nothing to discharge", () => {
    for (const state of ["none", "aviz", "not_validated", "credit_note"] as const)
      expect(goodsView({ state, gestiuneId: null, lines: [line()], rows: [] }, true)).toEqual({ kind: "hidden" });
    expect(goodsView(undefined, true)).toEqual({ kind: "hidden" });
  });
});
