// The overview's ceiling banners (micro-enterprise, VAT exemption, cash VAT, Intrastat) from
// the ceiling checks' answers, in their order, with the figures they show.

import { formatNumber, formatWholeLei } from "../../lib/format";

type Level = string | undefined;
type Text = { key: string; values?: Record<string, string | number> };
/** One ceiling banner: its variant, title, the text before the bold amount, the amount and the rest. */
export type CeilingBanner = { id: string; variant: "error" | "warning"; title: Text; prefix: Text; amount: unknown; body: Text };

export type CeilingAnswers = {
  year: number;
  tax?: { level?: Level; pct?: unknown; ytdTurnoverRon?: unknown; cashVatLevel?: Level; cashVatPlafonRon?: unknown; eurRate: number };
  vat?: { applicable?: boolean; level?: Level; pct?: unknown; ytdTurnoverRon?: unknown; plafonRon?: unknown };
  intrastat?: { thresholdRon?: unknown; dispatches?: { level?: Level; pct?: unknown; ytdRon?: unknown }; arrivals?: { level?: Level; pct?: unknown; ytdRon?: unknown } };
};

function variantOf(level: Level): "error" | "warning" | null {
  return level === "exceeded" ? "error" : level === "approaching" ? "warning" : null;
}

/** A percentage as the answers give it, with at most one decimal, Romanian style. */
export function pctText(value: unknown): string {
  const n = typeof value === "number" ? value : Number.parseFloat(String(value ?? "0"));
  if (!Number.isFinite(n)) return "0";
  return formatNumber(Math.round(n * 10) / 10, Number.isInteger(Math.round(n * 10) / 10) ? 0 : 1);
}

/** A rate with its own decimals (at most four), Romanian style (5,0985). */
export function rateText(rate: number): string {
  return formatNumber(rate, Math.min(4, (String(rate).split(".")[1] ?? "").length));
}

/** The ceiling banners in their order: micro, VAT exemption, cash VAT, Intrastat dispatches then arrivals. */
export function ceilingBanners({ year, tax, vat, intrastat }: CeilingAnswers): CeilingBanner[] {
  const out: CeilingBanner[] = [];
  const turnover = { key: "dashboard.banners.turnoverPrefix", values: { year } };
  const micro = variantOf(tax?.level);
  if (tax && micro)
    out.push({
      id: "micro",
      variant: micro,
      title: { key: micro === "error" ? "dashboard.banners.microExceeded" : "dashboard.banners.microApproaching" },
      prefix: turnover,
      amount: tax.ytdTurnoverRon,
      body: { key: "dashboard.banners.microBody", values: { pct: pctText(tax.pct), rate: rateText(tax.eurRate) } },
    });
  const exempt = vat?.applicable ? variantOf(vat.level) : null;
  if (vat && exempt)
    out.push({
      id: "vat-exempt",
      variant: exempt,
      title: { key: exempt === "error" ? "dashboard.banners.vatExemptExceeded" : "dashboard.banners.vatExemptApproaching" },
      prefix: turnover,
      amount: vat.ytdTurnoverRon,
      body: { key: "dashboard.banners.vatExemptBody", values: { pct: pctText(vat.pct), plafon: formatWholeLei(vat.plafonRon) } },
    });
  const cash = variantOf(tax?.cashVatLevel);
  if (tax && cash)
    out.push({
      id: "cash-vat",
      variant: cash,
      title: { key: cash === "error" ? "dashboard.banners.cashVatExceeded" : "dashboard.banners.cashVatApproaching" },
      prefix: turnover,
      amount: tax.ytdTurnoverRon,
      body: { key: "dashboard.banners.cashVatBody", values: { plafon: formatWholeLei(tax.cashVatPlafonRon) } },
    });
  for (const [flow, label] of [
    ["dispatches", "dashboard.banners.intrastatDispatches"],
    ["arrivals", "dashboard.banners.intrastatArrivals"],
  ] as const) {
    const f = intrastat?.[flow];
    const variant = variantOf(f?.level);
    if (!f || !variant) continue;
    out.push({
      id: `intrastat-${flow}`,
      variant,
      title: { key: variant === "error" ? "dashboard.banners.intrastatExceeded" : "dashboard.banners.intrastatApproaching", values: { label } },
      prefix: { key: "dashboard.banners.intrastatValuePrefix", values: { label, year } },
      amount: f.ytdRon,
      body: { key: "dashboard.banners.intrastatBody", values: { pct: pctText(f.pct), threshold: formatWholeLei(intrastat?.thresholdRon) } },
    });
  }
  return out;
}
