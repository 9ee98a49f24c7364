// The ceiling cards of a company: VAT registration and micro-enterprise thresholds.

import { romaniaDay } from "../../lib/format";
import { type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { useCeilingEurRate, useTaxRegimeStatus, useVatRegistrationStatus } from "../../lib/queries/companies";
import { available } from "./available";
import { Pill, type Tone } from "../../components/DirectoryParts";
import { cashVatCard, formatLei, formatPct, formatRate, microCard, toNumber, vatCard, type CardLevel, type CeilingCard } from "./ceilingRules";
import type { Company } from "../../lib/api/types";

export const LEVEL_TONE: Record<CardLevel, Tone> = { ok: "ok", approaching: "warn", exceeded: "danger", na: "neutral", unknown: "neutral" };
export const LEVEL_ICON: Record<CardLevel, string> = { ok: "checkC", approaching: "triangle", exceeded: "triangle", na: "dot", unknown: "dot" };
export const BAR: Record<CardLevel, string | null> = { ok: "var(--vr-success)", approaching: "var(--vr-warning)", exceeded: "var(--vr-error)", na: null, unknown: null };

export function CeilingMonitor({ company }: { company: Company }) {
  const { t } = useTranslation();
  const year = romaniaDay().year;
  // The central bank's rate of 31 December of the previous year; when it cannot be had, the
  // rate of the program's fiscal table; when neither, the micro card says why it has no figure.
  const rate = useCeilingEurRate(year, {
    bnrFeed: available("fetch_bnr_rate"),
    // Quietly: a closed feed is expected offline. The fiscal table's refusal is Romanian
    // text of the program's own; anything else is the feed's failure.
    describe: (error) => {
      const { kind, message } = (error ?? {}) as { kind?: unknown; message?: unknown };
      return kind === "Validation" && typeof message === "string" ? message.replace(/^Date invalide: /, "") : t("companies.plafon.micro.bnrFailed");
    },
  });
  const usedRate = rate.data?.rate ?? null;
  const rateMissing =
    rate.data && rate.data.rate === null ? t("companies.plafon.micro.rateMissing", { year: year - 1, reasons: rate.data.reasons.join(" ") }) : undefined;
  // Without a rate the status is still asked for the turnover and the cash-VAT ceiling; its
  // micro figures, worked out at no rate, are not shown.
  const tax = useTaxRegimeStatus(company.id, year, usedRate ?? 0, { enabled: rate.data !== undefined });
  const vat = useVatRegistrationStatus(company.id, year);
  const taxReply = tax.data;
  const vatReply = vat.data;
  const micro = microCard(taxReply, rateMissing);
  const microLevel = micro.level;

  return (
    <section data-testid="ceiling-monitor" className="gap-3 flex flex-col">
      <h3 className="m-0 text-[14px] font-semibold">
        {t("companies.plafon.heading")} — {company.legalName}{" "}
        {taxReply && (
          <span className="dim font-normal">
            {t("companies.plafon.ytdRevenue", { year, amount: formatLei(taxReply.ytdTurnoverRon) })}
          </span>
        )}
      </h3>
      <div className="gap-4 grid grid-cols-[repeat(auto-fit,minmax(280px,1fr))]">
        <CeilingCardView
          title={t("companies.plafon.micro.title")}
          sub={
            <>
              {t("companies.plafon.micro.ps", { year: year - 1, rate: usedRate === null ? "—" : formatRate(usedRate) })}{" "}
              <b>{taxReply && usedRate !== null ? `${formatLei(taxReply.ceilingRon)} lei` : "—"}</b>
            </>
          }
          card={micro}
          testId="card-micro"
        />
        <CeilingCardView
          title={t("companies.plafon.vat.title")}
          sub={
            <>
              {t("companies.plafon.vat.psPrefix")} <b>{`${formatLei(vatReply?.plafonRon ?? 395000)} lei`}</b> {t("companies.plafon.vat.psSuffix")}
            </>
          }
          card={vatCard(vatReply)}
          testId="card-vat"
        />
        <CeilingCardView
          title={t("companies.plafon.cash.title")}
          sub={
            <>
              {t("companies.plafon.cash.psPrefix")} <b>{`${taxReply ? formatLei(taxReply.cashVatPlafonRon) : "5.000.000"} lei`}</b>{" "}
              {t("companies.plafon.cash.psSuffix")}
            </>
          }
          card={cashVatCard(taxReply)}
          testId="card-cash"
        />
      </div>
      {(microLevel === "approaching" || microLevel === "exceeded") && taxReply && (
        <div role="alert" className={`banner ${microLevel === "exceeded" ? "danger" : "warn"}`} data-testid="micro-banner">
          <Icon name="triangle" />
          <span className="banner-body">
            <b>
              {t(microLevel === "exceeded" ? "companies.plafon.banner.exceeded" : "companies.plafon.banner.approaching", {
                pct: formatPct(toNumber(taxReply.pct)),
              })}
            </b>{" "}
            {t("companies.plafon.banner.body1", { amount: formatLei(taxReply.ceilingRon) })} <b>{t("companies.plafon.banner.bodyBold")}</b>{" "}
            {t("companies.plafon.banner.body2")}
          </span>
        </div>
      )}
    </section>
  );
}

export function CeilingCardView({ title, sub, card, testId }: { title: string; sub: ReactNode; card: CeilingCard; testId: string }) {
  const { t } = useTranslation();
  const width = card.pct === null ? 0 : Math.min(100, Math.max(0, card.pct));
  const bar = BAR[card.level];
  return (
    <div className="card p-4 gap-2 flex flex-col" data-testid={testId}>
      <div className="gap-2 flex items-start">
        <div className="flex-1 min-w-0">
          <div className="font-semibold text-[13.5px]">{title}</div>
          <div className="dim mt-0.5 text-[11.5px]">
            {sub}
          </div>
        </div>
        <Pill tone={LEVEL_TONE[card.level]} icon={LEVEL_ICON[card.level]} testId="level-chip">
          {t(`companies.plafon.level.${card.level}`)}
        </Pill>
      </div>
      <div className="gap-1.5 flex items-baseline">
        <span className="mono text-[20px] font-[650]">
          {card.value ?? "—"}
        </span>
        <span className="dim text-[12px]">
          {t("companies.plafon.of", { amount: card.ceiling })}
        </span>
      </div>
      <div className="overflow-hidden h-[6px] rounded-[3px] bg-(--fill)">
        {bar && <div className="h-full rounded-[3px]" style={{ width: `${width}%`, background: bar }} />}
      </div>
      <div className="gap-2 flex text-[11.5px] text-(--text-dim)">
        <span className="mono">{card.pct === null ? "—" : `${formatPct(card.pct)}%`}</span>
        <span className="flex-1 text-right">{"key" in card.note ? t(card.note.key) : card.note.text}</span>
      </div>
    </div>
  );
}
