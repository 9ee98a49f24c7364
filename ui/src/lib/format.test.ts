import { describe, expect, it, test } from "vitest";
import i18n from "../i18n";
import { datePlaceholder, formatDate, formatDateDots, formatDateLong, formatDateTime, formatMoney, formatNumber, formatPrice, formatQuantity, monthInSentence, monthNamesRo, parseAmount, parseDate, percentText, shortId, signedMoney } from "./format";

describe("amounts", () => {
  it.each([
    ["1234567.891", "1.234.567,89"],
    [null, "0,00"],
    [undefined, "0,00"],
    ["abc", "0,00"],
    ["-15.5", "-15,50"],
    [0.005, "0,01"],
    [1234.5, "1.234,50"],
    ["12.30 RON", "12,30"],
  ])("formatMoney(%j) = %s", (value, text) => {
    expect(formatMoney(value)).toBe(text);
  });

  it("parseAmount reads backend decimals and numbers; anything else is 0", () => {
    expect(parseAmount("100.00")).toBe(100);
    expect(parseAmount(7)).toBe(7);
    expect(parseAmount(null)).toBe(0);
    expect(parseAmount("x12")).toBe(0);
  });

  it.each([
    ["1250.5", "+1.250,50"],
    ["-3.2", "-3,20"],
    ["0", "0,00"],
    ["0.001", "0,00"],
    [null, "0,00"],
    [12, "+12,00"],
  ])("signedMoney(%j) = %s", (value, text) => {
    expect(signedMoney(value)).toBe(text);
  });

  it("formatNumber writes the given count of decimals", () => {
    expect(formatNumber(1234.5678, 3)).toBe("1.234,568");
    expect(formatNumber(2, 0)).toBe("2");
  });
});

describe("dates", () => {
  it.each([
    ["2026-03-05T10:20:00", "05.03.2026"],
    ["2026-03-05", "05.03.2026"],
    ["05.03.2026", ""],
    ["", ""],
    [null, ""],
  ])("formatDateDots(%j) = %j", (value, text) => {
    expect(formatDateDots(value)).toBe(text);
  });

  // One form for every screen: the day as written, in the interface language's form.
  it.each([
    ["2026-12-15", "ro", "15.12.2026"],
    ["2026-12-15", "en", "15/12/2026"],
    ["2026-03-05T23:59:59Z", "ro", "05.03.2026"],
    [new Date(2026, 2, 5, 23, 30), "ro", "05.03.2026"],
    [new Date(2026, 2, 5, 12).getTime() / 1000, "en", "05/03/2026"],
    [0, "ro", ""],
    ["2026-13-01", "ro", ""],
    ["15.12.2026", "ro", ""],
    [undefined, "en", ""],
  ])("formatDate(%j, %s) = %j", (value, language, text) => {
    expect(formatDate(value, language)).toBe(text);
  });

  it("formatDateTime adds the local time to a moment, not to a day text; the placeholders follow the language", () => {
    expect(formatDateTime(new Date(2026, 2, 5, 14, 7).getTime() / 1000, "ro")).toBe("05.03.2026, 14:07");
    expect(formatDateTime(new Date(2026, 2, 5, 9, 5), "en")).toBe("05/03/2026, 09:05");
    expect(formatDateTime("2026-03-05", "ro")).toBe("05.03.2026");
    expect([datePlaceholder("ro"), datePlaceholder("en")]).toEqual(["zz.ll.aaaa", "dd/mm/yyyy"]);
  });

  it("the translations tell the formatter the language", async () => {
    await i18n.changeLanguage("en");
    expect(formatDate("2026-12-15")).toBe("15/12/2026");
    await i18n.changeLanguage("ro");
    expect(formatDate("2026-12-15")).toBe("15.12.2026");
  });

  it("parseDate keeps a day as that local day, whatever the time zone", () => {
    const day = parseDate("2026-03-05");
    expect([day.getFullYear(), day.getMonth(), day.getDate(), day.getHours()]).toEqual([2026, 2, 5, 0]);
    const same = new Date(2020, 0, 1);
    expect(parseDate(same)).toBe(same);
  });

  it("formatDateLong writes the month's name, the time only when asked", () => {
    expect(formatDateLong("2026-03-05")).toBe("5 martie 2026");
    expect(formatDateLong("2026-03-05T10:20:00", true)).toMatch(/^5 martie 2026.*10:20$/);
    expect(monthNamesRo[11]).toBe("Decembrie");
  });

  it("a month inside a sentence is written in small letters in Romanian, with its capital in English", () => {
    expect(monthInSentence("Decembrie", "ro")).toBe("decembrie");
    expect(monthInSentence("December", "en")).toBe("December");
  });
});

