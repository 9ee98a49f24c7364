// The ceiling cards of a company: VAT registration and micro-enterprise thresholds.

import { useQuery } from "@tanstack/react-query";
import { type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { api } from "../../lib/api";
import { queryKeys } from "../../lib/queryKeys";
import { available } from "./available";
import { Pill, type Tone } from "./bits";
import { builtInEurRate, cashVatCard, formatLei, formatPct, formatRate, microCard, toNumber, vatCard, type CeilingCard, type Level } from "./companyRules";
import type { Company } from "../../lib/api/types";
import { FIVE_MINUTES } from "./ceilingTimes";

export const LEVEL_TONE: Record<Level, Tone> = { ok: "ok", approaching: "warn", exceeded: "danger", na: "neutral" };
export const LEVEL_ICON: Record<Level, string> = { ok: "checkC", approaching: "triangle", exceeded: "triangle", na: "dot" };
export const BAR: Record<Level, string | null> = { ok: "var(--vr-success)", approaching: "var(--vr-warning)", exceeded: "var(--vr-error)", na: null };

export function CeilingMonitor({ company }: { company: Company }) {
  const { t } = useTranslation();
  const year = new Date().getFullYear();
  const builtIn = builtInEurRate(year);
  // The central bank's rate of 31 December of the previous year, while that command exists;
  // every failure keeps the built-in rate.
  const rate = useQuery({
    queryKey: ["bnrRate", "EUR", `${year - 1}-12-31`],
    queryFn: async () => {
      try {
        const value = await api.bnr.fetchRate("EUR", `${year - 1}-12-31`);
        return typeof value === "number" && Number.isFinite(value) && value > 0 ? value : builtIn;
      } catch {
        return builtIn;
      }
    },
    enabled: available("fetch_bnr_rate"),
    staleTime: FIVE_MINUTES,
    retry: false,
  });
  const eurRon = available("fetch_bnr_rate") ? rate.data : builtIn;
  const tax = useQuery({
    queryKey: [...queryKeys.companies.taxRegimeStatus(company.id, year), eurRon],
    queryFn: () => api.companies.taxRegimeStatus(company.id, year, eurRon!),
    enabled: eurRon !== undefined,
    staleTime: FIVE_MINUTES,
    retry: false,
  });
  const vat = useQuery({
    queryKey: queryKeys.companies.vatRegistrationStatus(company.id, year),
    queryFn: () => api.companies.vatRegistrationStatus(company.id, year),
    staleTime: FIVE_MINUTES,
    retry: false,
  });
  const taxReply = tax.data;
  const vatReply = vat.data;
  const usedRate = eurRon ?? builtIn;
  const micro = microCard(taxReply);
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
              {t("companies.plafon.micro.ps", { year: year - 1, rate: formatRate(usedRate) })}{" "}
              <b>{taxReply ? `${formatLei(taxReply.ceilingRon)} lei` : "—"}</b>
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
        <span className="mono">{card.pct === null ? "n/a" : `${formatPct(card.pct)}%`}</span>
        <span className="flex-1 text-right">{"key" in card.note ? t(card.note.key) : card.note.text}</span>
      </div>
    </div>
  );
}
