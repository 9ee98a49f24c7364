import { describe, expect, test } from "vitest";
import { cashVatCard, formatLei, formatPct, formatRate, microCard, vatCard } from "./ceilingRules";
import {
  companyFormProblems,
  createCompanyInput,
  emptyCompanyForm,
  formFromCompany,
  formFromRegister,
  ibanValid,
  padNumber,
  seriesChangeNeedsConfirm,
  updateCompanyInput,
  type CompanyForm,
} from "./companyForm";
import { certificateDate, filterCompanies, hasSpv } from "./companyRules";
import type { Company } from "../../lib/api/types";

const valid: CompanyForm = {
  ...emptyCompanyForm(),
  cui: "RO1234565",
  legalName: "Exemplu SRL",
  address: "Str. Exemplu 1",
  city: "Cluj-Napoca",
  county: "CJ",
};

function company(patch: Partial<Company> = {}): Company {
  return {
    id: "c1",
    cui: "RO1234565",
    legalName: "Exemplu SRL",
    vatPayer: true,
    cashVat: false,
    address: "Str. Exemplu 1",
    city: "Cluj-Napoca",
    county: "CJ",
    country: "RO",
    isActive: true,
    spvEnabled: false,
    taxRegime: "micro",
    invoiceSeries: "FACT",
    lastInvoiceNumber: 0,
    ...patch,
  };
}

describe("form checks", () => {
  test.each([
    [{}, {}],
    [{ cui: "ro1234565" }, {}],
    [{ cui: "1234565" }, {}],
    [{ cui: "RO 1234565" }, { cui: "companies.form.validation.cui" }],
    [{ cui: " 1234565" }, { cui: "companies.form.validation.cui" }],
    [{ cui: "1" }, { cui: "companies.form.validation.cui" }],
    [{ cui: "12345678901" }, { cui: "companies.form.validation.cui" }],
    [{ legalName: "A" }, { legalName: "companies.form.validation.legalName" }],
    [{ legalName: "  " }, { legalName: "companies.form.validation.legalName" }],
    [{ county: "C" }, { county: "companies.form.validation.county" }],
    [{ address: "", city: "" }, { address: "companies.form.validation.address", city: "companies.form.validation.city" }],
    [{ email: "" }, {}],
    [{ email: "nu-e-email" }, { email: "companies.form.validation.email" }],
    [{ email: "office@exemplu.ro" }, {}],
    [{ iban: "ro49 aaaa 1b31 0075 9384 0000" }, {}],
    [{ iban: "RO49AAAA1B31007593840001" }, { iban: "companies.form.validation.iban" }],
    [{ iban: "DE89370400440532013000" }, {}],
    [{ iban: "RO49AAAA1B3100" }, { iban: "companies.form.validation.iban" }],
    [{ iban: "RO49AAAA1B31007593840000000000000" + "00" }, { iban: "companies.form.validation.iban" }],
    [{ invoiceSeries: " " }, { invoiceSeries: "companies.form.validation.series" }],
    [{ caenCode: " 4711 " }, {}],
    [{ caenCode: "471" }, { caenCode: "companies.form.validation.caen" }],
    [{ caenCode: "47 11" }, { caenCode: "companies.form.validation.caen" }],
    [{ legalRepFunction: "x".repeat(76) }, { legalRepFunction: "companies.form.validation.repTooLong" }],
    [{ nextInvoiceNumber: "125" }, {}],
    [{ nextInvoiceNumber: "0" }, { nextInvoiceNumber: "companies.form.validation.nextNumber" }],
    [{ nextInvoiceNumber: "12,5" }, { nextInvoiceNumber: "companies.form.validation.nextNumber" }],
    [{ nextInvoiceNumber: "1000000000" }, { nextInvoiceNumber: "companies.form.validation.nextNumber" }],
  ] as [Partial<CompanyForm>, Record<string, string>][])("create %j", (patch, expected) => {
    expect(companyFormProblems({ ...valid, ...patch }, "create")).toEqual(expected);
  });

  test("the edit form does not check the fixed code", () => {
    expect(companyFormProblems({ ...valid, cui: " ro 1 " }, "edit")).toEqual({});
  });

  test.each([
    ["GB82WEST12345698765432", true],
    ["NL91ABNA0417164300", true],
    ["NO9386011117947", true], // 15 characters, the shortest
    ["NO938601111794", false], // 14
    ["", true],
    ["RO4XAAAA1B31007593840000", false],
  ])("IBAN %s", (iban, ok) => {
    expect(ibanValid(iban)).toBe(ok);
  });
});

