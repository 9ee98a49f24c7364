import { describe, expect, it } from "vitest";
import { visibleEntries } from "./components/CommandPalette";
import { companyFormError, previewNumber } from "./components/onboarding/rules";
import { initials, isItemActive, NAV_SECTIONS, notificationIcon, notificationTarget, platformKeys } from "./lib/nav";
import { ROUTES, validateInvoicesSearch, validateReportsSearch } from "./routes";

describe("route table", () => {
  it("has 50 distinct paths, 31 of them loaded lazily under distinct names", () => {
    const paths = ROUTES.map((r) => r.path);
    expect(paths).toHaveLength(50);
    expect(new Set(paths).size).toBe(50);
    const lazy = ROUTES.filter((r) => r.lazy).map((r) => r.lazy);
    expect(lazy).toHaveLength(31);
    expect(new Set(lazy).size).toBe(31);
  });

  it("every sidebar item leads to a route", () => {
    const paths = new Set(ROUTES.map((r) => r.path));
    const items = NAV_SECTIONS.flatMap((s) => s.items);
    expect(items).toHaveLength(39);
    expect(NAV_SECTIONS.map((s) => s.items.length)).toEqual([7, 20, 8, 4]);
    for (const item of items) expect(paths.has(item.path), item.path).toBe(true);
  });
});

describe("search parameters", () => {
  it.each([
    [{ view: "storned" }, { view: "storned" }],
    [{ view: "STORNED" }, {}],
    [{ view: "other", page: 2 }, {}],
    [{}, {}],
  ])("invoices %j → %j", (search, result) => {
    expect(validateInvoicesSearch(search)).toEqual(result);
  });

  it.each([
    [{ view: "D301" }, { view: "D301" }],
    [{ view: "d301" }, {}],
    [{ view: "sales-journal" }, { view: "sales-journal" }],
    [{ view: 5 }, {}],
    [{ view: "tva", extra: 1 }, { view: "tva" }],
  ])("reports %j → %j", (search, result) => {
    expect(validateReportsSearch(search)).toEqual(result);
  });
});

describe("sidebar rules", () => {
  const invoices = { path: "/invoices", prefix: true };
  const contacts = { path: "/contacts", prefix: false };
  it.each([
    [invoices, "/invoices/new", true],
    [invoices, "/invoices", true],
    [invoices, "/invoicesx", false],
    [contacts, "/contacts", true],
    [contacts, "/contacts/1", false],
  ])("%j active on %s: %s", (item, path, active) => {
    expect(isItemActive(item, path)).toBe(active);
  });

  it.each([
    ["Alfa Beta SRL", 2, "AB"],
    ["Ștefan & Fiii", 2, "ȘF"],
    ["& Co", 2, "C"],
    ["ștefan Ion", 2, "TI"],
    ["...", 2, "AC"],
    [null, 2, "AC"],
    ["Tavorin Demo", 1, "T"],
  ])("initials(%j, %i) = %s", (name, count, text) => {
    expect(initials(name, count)).toBe(text);
  });

  it.each([
    ["spv_sync_stale", "clock"],
    ["invoice_rejected", "shield"],
    ["submit_failed_validation", "shield"],
    ["recipisa", "check"],
    ["sync_done", "sync"],
    ["received_invoice", "send"],
    ["general", "mail"],
  ])("notification %s shows %s", (type, icon) => {
    expect(notificationIcon(type)).toBe(icon);
  });

  it.each([
    ['{"entityType":"invoice","entityId":"i1"}', { to: "/invoices/$id", params: { id: "i1" } }],
    ['{"entityType":"received","entityId":"r1"}', { to: "/received/$id", params: { id: "r1" } }],
    ['{"entityType":"contact","entityId":"x"}', { to: "/notifications" }],
    ["spv_msg_12345", { to: "/received" }],
    [null, { to: "/notifications" }],
  ])("notification data %j leads to %j", (data, target) => {
    expect(notificationTarget(data)).toEqual(target);
  });
});

describe("palette and shortcut texts", () => {
  const entries = [
    { label: "Factură nouă", section: "Acțiuni" },
    { label: "Factură FAC-0001", section: "Recente" },
    { label: "Facturi emise", section: "Navigare" },
    { label: "Rapoarte", section: "Navigare" },
  ];
  it("matches label or section, with the text as typed", () => {
    expect(visibleEntries(entries, "fact").map((e) => e.label)).toEqual(["Factură nouă", "Factură FAC-0001", "Facturi emise"]);
    expect(visibleEntries(entries, "navig")).toHaveLength(2);
    expect(visibleEntries(entries, "  ")).toHaveLength(4);
    expect(visibleEntries(entries, " nouă")).toHaveLength(1);
    expect(visibleEntries(entries, "nouă ")).toHaveLength(0);
  });

  it("rewrites keys for macOS only", () => {
    expect(platformKeys("Ctrl+Shift+N", true)).toBe("⌘⇧N");
    expect(platformKeys("Ctrl+Alt+C", true)).toBe("⌘⌥C");
    expect(platformKeys("Ctrl+/", true)).toBe("⌘/");
    expect(platformKeys("Ctrl+K", false)).toBe("Ctrl+K");
  });
});

describe("onboarding rules", () => {
  const empty = { cui: "", legalName: "", city: "", county: "", address: "" };
  it.each([
    [{ ...empty }, "onboarding.errors.cuiRequired"],
    [{ ...empty, cui: "RO1" }, "onboarding.errors.nameRequired"],
    [{ ...empty, cui: "RO1", legalName: "X" }, "onboarding.errors.cityRequired"],
    [{ ...empty, cui: "RO1", legalName: "X", city: "Cluj" }, "onboarding.errors.countyRequired"],
    [{ ...empty, cui: "RO1", legalName: "X", city: "Cluj", county: "CJ" }, "onboarding.errors.addressRequired"],
    [{ cui: "RO1", legalName: "X", city: "Cluj", county: "CJ", address: "Str. 1" }, null],
    [{ ...empty, cui: "  ", legalName: "X" }, "onboarding.errors.cuiRequired"],
  ])("%j → %s", (form, error) => {
    expect(companyFormError(form)).toBe(error);
  });

  it("previews the invoice number", () => {
    expect(previewNumber("", "", false, 2026)).toBe("FAC-0001");
    expect(previewNumber(" abc ", "0001", true, 2026)).toBe("ABC-2026-0001");
  });
});