describe("translations", () => {
  it("chooses Romanian plural categories one, few and other", () => {
    const t = i18n.getFixedT("ro");
    expect(t("shell.notify.spvNew", { count: 1 })).toBe("1 mesaj SPV nou descărcat");
    expect(t("shell.notify.spvNew", { count: 5 })).toBe("5 mesaje SPV noi descărcate");
    expect(t("shell.notify.spvNew", { count: 20 })).toBe("20 de mesaje SPV noi descărcate");
  });

  it("chooses English one and other", () => {
    const t = i18n.getFixedT("en");
    expect(t("shell.notify.spvNew", { count: 1 })).toBe("1 new SPV message downloaded");
    expect(t("shell.notify.spvNew", { count: 5 })).toBe("5 new SPV messages downloaded");
  });

  it("falls back to Romanian, then to the key itself", () => {
    const en = i18n.getFixedT("en");
    i18n.addResource("ro", "translation", "settings.only.ro", "Doar în română");
    expect(en("settings.only.ro")).toBe("Doar în română");
    expect(en("nowhere.at.all")).toBe("nowhere.at.all");
  });

  it("every key of one language exists in the other", () => {
    const keys = (tree: unknown, prefix = ""): string[] =>
      Object.entries(tree as Record<string, unknown>).flatMap(([k, v]) =>
        typeof v === "object" && v !== null ? keys(v, `${prefix}${k}.`) : [`${prefix}${k}`],
      );
    const strip = (list: string[]) => new Set(list.map((k) => k.replace(/_(one|few|other)$/, "")));
    const ro = strip(keys(i18n.getResourceBundle("ro", "translation")).filter((k) => k !== "settings.only.ro"));
    const en = strip(keys(i18n.getResourceBundle("en", "translation")));
    expect([...ro].filter((k) => !en.has(k))).toEqual([]);
    expect([...en].filter((k) => !ro.has(k))).toEqual([]);
  });
});

describe("percent", () => {
  it.each([
    ["21.00", "21"],
    ["21", "21"],
    [19, "19"],
    ["5.50", "5,5"],
    ["0.00", "0"],
    ["007", "7"],
    ["abc", "abc"],
    [null, ""],
  ])("%s → %s", (rate, shown) => {
    expect(percentText(rate)).toBe(shown);
  });
});

describe("short ids", () => {
  // Two ids made the same day share their first eight digits; the short form must tell them apart.
  it.each([
    ["019b2c4e-8f1a-7d23-9c4b-5e6f7a8b9c0d", false, "7a8b9c0d"],
    ["019b2c4e-8f1a-7d23-9c4b-5e6f11223344", true, "11223344"],
    ["019B2C4E-8F1A-7D23-9C4B-5E6FABCDEF12", false, "abcdef12"],
    ["019b2c4e-8f1a-7d23-9c4b-5e6fabcdef12", true, "ABCDEF12"],
    ["ab-cd", false, "abcd"],
  ])("shortId(%s, %s) = %s", (id, upper, short) => {
    expect(shortId(id, upper)).toBe(short);
  });
});

describe("formatPrice", () => {
  test.each([
    ["0.125", "0,125"],
    ["0.125000", "0,125"],
    ["12.5", "12,50"],
    ["1234.5678", "1.234,5678"],
    ["0.1234567", "0,123457"],
    ["7", "7,00"],
    [3.5, "3,50"],
    [null, "0,00"],
  ])("%s is shown as %s", (value, shown) => {
    expect(formatPrice(value)).toBe(shown);
  });
});

describe("formatQuantity", () => {
  test.each([
    ["3.5", "3,5"],
    ["3.500000", "3,5"],
    ["1250", "1.250"],
    ["1234.56", "1.234,56"],
    ["0.125", "0,125"],
    ["2", "2"],
    [3.5, "3,5"],
    ["0.1234567", "0,123457"],
    ["n/a", "n/a"],
  ])("%s is shown as %s", (value, shown) => {
    expect(formatQuantity(value)).toBe(shown);
  });
});
