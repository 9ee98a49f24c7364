import { describe, expect, test } from "vitest";
import {
  anafLookupCode,
  contactFormProblem,
  contactInitials,
  createContactInput,
  emptyContactForm,
  filterContacts,
  formFromContact,
  pager,
  tabCounts,
  updateContactInput,
  viesArgs,
  type ContactForm, viesAddressParts } from "./contactRules";
import type { Contact } from "../../lib/api/types";

const form = (patch: Partial<ContactForm>): ContactForm => ({ ...emptyContactForm(), legalName: "Exemplu SRL", ...patch });

function contact(patch: Partial<Contact>): Contact {
  return {
    id: "k1",
    companyId: "c1",
    contactType: "CUSTOMER",
    cui: null,
    legalName: "Exemplu SRL",
    vatPayer: false,
    isIndividual: false,
    cashVat: false,
    country: "RO",
    ...patch,
  };
}

describe("form checks", () => {
  test.each([
    // name
    [{ legalName: "   " }, "nameRequired"],
    [{ legalName: "", cui: "x" }, "nameRequired"],
    // Romanian legal persons: 2 to 10 digits after one "RO"
    [{ cui: "RO12345678" }, null],
    [{ cui: "12345678" }, null],
    [{ cui: "  ro12345678 " }, null],
    [{ cui: "ro 12345678" }, "cuiInvalid"],
    [{ cui: "1" }, "cuiInvalid"],
    [{ cui: "12345678901" }, "cuiInvalid"],
    [{ cui: "RORO123" }, "cuiInvalid"],
    [{ cui: "12-34" }, "cuiInvalid"],
    [{ cui: "" }, null],
    [{ cui: "   " }, null],
    // foreign partners keep their VAT numbers, letters and length included
    [{ country: "DE", cui: "DE123456789" }, null],
    [{ country: "FR", cui: "FRXX999999999" }, null],
    [{ country: "NL", cui: "NL123456789B01" }, null],
    [{ country: "GB", cui: "GB 123 4567 89" }, null],
    // a private person's personal numeric code (13 digits)
    [{ isIndividual: true, cui: "1850101123456" }, null],
    [{ isIndividual: true, country: "RO", cui: "2990101400012" }, null],
  ] as [Partial<ContactForm>, string | null][])("%j → %s", (patch, expected) => {
    expect(contactFormProblem(form(patch))).toBe(expected);
  });
});

describe("payloads", () => {
  test("a new partner: texts trimmed, empty ones left out, name as typed, term a number", () => {
    const input = createContactInput(
      form({ legalName: " Beta SRL ", cui: " RO12345678 ", email: "  ", city: " Cluj ", paymentTermDays: "30", contactType: "BOTH" }),
      "c1",
    );
    expect(input).toEqual({
      companyId: "c1",
      contactType: "BOTH",
      legalName: " Beta SRL ",
      vatPayer: false,
      isIndividual: false,
      cashVat: false,
      country: "RO",
      currency: "RON",
      cui: "RO12345678",
      city: "Cluj",
      paymentTermDays: 30,
    });
  });

  test("an empty or unreadable term is left out", () => {
    for (const term of ["", "  ", "-1", "2.5"]) expect(createContactInput(form({ paymentTermDays: term }), "c1")).not.toHaveProperty("paymentTermDays");
    expect(createContactInput(form({ paymentTermDays: "0" }), "c1").paymentTermDays).toBe(0);
  });

  test("an edit sends an emptied stored text as empty so it is cleared, and leaves out never-set ones", () => {
    const stored = contact({ email: "a@b.ro", iban: "RO49AAAA1B31007593840000", city: null, currency: "EUR" });
    const edited = { ...formFromContact(stored), email: "  ", iban: "" };
    const input = updateContactInput(edited, stored);
    expect(input.email).toBe("");
    expect(input.iban).toBe("");
    expect(input).not.toHaveProperty("city");
    expect(input).not.toHaveProperty("companyId");
    expect(input.currency).toBe("EUR");
  });

  test("the edited partner's values fill the form; absent texts become empty, absent currency RON", () => {
    const f = formFromContact(contact({ cui: "RO1", paymentTermDays: 15, currency: null, contactType: "SUPPLIER" }));
    expect(f).toMatchObject({ cui: "RO1", paymentTermDays: "15", currency: "RON", contactType: "SUPPLIER", email: "" });
  });
});

describe("codes as stored", () => {
  // The code goes out the way invoices write it, so a partner typed "de 123 456 789" is "DE123456789".
  test.each([
    ["de 123 456 789", "DE123456789"],
    [" ro18547290\u00a0", "RO18547290"],
    ["", ""],
  ])("%j is sent as %j", (typed, sent) => {
    const input = createContactInput(form({ cui: typed, country: "DE" }), "c1");
    expect(input.cui ?? "").toBe(sent);
  });
});