describe("payloads", () => {
  test("creation: values as typed, empty optional texts left out, Nu as false", () => {
    const input = createCompanyInput({ ...valid, legalName: " Exemplu SRL ", iban: "ro49 aaaa 1b31 0075 9384 0000", invoiceSeries: "fa" });
    expect(input).toEqual({
      cui: "RO1234565",
      legalName: " Exemplu SRL ",
      vatPayer: false,
      address: "Str. Exemplu 1",
      city: "Cluj-Napoca",
      county: "CJ",
      invoiceSeries: "fa",
      taxRegime: "micro",
      iban: "ro49 aaaa 1b31 0075 9384 0000",
    });
  });

  test("edit: no code, flags always sent, emptied stored texts cleared, never-set ones left out", () => {
    const stored = company({ tradeName: "Ex", email: "a@b.ro", taxRegime: "profit", vatPayer: true });
    const form = { ...formFromCompany(stored), tradeName: "", email: "" };
    const input = updateCompanyInput(form, stored);
    expect(input).not.toHaveProperty("cui");
    expect(input).toMatchObject({ vatPayer: true, taxRegime: "profit", tradeName: "", email: "" });
    expect(input).not.toHaveProperty("phone");
  });

  test("edit: a special VAT code is held only by a company not registered for VAT", () => {
    const cases: [boolean, "da" | "nu", boolean][] = [
      [false, "da", true],
      [false, "nu", false],
      [true, "da", false],
    ];
    for (const [vatPayer, special, sent] of cases) {
      const stored = company({ vatPayer, specialVatCode: !vatPayer });
      const form = { ...formFromCompany(stored), specialVatCode: special };
      expect(updateCompanyInput(form, stored).specialVatCode).toBe(sent);
    }
    expect(formFromCompany(company({ vatPayer: false, specialVatCode: true })).specialVatCode).toBe("da");
  });

  test("the representative, the CAEN and where the numbering starts", () => {
    const typed = { ...valid, legalRepLastName: " Ionescu ", legalRepFirstName: "Maria", legalRepFunction: "Administrator", caenCode: "4711" };
    expect(createCompanyInput({ ...typed, nextInvoiceNumber: "125" })).toMatchObject({
      legalRepLastName: "Ionescu",
      legalRepFirstName: "Maria",
      legalRepFunction: "Administrator",
      caenCode: "4711",
      firstInvoiceNumber: 125,
    });
    // Starting at 1 is the default: nothing to send.
    expect(createCompanyInput(valid)).not.toHaveProperty("firstInvoiceNumber");
    expect(createCompanyInput(valid)).not.toHaveProperty("caenCode");

    const stored = company({ lastInvoiceNumber: 41, caenCode: "6201", legalRepLastName: "Pop" });
    const form = formFromCompany(stored);
    expect(form.nextInvoiceNumber).toBe("42");
    const kept = updateCompanyInput(form, stored);
    expect(kept).not.toHaveProperty("nextInvoiceNumber");
    expect(kept).toMatchObject({ caenCode: "6201", legalRepLastName: "Pop", legalRepFirstName: "" });
    expect(updateCompanyInput({ ...form, nextInvoiceNumber: "500", caenCode: "" }, stored)).toMatchObject({ nextInvoiceNumber: 500, caenCode: "" });
  });

  test.each([
    [0, "FACT", "FA", false],
    [3, "FACT", " FACT ", false],
    [3, "FACT", "fact", true],
    [3, "FACT", "FA", true],
  ])("series change with %i issued: %s → %s asks %s", (issued, stored, typed, asks) => {
    expect(seriesChangeNeedsConfirm(company({ lastInvoiceNumber: issued, invoiceSeries: stored }), typed)).toBe(asks);
  });
});

describe("list and formats", () => {
  const list = [
    company({ id: "a", legalName: "Alfa SRL", cui: "RO111", city: "Cluj", spvEnabled: true, tradeName: "Zeta", county: "BV" }),
    company({ id: "b", legalName: "Beta SA", cui: "222", city: "Iași" }),
  ];
  test.each([
    ["", "all", ["a", "b"]],
    ["   ", "no", ["b"]],
    ["ro1", "all", ["a"]],
    ["IAȘI", "all", ["b"]],
    ["zeta", "all", []],
    ["bv", "all", []],
    ["alfa", "no", []],
  ] as const)("search %j tab %s", (q, tab, ids) => {
    expect(filterCompanies(list, q, tab).map((c) => c.id)).toEqual(ids);
  });

  // A company signed in to ANAF sends through SPV whatever its stored access flag says.
  test.each([
    ["yes", ["a", "b"]],
    ["no", []],
  ] as const)("a company connected to ANAF counts as with SPV (tab %s)", (tab, ids) => {
    expect(filterCompanies(list, "", tab, new Set(["b"])).map((c) => c.id)).toEqual(ids);
    expect(hasSpv(list[1], new Set(["b"]))).toBe(true);
    expect(hasSpv(list[1])).toBe(false);
  });

  test("numbers and dates", () => {
    expect(padNumber(7)).toBe("0007");
    expect(padNumber(12345)).toBe("12345");
    expect(formatLei("395000")).toBe("395.000");
    expect(formatLei("1234.5")).toBe("1.235");
    expect(formatLei("999.49")).toBe("999");
    expect(formatLei(undefined)).toBe("0");
    expect(formatPct(79.46)).toBe("79,5");
    expect(formatPct(80)).toBe("80");
    expect(formatRate(5.09853)).toBe("5,0985");
    expect(certificateDate(new Date(2026, 2, 5, 12).getTime() / 1000)).toBe("05.03.2026");
  });
});

