import { describe, expect, it } from "vitest";
import type { AnafCompanyData } from "../../lib/api/types";
import { companyInput, firstNumber, previewNumber, profileError, type Form } from "./rules";

const form: Form = {
  cui: " RO 12345674 ",
  legalName: "Ștefan Țesătorie SRL",
  address: "Str. Lânii 4",
  city: "Brașov",
  county: "bv",
  vatPayer: true,
  taxRegime: "micro",
  email: "",
  phone: "",
  iban: "",
  bankName: "",
  repLastName: "",
  repFirstName: "",
  repFunction: "",
  caen: "",
};

const lookup: AnafCompanyData = {
  cui: "12345674",
  legalName: "Ștefan Țesătorie SRL",
  address: "Str. Lânii 4",
  city: "Brașov",
  county: "BV",
  postalCode: "500001",
  registryNumber: "J08/123/2010",
  phone: "0268 000 111",
  vatPayer: true,
  cashVat: false,
  efacturaRegistered: true,
  active: true,
};

describe("the company the wizard saves", () => {
  it("keeps the register's fields of the code looked up; a typed phone wins over the register's", () => {
    expect(companyInput(form, lookup)).toMatchObject({ cui: "RO 12345674", county: "BV", registryNumber: "J08/123/2010", postalCode: "500001", phone: "0268 000 111" });
    expect(companyInput({ ...form, phone: "0722 000 000" }, lookup).phone).toBe("0722 000 000");
  });

  it("takes nothing from a lookup of another code, or from none", () => {
    for (const input of [companyInput({ ...form, cui: "RO99887760" }, lookup), companyInput(form, null)]) {
      expect(input.registryNumber).toBeUndefined();
      expect(input.postalCode).toBeUndefined();
      expect(input.phone).toBeUndefined();
    }
  });
});

describe("the company's own data in the wizard", () => {
  it("sends the representative and the CAEN trimmed, and leaves out what was not typed", () => {
    const input = companyInput({ ...form, repLastName: " Ionescu ", repFirstName: "Maria", repFunction: "Administrator", caen: " 4711 " }, null);
    expect(input).toMatchObject({ legalRepLastName: "Ionescu", legalRepFirstName: "Maria", legalRepFunction: "Administrator", caenCode: "4711" });
    const bare = companyInput(form, null);
    expect(bare.legalRepLastName).toBeUndefined();
    expect(bare.caenCode).toBeUndefined();
  });

  it("checks the CAEN's four digits and reads the first number", () => {
    expect(profileError({ caen: "" })).toBeNull();
    expect(profileError({ caen: "62 01" })).toBe("onboarding.errors.caenInvalid");
    expect([firstNumber("125"), firstNumber(" 1 "), firstNumber("0"), firstNumber("1.5"), firstNumber("1000000000")]).toEqual([125, 1, null, null, null]);
    expect(previewNumber("fac", "125", false, 2026)).toBe("FAC-0125");
    expect(previewNumber("FAC", "12345", true, 2026)).toBe("FAC-2026-12345");
  });
});
