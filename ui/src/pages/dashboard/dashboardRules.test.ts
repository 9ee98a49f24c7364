import { describe, expect, test } from "vitest";
import { builtInEurRate, ceilingEurRate, ceilingRateDay } from "../../lib/eurRate";
import { formatWholeLei } from "../../lib/format";
import { LATER_COMMANDS, laterHint } from "../../lib/later";
import {
  activityIcon,
  ageShares,
  ageTotals,
  bani,
  baniText,
  barHeight,
  cashBars,
  cashTrend,
  chartScale,
  clientInitials,
  countingValue,
  due30,
  grossMargin,
  netMargin,
  overdue30,
  runway,
  statusChip,
  turnoverChange,
  vatPosition,
  wholeLei,
} from "./dashboardRules";
import { ceilingBanners } from "./ceilingBanners";
import { calendarGrid, monthRange, trendMonths } from "./dashboardPeriods";
import { figureState } from "./useDashboardData";

const ro = import.meta.glob<Record<string, unknown>>("../../locales/ro/dashboard.json", { eager: true, import: "default" });
const en = import.meta.glob<Record<string, unknown>>("../../locales/en/dashboard.json", { eager: true, import: "default" });
const tree = (glob: Record<string, Record<string, unknown>>) => Object.values(glob)[0];

/** The Romanian text of a dashboard key with its values filled in, as the page shows it. */
function text(key: string, values: Record<string, string | number> = {}): string {
  const node = key.split(".").reduce<unknown>((n, part) => (n as Record<string, unknown>)?.[part], tree(ro));
  if (typeof node !== "string") throw new Error(`no text ${key}`);
  return node.replace(/\{\{(\w+)\}\}/g, (_, name: string) => String(values[name]));
}

const lei = (v: bigint) => formatWholeLei(baniText(v));

describe("amounts are exact bani, shown as whole lei half away from zero", () => {
  test.each([
    ["1900.00", 190000n],
    ["0.1", 10n],
    ["-12.345", -1235n],
    ["abc", 0n],
    [undefined, 0n],
    [12.5, 1250n],
  ])("%s → %s bani", (value, expected) => {
    expect(bani(value)).toBe(expected);
  });

  test.each([
    [150n, 2n],
    [149n, 1n],
    [-150n, -2n],
    [-149n, -1n],
    [0n, 0n],
  ])("%s bani → %s lei", (value, expected) => {
    expect(wholeLei(value)).toBe(expected);
  });

  test("a sum of many tenths stays exact where a float sum would drift", () => {
    const sum = Array.from({ length: 10 }, () => bani("0.10")).reduce((a, b) => a + b, 0n);
    expect(sum).toBe(100n);
    expect(formatWholeLei(baniText(123456789n))).toBe("1.234.568");
    expect(formatWholeLei("2.50")).toBe("3");
    expect(formatWholeLei("-2.50")).toBe("-3");
  });
});

describe("the EUR rate of the micro ceiling", () => {
  test.each([
    [2026, 5.0985],
    [2025, 5],
    [2027, 5],
  ])("built in for %i: %f", (year, rate) => {
    expect(builtInEurRate(year)).toBe(rate);
  });

  test("the central bank's rate of 31 December of last year, else the built-in one", () => {
    expect(ceilingRateDay(2026)).toBe("2025-12-31");
    expect(ceilingEurRate(2026, 4.9741)).toBe(4.9741);
    expect(ceilingEurRate(2026, undefined)).toBe(5.0985);
    expect(ceilingEurRate(2026, 0)).toBe(5.0985);
    expect(ceilingEurRate(2025, "4.97")).toBe(5);
  });
});