describe("ceiling cards", () => {
  test("before the replies: no value, ceilings 0, 395000 and 5000000, all not applicable", () => {
    expect(microCard(undefined)).toMatchObject({ level: "na", value: null, ceiling: "0", pct: null });
    expect(vatCard(undefined)).toMatchObject({ level: "na", value: null, ceiling: "395.000", pct: null });
    expect(cashVatCard(undefined)).toMatchObject({ level: "na", value: null, ceiling: "5.000.000", pct: null });
  });

  test("a micro company approaching, a VAT payer, a cash-VAT company", () => {
    const tax = {
      level: "approaching",
      pct: 80,
      ytdTurnoverRon: "397500.00",
      ceilingRon: "500000.00",
      note: "Vă apropiați…",
      cashVatLevel: "ok",
      cashVatPlafonRon: "5000000.00",
      cashVatNote: null,
    };
    expect(microCard(tax)).toMatchObject({ level: "approaching", value: "397.500", ceiling: "500.000", pct: 80, note: { key: "companies.plafon.micro.foot" } });
    expect(vatCard({ applicable: false, level: "ok", plafonRon: "395000", pct: 0, ytdTurnoverRon: "0" })).toMatchObject({
      level: "na",
      value: null,
      note: { key: "companies.plafon.vat.footNa" },
    });
    const cash = cashVatCard(tax);
    expect(cash.level).toBe("ok");
    expect(cash.pct).toBeCloseTo(7.95, 5);
    expect(cash.note).toEqual({ key: "companies.plafon.cash.footOk" });
  });

  test("without an EUR rate a micro company's card says why and shows no ceiling; a profit company's is unchanged", () => {
    // Worked out at no rate the backend calls any turnover exceeded: that answer is never shown.
    const atNoRate = { taxRegime: "micro", level: "exceeded", pct: 0, ytdTurnoverRon: "120000.00", ceilingRon: "0.00", note: "Ați depășit…" };
    expect(microCard(atNoRate, "Plafonul nu poate fi calculat…")).toEqual({ level: "unknown", value: "120.000", ceiling: "—", pct: null, note: { text: "Plafonul nu poate fi calculat…" } });
    expect(microCard({ taxRegime: "profit", level: "na", note: null }, "Plafonul nu poate fi calculat…")).toMatchObject({ level: "na", note: { key: "companies.plafon.micro.footNa" } });
  });

  test("a profit company shows the backend's note, else the fixed one", () => {
    expect(microCard({ level: "na", note: null }).note).toEqual({ key: "companies.plafon.micro.footNa" });
    expect(cashVatCard({ cashVatLevel: "exceeded", cashVatNote: "Ați depășit…", ytdTurnoverRon: "6000000", cashVatPlafonRon: "5000000.00" }).note).toEqual({
      text: "Ați depășit…",
    });
  });
});

describe("the form filled from the ANAF register", () => {
  const reply = {
    cui: "14399840",
    legalName: "  Mobila Nord SRL ",
    address: "Str. Fabricii 12",
    city: "Cluj-Napoca",
    county: "CJ",
    postalCode: "400001",
    registryNumber: "J12/345/2001",
    phone: null,
    vatPayer: true,
    cashVat: false,
    efacturaRegistered: true,
    active: true,
  };
  test.each([
    [true, "da"],
    [false, "nu"],
  ] as const)("the register's VAT status %s is the form's %s, whatever was chosen before", (vatPayer, shown) => {
    const typed: CompanyForm = { ...emptyCompanyForm(), vatPayer: vatPayer ? "nu" : "da", phone: "0722 000 000" };
    const form = formFromRegister(typed, { ...reply, vatPayer });
    expect(form.vatPayer).toBe(shown);
    expect(createCompanyInput(form).vatPayer).toBe(vatPayer);
  });
  test("the register's texts are taken trimmed; what it leaves out stays as typed", () => {
    const typed: CompanyForm = { ...emptyCompanyForm(), phone: "0722 000 000", email: "office@mobila.ro" };
    const form = formFromRegister(typed, reply);
    expect(form).toMatchObject({
      legalName: "Mobila Nord SRL",
      city: "Cluj-Napoca",
      county: "CJ",
      postalCode: "400001",
      registryNumber: "J12/345/2001",
      phone: "0722 000 000",
      email: "office@mobila.ro",
    });
  });
});
