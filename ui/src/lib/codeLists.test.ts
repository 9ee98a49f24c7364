import { describe, expect, test } from "vitest";
import { emptyCompanyForm, companyFormProblems, type CompanyForm } from "../pages/companies/companyForm";
import { contactFormProblem, COUNTRY_CHOICES, CURRENCIES, emptyContactForm, type ContactForm } from "../pages/contacts/contactRules";
import { CURRENCIES as INVOICE_CURRENCIES, type EditorLine } from "./lines/lineRules";
import { editPageLineProblem, newPageLineProblems } from "./lines/lineProblems";
import { charCount, codeRows, COUNTRY_CODES, countyOf, CURRENCY_CODES, lengthHint, RO_COUNTIES } from "./codeLists";

describe("the code lists the backend judges by", () => {
  test("read from the program's own files", () => {
    expect(COUNTRY_CODES).toContain("RO");
    expect(COUNTRY_CODES).toContain("1A");
    expect(COUNTRY_CODES.every((c) => /^[0-9A-Z]{2}$/.test(c))).toBe(true);
    expect(CURRENCY_CODES).toEqual(expect.arrayContaining(["RON", "EUR", "JPY"]));
    expect(CURRENCY_CODES).not.toContain("LEI");
    // 41 counties and Bucharest.
    expect(RO_COUNTIES).toHaveLength(42);
    expect(RO_COUNTIES.find((c) => c.code === "RO-CJ")?.name).toBe("Cluj");
    expect(codeRows("# comment\n\nA\tB\r\nC\n")).toEqual([["A", "B"], ["C"]]);
  });

  test("the choices offer every code once, the usual ones first", () => {
    const countries = COUNTRY_CHOICES.map(([code]) => code);
    expect(countries[0]).toBe("RO");
    expect(new Set(countries).size).toBe(countries.length);
    expect([...countries].sort()).toEqual([...COUNTRY_CODES].sort());
    expect(COUNTRY_CHOICES.find(([code]) => code === "DE")?.[1]).toBe("Germania (DE)");
    for (const list of [CURRENCIES, INVOICE_CURRENCIES]) {
      expect(list.slice(0, 2)).toEqual(["RON", "EUR"]);
      expect([...list].sort()).toEqual([...CURRENCY_CODES].sort());
    }
  });

  test.each([
    ["cj", "RO-CJ"],
    [" RO-CJ ", "RO-CJ"],
    ["ro-cj", "RO-CJ"],
    ["Cluj", "RO-CJ"],
    ["Bistrița-Năsăud", "RO-BN"],
    ["Sector 3", "RO-B"],
    ["București", "RO-B"],
    ["RO-SI", null],
    ["Transilvania", null],
    ["", null],
  ])("county %j is %s", (value, code) => {
    expect(countyOf(value)?.code ?? null).toBe(code);
  });

  test("lengths count characters as the backend does", () => {
    expect(charCount("ă".repeat(100))).toBe(100);
    expect(charCount("😀")).toBe(1);
    expect(lengthHint("Cluj", 50)).toBe("4/50");
  });
});

describe("the forms meet the limits before saving", () => {
  const contact = (patch: Partial<ContactForm>): ContactForm => ({ ...emptyContactForm(), legalName: "Exemplu SRL", ...patch });
  test.each<[Partial<ContactForm>, string | null]>([
    [{ legalName: "ă".repeat(200) }, null],
    [{ legalName: "ă".repeat(201) }, "nameTooLong"],
    [{ address: "ș".repeat(150) }, null],
    [{ address: "ș".repeat(151) }, "addressTooLong"],
    [{ city: "î".repeat(50) }, null],
    [{ city: "î".repeat(51) }, "cityTooLong"],
    [{ county: "RO-SI" }, "countyUnknown"],
    [{ county: "cj" }, null],
    [{ county: "Bayern", country: "DE" }, null],
    [{ county: "Bayern", country: "RO" }, "countyUnknown"],
  ])("partner %j: %s", (patch, problem) => {
    expect(contactFormProblem(contact(patch))).toBe(problem);
  });

  const company: CompanyForm = { ...emptyCompanyForm(), cui: "RO1234565", legalName: "Exemplu SRL", address: "Str. 1", city: "Cluj", county: "CJ" };
  test.each<[Partial<CompanyForm>, Record<string, string>]>([
    [{ legalName: "a".repeat(200), address: "b".repeat(150), city: "c".repeat(50), county: "Sector 3" }, {}],
    [{ legalName: "a".repeat(201) }, { legalName: "companies.form.validation.legalNameTooLong" }],
    [{ address: "b".repeat(151) }, { address: "companies.form.validation.addressTooLong" }],
    [{ city: "c".repeat(51) }, { city: "companies.form.validation.cityTooLong" }],
    [{ county: "RO-SI" }, { county: "companies.form.validation.countyUnknown" }],
  ])("company %#", (patch, problems) => {
    expect(companyFormProblems({ ...company, ...patch }, "create")).toEqual(problems);
  });

  test("an item name over 100 characters is refused on both invoice pages", () => {
    const line = (name: string): EditorLine => ({ rowId: name.slice(0, 3), name, quantity: 1, unit: "buc", unitPrice: 10, vatRate: 21, vatCategory: "S" });
    expect(newPageLineProblems([line("ă".repeat(100))])).toEqual([]);
    expect(newPageLineProblems([line("A"), line("ă".repeat(101))])).toEqual([{ key: "nameTooLong", n: 2 }]);
    expect(editPageLineProblem([line("x".repeat(150))])).toEqual({ key: "nameTooLong", n: 1 });
    expect(editPageLineProblem([line("x".repeat(100))])).toBeNull();
  });
});