describe("periods", () => {
  test("the calendar of January 2026 runs from Sunday 28.12.2025 to 07.02.2026", () => {
    const days = calendarGrid({ year: 2026, month: 1 });
    expect(days).toHaveLength(42);
    expect(days[0]).toBe("2025-12-28");
    expect(days[41]).toBe("2026-02-07");
    expect(days[4]).toBe("2026-01-01");
  });

  test("a month starting on a Sunday starts the grid on its 1st", () => {
    expect(calendarGrid({ year: 2026, month: 2 })[0]).toBe("2026-02-01");
  });

  test("the six trend months end with today's month, across a year's end", () => {
    expect(trendMonths("2026-03-15").map((m) => `${m.year}-${m.month}`)).toEqual(["2025-10", "2025-11", "2025-12", "2026-1", "2026-2", "2026-3"]);
    expect(monthRange({ year: 2024, month: 2 })).toEqual({ first: "2024-02-01", last: "2024-02-29" });
  });
});

describe("cash", () => {
  test("cash 10,000 with an average expense of 4,000 lasts 2,5 months, written with the Romanian comma", () => {
    const months = runway(bani("10000.00"), Array(6).fill(bani("4000.00")));
    expect(months).toBe("2,5");
    expect(text("kpi.cashRunway", { months: months! })).toBe("Autonomie ~2,5 luni (față de ch. medii)");
  });

  test.each([
    ["unknown cash", null, [bani("100")], null],
    ["no expenses", bani("100"), [0n, 0n], null],
    ["no trend", bani("100"), [], null],
    ["negative cash is no runway below 0", bani("-500"), [bani("100")], "0,0"],
    ["uneven months average over all six", bani("3000"), [bani("600"), 0n, 0n, 0n, 0n, 0n], "30,0"],
  ])("%s", (_, cash, expenses, expected) => {
    expect(runway(cash as bigint | null, expenses as bigint[])).toBe(expected);
  });

  test("a failed trend month counts as 0 and the bars follow the largest absolute month", () => {
    const trend = cashTrend([{ cashBank: "100.00" }, undefined, { cashBank: "-50.00" }]);
    expect(trend).toEqual([10000n, 0n, -5000n]);
    expect(cashBars(trend)).toEqual([
      { height: 24, negative: false },
      { height: 2, negative: false },
      { height: 12, negative: true },
    ]);
  });
});

describe("ages", () => {
  test("receivables 31-60 days 25 → the overdue line", () => {
    const t = ageTotals({ totals: { current: "0", d130: "0", d3160: "25.00", d6190: "0", over90: "0", totalOutstanding: "25.00" } });
    expect(text("kpi.arOverdue", { amount: lei(overdue30(t)) })).toBe("Restant >30 zile: 25 RON");
  });

  test("payables current 100 and 1-30 days 50 → due within 30 days 150", () => {
    const t = ageTotals({ totals: { current: "100.00", d130: "50.00", totalOutstanding: "150.00" } });
    expect(text("kpi.apDue30", { amount: lei(due30(t)) })).toBe("Scadent ≤30 zile: 150 RON");
  });

  test("the bar shows each non-zero part's share; nothing to show, no bar", () => {
    const t = ageTotals({ totals: { current: "100", d130: "0", d3160: "50", d6190: "0", over90: "50" } });
    expect(ageShares(t).map((s) => [s.part, s.pct])).toEqual([
      ["current", 50],
      ["d3160", 25],
      ["over90", 25],
    ]);
    expect(ageShares(ageTotals(undefined))).toEqual([]);
  });
});

