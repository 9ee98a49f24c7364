import { describe, expect, it } from "vitest";
import type { AnafCompanyData } from "../../lib/api/types";
import { companyInput, type Form } from "./rules";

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
