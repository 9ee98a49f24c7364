import { describe, expect, test } from "vitest";
import { statusNotice } from "./anafActions";

const t = (key: string) => `«${key}»`;

describe("the notice of an ANAF status check", () => {
  test.each([
    ["ok", "«invoices.anaf.statusOk»"],
    ["nok", "«invoices.anaf.statusNok»"],
    ["in prelucrare", "«invoices.anaf.statusProcessing»"],
    ["XML cu erori nepreluat de sistem", "«invoices.anaf.statusXmlErrors»"],
  ])("ANAF's state %s is said in the program's words", (stare, notice) => {
    expect(statusNotice(stare, t)).toBe(notice);
  });

  test("the sentence of an upload still being settled comes as the backend wrote it", () => {
    const sentence = "Trimiterea nu apare încă în SPV — starea se verifică automat; nu retrimiteți factura.";
    expect(statusNotice(sentence, t)).toBe(sentence);
  });
});