describe("VAT, result and turnover", () => {
  test("collected 1,900 and deductible 1,200 → 700 payable", () => {
    const v = vatPosition([
      { accountCode: "4427", periodDebit: "100.00", periodCredit: "2000.00" },
      { accountCode: "4426", periodDebit: "1300.00", periodCredit: "100.00" },
      { accountCode: "44271", periodDebit: "0", periodCredit: "999.00" },
    ]);
    expect([v.collected, v.deductible, v.balance, v.kind]).toEqual([190000n, 120000n, 70000n, "payable"]);
    expect(lei(v.balance)).toBe("700");
    expect(text("kpi.tvaDePlata")).toBe("TVA de plată");
    expect(text("kpi.tvaDetail", { col: lei(v.collected), ded: lei(v.deductible) })).toBe("Colectată 1.900 · Deductibilă 1.200 RON");
  });

  test("recoverable and zero", () => {
    expect(vatPosition([{ accountCode: "4426", periodDebit: "10.00", periodCredit: "0" }]).kind).toBe("recoverable");
    expect(vatPosition([]).kind).toBe("zero");
  });

  test.each([
    ["250", "1000", 25],
    ["-250", "1000", -25],
    ["100", "0", null],
  ])("net margin of %s on %s is %s", (net, revenue, expected) => {
    expect(netMargin(net, revenue)).toBe(expected);
  });

  test("gross margin, 0 without revenue", () => {
    expect(grossMargin("1000", "667")).toBe(33);
    expect(grossMargin("0", "50")).toBe(0);
  });

  test("previous turnover 0 and this 1,000 → no comparison", () => {
    expect(turnoverChange("1000", "0")).toBeNull();
    expect(turnoverChange("1000", undefined)).toBeNull();
    expect(text("kpi.caNoComparison")).toBe("Fără perioadă anterioară");
    expect(turnoverChange("1500", "1000")).toBe(50);
    expect(turnoverChange("500", "1000")).toBe(-50);
  });
});

describe("chart, table and activity", () => {
  test("bars are max(4, round(v ÷ scale × 170)), the scale at least 1 leu", () => {
    const scale = chartScale([bani("1000"), bani("500"), 0n]);
    expect(scale).toBe(100000n);
    expect(barHeight(bani("1000"), scale)).toBe(170);
    expect(barHeight(bani("500"), scale)).toBe(85);
    expect(barHeight(bani("1"), scale)).toBe(4);
    expect(chartScale([0n, 0n])).toBe(100n);
    expect(barHeight(0n, chartScale([0n]))).toBe(4);
  });

  test.each([
    ["Ștefan Țesătorie SRL", "ȘȚ"],
    ["Alfa", "AL"],
    ["", "—"],
    [null, "—"],
  ])("initials of %s: %s", (name, expected) => {
    expect(clientInitials(name)).toBe(expected);
  });

  test.each([
    ["DRAFT", "sent", "docText", "Ciornă"],
    ["QUEUED", "wait", "clock", "În coadă"],
    ["SUBMITTED", "wait", "send", "Trimisă"],
    ["VALIDATED", "paid", "check", "Validată"],
    ["REJECTED", "late", "xMark", "Respinsă"],
    ["STORNED", "sent", "undo", "Stornată"],
    ["SOMETHING_ELSE", "sent", "docText", "Ciornă"],
  ])("status %s → %s chip", (status, kind, icon, label) => {
    const chip = statusChip(status);
    expect([chip.kind, chip.icon, text(chip.key.replace(/^dashboard\./, ""))]).toEqual([kind, icon, label]);
  });

  test.each([
    ["INVOICE_REJECTED", "xMark"],
    ["invoice_validated", "send"],
    ["SPV_SYNC", "sync"],
    ["RECEIVED_INVOICE", "docText"],
    ["SPV_MESSAGE", "mail"],
    ["", "mail"],
  ])("activity %s → %s", (type, icon) => {
    expect(activityIcon(type)).toBe(icon);
  });

  test("the count eases out from 0 to the value in 500 ms", () => {
    expect(countingValue(1000, 0)).toBe(0);
    expect(countingValue(1000, 250)).toBe(875);
    expect(countingValue(1000, 500)).toBe(1000);
    expect(countingValue(1000, 900)).toBe(1000);
  });
});

