import { describe, expect, test } from "vitest";
import { escapeHtml } from "../../lib/html";
import { ordinPlataHtml } from "../payments/ordinPlata";
import { agingFileName, bucketText } from "./AgingTab";
import i18n from "../../i18n";
import { integrityNotice, vatReportFileName } from "../../lib/exports/reportExports";
import { barWidth, categoryKey } from "./tvaRules";

describe("the VAT summary tab", () => {
  test("file name, categories and bars", () => {
    expect(vatReportFileName(2028, 2)).toBe("raport-tva-2028-02.csv");
    expect(categoryKey("AE")).toBe("declarations.vatCat.ae");
    expect(categoryKey("s")).toBeNull(); // the code as stored stands alone
    expect(barWidth(190, 1900, 288)).toBeCloseTo(28.8);
    expect(barWidth(0.01, 1900, 288)).toBe(4);
    expect(barWidth(0, 0, 288)).toBe(0);
  });
});

describe("the ageing tab", () => {
  test("a zero bucket is a dash, others two decimals the Romanian way", () => {
    expect(bucketText("0.00")).toBe("—");
    expect(bucketText("1234.50")).toBe("1.234,50");
    expect(bucketText("abc")).toBe("—");
    expect(agingFileName("RECEIVABLE", "2026-12-15")).toBe("balanta-clienti-2026-12-15.csv");
    expect(agingFileName("PAYABLE", "2026-12-15")).toBe("balanta-furnizori-2026-12-15.csv");
  });
});

describe("printed documents", () => {
  test("every text is escaped, a partner's markup prints as text", () => {
    expect(escapeHtml(`<img src=x onerror=alert(1)> & "a" 'b'`)).toBe("&lt;img src=x onerror=alert(1)&gt; &amp; &quot;a&quot; &#39;b&#39;");
    const html = ordinPlataHtml({
      opNumber: "12",
      issueDate: "2026-12-15",
      platitorName: "Alfa SRL",
      platitorCui: "RO19",
      platitorIban: "RO49",
      platitorBanca: "BT",
      beneficiarName: "<img src=x onerror=alert(1)>",
      beneficiarCui: "RO15",
      beneficiarIban: "RO50",
      beneficiarBanca: "ING",
      amount: "100.00",
      currency: "RON",
      amountWords: "",
      reference: "F-1",
      notes: "",
    } as Parameters<typeof ordinPlataHtml>[0]);
    expect(html).toContain("&lt;img src=x onerror=alert(1)&gt;");
    expect(html).not.toContain("<img");
  });
});

describe("the archive integrity notice", () => {
  const t = i18n.getFixedT("ro") as unknown as (key: string, values?: Record<string, unknown>) => string;
  const base = { checked: 0, missing: [], ok: true, missingUnderRetention: 0, corrupted: [], notFingerprinted: 0 };
  test("a whole archive names the count with its plural form", () => {
    expect(integrityNotice({ ...base, checked: 1 }, t).text).toBe("Arhiva este integră. 1 fișier verificat.");
    expect(integrityNotice({ ...base, checked: 3 }, t).text).toBe("Arhiva este integră. 3 fișiere verificate.");
    expect(integrityNotice({ ...base, checked: 25 }, t).text).toBe("Arhiva este integră. 25 de fișiere verificate.");
  });
  test("missing and damaged files: the counts, the first five paths, then an ellipsis", () => {
    const missing = ["/a/1", "/a/2", "/a/3", "/a/4", "/a/5"];
    const n = integrityNotice({ ...base, ok: false, checked: 9, missing, missingUnderRetention: 2, corrupted: ["/a/6"] }, t);
    expect(n.ok).toBe(false);
    expect(n.text).toBe(
      "Fișiere lipsă (5 din 9, 2 sub termenul legal de păstrare de 5 ani — L82/1991, 1 deteriorate): /a/1, /a/2, /a/3, /a/4, /a/5 …",
    );
    expect(integrityNotice({ ...base, ok: false, checked: 2, missing: ["/x"] }, t).text).toBe("Fișiere lipsă (1 din 2): /x");
  });
});
