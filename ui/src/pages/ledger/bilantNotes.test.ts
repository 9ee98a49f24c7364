import { describe, expect, it } from "vitest";
import { bilantNotes } from "./bilantNotes";

const note = "Contul 891 „Bilanț de deschidere” are un sold creditor de 210,00 lei: …";

describe("bilantNotes", () => {
  it.each([
    { name: "a balanced sheet says nothing", s: { balanced: true, imbalance: "0.00", openingBalanceUnmatched: "0.00", openingBalanceNote: "" }, imbalance: null, opening: null, explained: false },
    { name: "an opening stock on 891 is the whole difference", s: { balanced: false, imbalance: "210.00", openingBalanceUnmatched: "210.00", openingBalanceNote: note }, imbalance: "210.00", opening: { text: note, amount: "210.00" }, explained: true },
    { name: "891 explains part of the difference only", s: { balanced: false, imbalance: "250.00", openingBalanceUnmatched: "210.00", openingBalanceNote: note }, imbalance: "250.00", opening: { text: note, amount: "210.00" }, explained: false },
    { name: "a difference without 891", s: { balanced: false, imbalance: "-15.50", openingBalanceUnmatched: "0.00", openingBalanceNote: "" }, imbalance: "-15.50", opening: null, explained: false },
    { name: "an older backend without the figures", s: { balanced: false }, imbalance: null, opening: null, explained: false },
  ])("$name", ({ s, imbalance, opening, explained }) => {
    expect(bilantNotes(s)).toEqual({ imbalance, opening, explained });
  });
});