describe("ceiling banners", () => {
  const tax = { level: "ok", pct: 10, ytdTurnoverRon: "50000.00", cashVatLevel: "na", cashVatPlafonRon: "5000000.00", eurRate: 5.0985 };
  const ids = (answers: Parameters<typeof ceilingBanners>[0]) => ceilingBanners(answers).map((b) => `${b.id}:${b.variant}`);

  test.each([
    ["nothing near a ceiling", { tax }, []],
    ["micro approaching", { tax: { ...tax, level: "approaching" } }, ["micro:warning"]],
    ["micro exceeded", { tax: { ...tax, level: "exceeded" } }, ["micro:error"]],
    ["a VAT payer has no exemption ceiling", { vat: { applicable: false, level: "exceeded" } }, []],
    ["the exemption ceiling of a non-payer", { vat: { applicable: true, level: "approaching", pct: 81 } }, ["vat-exempt:warning"]],
    ["cash VAT exceeded", { tax: { ...tax, cashVatLevel: "exceeded" } }, ["cash-vat:error"]],
    ["dispatches approaching, arrivals ok: one banner", { intrastat: { dispatches: { level: "approaching" }, arrivals: { level: "ok" } } }, ["intrastat-dispatches:warning"]],
    [
      "every one at once, in order",
      { tax: { ...tax, level: "exceeded", cashVatLevel: "approaching" }, vat: { applicable: true, level: "exceeded" }, intrastat: { dispatches: { level: "exceeded" }, arrivals: { level: "approaching" } } },
      ["micro:error", "vat-exempt:error", "cash-vat:warning", "intrastat-dispatches:error", "intrastat-arrivals:warning"],
    ],
  ])("%s", (_, answers, expected) => {
    expect(ids({ year: 2026, ...answers })).toEqual(expected);
  });

  test("the micro banner's texts: turnover in whole lei, the share and the rate used", () => {
    const [micro] = ceilingBanners({ year: 2026, tax: { ...tax, level: "approaching", pct: 88, ytdTurnoverRon: "450000.40" } });
    const shown = `${text(micro.title.key.replace(/^dashboard\./, ""))} — ${text(micro.prefix.key.replace(/^dashboard\./, ""), micro.prefix.values)} ${formatWholeLei(micro.amount)} ${text(micro.body.key.replace(/^dashboard\./, ""), micro.body.values)}`;
    expect(shown).toBe("Vă apropiați de plafonul de microîntreprindere — Cifra de afaceri 2026: 450.000 lei (88% din plafonul ≈ 100.000 EUR la cursul 5,0985).");
  });

  test("Intrastat names its flow and threshold", () => {
    const [b] = ceilingBanners({ year: 2026, intrastat: { thresholdRon: "1000000", dispatches: { level: "exceeded", pct: 120.25, ytdRon: "1202500.00" } } });
    expect(b.title.values).toEqual({ label: "dashboard.banners.intrastatDispatches" });
    expect(text(b.body.key.replace(/^dashboard\./, ""), b.body.values)).toBe("lei (120,3% din 1.000.000 lei).");
  });
});

describe("figures of later parts", () => {
  test("aging and Intrastat are registered and keep their hints for a build without them", () => {
    expect(LATER_COMMANDS.aging_report).toBe(true);
    expect(LATER_COMMANDS.intrastat_status).toBe(true);
    expect(text(laterHint("aging_report").replace(/^dashboard\./, ""))).toMatch(/versiune viitoare\.$/);
    expect(text(laterHint("intrastat_status").replace(/^dashboard\./, ""))).toMatch(/versiune viitoare\.$/);
  });

  test("a card shows the hint until its command is registered, then loads and fills in", () => {
    const pending = { isPending: true, isError: false, data: undefined };
    const done = { isPending: false, isError: false, data: { totals: {} } };
    const failed = { isPending: false, isError: true, data: undefined };
    expect(figureState("aging_report", done, () => false)).toBe("later");
    const standIn = (c: string) => c === "aging_report";
    expect(figureState("aging_report", pending, standIn)).toBe("loading");
    expect(figureState("aging_report", done, standIn)).toBe("ready");
    expect(figureState("aging_report", failed, standIn)).toBe("failed");
    expect(figureState(null, done)).toBe("ready");
  });
});

test("every Romanian text of the page has its English one", () => {
  const keys = (node: unknown, prefix = ""): string[] =>
    node !== null && typeof node === "object"
      ? Object.entries(node as Record<string, unknown>).flatMap(([k, v]) => keys(v, `${prefix}${k}.`))
      : [prefix.slice(0, -1)];
  expect(keys(tree(en)).sort()).toEqual(keys(tree(ro)).sort());
});