describe("ANAF and VIES triggers", () => {
  test.each([
    [{ cui: " ro12345678 " }, null, { send: "ro12345678", key: "12345678" }],
    [{ cui: "12345678" }, "12345678", null],
    [{ cui: "1" }, null, null],
    [{ cui: "12345678", isIndividual: true }, null, null],
    [{ cui: "12345678", country: "DE" }, null, null],
  ] as [Partial<ContactForm>, string | null, unknown][])("ANAF %j after %s", (patch, last, expected) => {
    expect(anafLookupCode(form(patch), last)).toEqual(expected);
  });

  test.each([
    [{ country: "DE", cui: "de 123 456 789" }, { countryCode: "DE", vatNumber: "123456789" }],
    [{ country: "DE", cui: "123456789" }, { countryCode: "DE", vatNumber: "123456789" }],
    [{ country: "GR", cui: "EL123456789" }, { countryCode: "GR", vatNumber: "EL123456789" }],
    [{ country: "FR", cui: "  " }, null],
    [{ country: "RO", cui: "RO123" }, null],
    [{ country: "", cui: "IT12345678901" }, { countryCode: "IT", vatNumber: "12345678901" }],
    [{ country: "", cui: "12345" }, null],
  ] as [Partial<ContactForm>, unknown][])("VIES %j", (patch, expected) => {
    expect(viesArgs(form(patch))).toEqual(expected);
  });
});

describe("list", () => {
  test.each([
    ["S.C. Exemplu S.R.L.", "SE"],
    ["Ștefan Țesătorie SRL", "ȘȚ"],
    ["12345", "—"],
    ["", "—"],
    [null, "—"],
    ["ana", "A"],
  ])("initials of %s", (name, expected) => {
    expect(contactInitials(name)).toBe(expected);
  });

  const people = [
    contact({ id: "1", legalName: "Alfa SRL", city: "Cluj-Napoca", contactType: "CUSTOMER", cui: "RO111" }),
    contact({ id: "2", legalName: "Beta SA", city: "Iași", contactType: "SUPPLIER", cui: null }),
    contact({ id: "3", legalName: "Gama Cluj", city: null, contactType: "BOTH", cui: "DE222" }),
  ];

  test.each([
    ["", "all", ["1", "2", "3"]],
    ["  ", "all", ["1", "2", "3"]],
    ["cluj", "all", ["1", "3"]],
    ["de2", "all", ["3"]],
    ["cluj", "CUSTOMER", ["1"]],
    ["", "SUPPLIER", ["2"]],
    ["IAȘI", "all", ["2"]],
    ["trade", "all", []],
  ] as const)("search %j in tab %s", (search, tab, ids) => {
    expect(filterContacts(people, search, tab).map((c) => c.id)).toEqual(ids);
  });

  test("tab counts come from the whole list", () => {
    expect(tabCounts(people)).toEqual({ all: 3, CUSTOMER: 1, SUPPLIER: 1, BOTH: 1 });
  });

  test.each([
    [120, 3, { pages: 3, current: 3, first: 101, last: 120, buttons: [1, 2, 3] }],
    [120, 9, { pages: 3, current: 3, first: 101, last: 120 }],
    [0, 1, { pages: 1, current: 1, first: 0, last: 0, buttons: [1] }],
    [50, 1, { pages: 1, first: 1, last: 50 }],
    [51, 2, { pages: 2, first: 51, last: 51 }],
    [1000, 10, { pages: 20, buttons: [8, 9, 10, 11, 12] }],
    [1000, 1, { buttons: [1, 2, 3, 4, 5] }],
    [1000, 20, { buttons: [16, 17, 18, 19, 20] }],
  ])("%i rows on page %i", (count, page, expected) => {
    expect(pager(count, page)).toMatchObject(expected);
  });
});

describe("the address VIES gives, as street, postal code and city", () => {
  test.each([
    ["Hauptstraße 5\n80331 München", "Hauptstraße 5", "80331", "München"],
    ["Hauptstraße 5, 80331 München", "Hauptstraße 5", "80331", "München"],
    ["KEIZERSGRACHT 1\n1012 AB AMSTERDAM", "KEIZERSGRACHT 1", "1012 AB", "AMSTERDAM"],
    ["UL. MARSZAŁKOWSKA 10\n00-950 WARSZAWA", "UL. MARSZAŁKOWSKA 10", "00-950", "WARSZAWA"],
    ["RUE DE LA GARE 2\nL-1234 LUXEMBOURG", "RUE DE LA GARE 2", "L-1234", "LUXEMBOURG"],
    ["DROTTNINGGATAN 3\n111 22 STOCKHOLM", "DROTTNINGGATAN 3", "111 22", "STOCKHOLM"],
    ["Wiedner Hauptstraße 12/3\n1040 Wien", "Wiedner Hauptstraße 12/3", "1040", "Wien"],
    ["Via Roma 1, Scala B\n20121 Milano", "Via Roma 1, Scala B", "20121", "Milano"],
    // Without a postal code at the end nothing is guessed: the code and the city are the user's to type.
    ["VIA ROMA 1 MILANO", "VIA ROMA 1 MILANO", "", ""],
    ["80331 München", "80331 München", "", ""],
  ])("%j", (address, street, postalCode, city) => {
    expect(viesAddressParts(address)).toEqual({ street, postalCode, city });
  });
});
