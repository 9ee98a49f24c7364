import { expect, test } from "vitest";
import type { OrdinPlataData } from "../../lib/api/treasury";
import { ordinPlataHtml, orderFileName } from "./ordinPlata";

const data: OrdinPlataData = {
  opNumber: "9F3C21AB",
  issueDate: "2026-03-14",
  platitorName: "Ștefan Țesătorie SRL",
  platitorCui: "RO12345674",
  platitorIban: "RO49AAAA1B31007593840000",
  platitorBanca: "",
  beneficiarName: "Alfa <Furnizor> & Fiii SRL",
  beneficiarCui: "RO44556610",
  beneficiarIban: "",
  beneficiarBanca: "",
  amount: "1234.56",
  currency: "RON",
  amountWords: "o mie două sute treizeci și patru lei și cincizeci și șase bani",
  reference: "Plată factură F 123",
  notes: "",
};


test("the order escapes what it shows, writes the amount with a comma and dashes empty values", () => {
  const html = ordinPlataHtml(data);
  expect(html).toContain('<html lang="ro">');
  expect(html).toContain("Alfa &lt;Furnizor&gt; &amp; Fiii SRL");
  expect(html).not.toContain("<Furnizor>");
  expect(html).not.toContain("<script");
  expect(html).toContain("<b>1234,56 RON</b>");
  expect(html).toContain("<tr><th>Bancă</th><td><span class=\"muted\">—</span></td></tr>");
  expect(html).toContain("Suma în litere");
  expect(html).not.toContain("Explicații");
  expect(orderFileName(data)).toBe("ordin-de-plata-9F3C21AB.html");
});

test("without words for a foreign amount and with notes", () => {
  const html = ordinPlataHtml({ ...data, currency: "EUR", amountWords: "", notes: "avans <50%>" });
  expect(html).not.toContain("Suma în litere");
  expect(html).toContain("<tr><th>Explicații</th><td>avans &lt;50%&gt;</td></tr>");
});
