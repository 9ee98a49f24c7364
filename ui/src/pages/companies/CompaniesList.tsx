// The companies list (/companies): search, SPV tabs, the active company, deletion, and the
// ceiling monitoring of the active company.

import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useNavigate } from "@tanstack/react-router";
import { useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { IconButton, RefreshButton, Toolbar } from "../../components/ListParts";
import { api } from "../../lib/api";
import { notify } from "../../lib/invoke";
import { useFailureText } from "../../lib/failureText";
import { queryKeys } from "../../lib/queryKeys";
import { confirmAction } from "../../lib/shell";
import { useAppStore } from "../../lib/store";
import { Tabs, tdClass } from "../../components/parts";
import { available } from "./available";
import { DeleteButton, DirectoryTable, InitialsBadge, PageHead, Pill, RegimeChip, SearchBox, TabLabel, type Tone } from "./bits";
import {
  avatarLetter,
  builtInEurRate,
  cashVatCard,
  filterCompanies,
  formatLei,
  formatPct,
  formatRate,
  microCard,
  toNumber,
  vatCard,
  type CeilingCard,
  type Level,
  type SpvTab,
} from "./companyRules";
import type { Company } from "../../lib/api/types";

const FIVE_MINUTES = 5 * 60 * 1000;

export function CompaniesList() {
  const { t } = useTranslation();
  const failureText = useFailureText();
  const navigate = useNavigate();
  const queryClient = useQueryClient();
  const activeCompanyId = useAppStore((s) => s.activeCompanyId);
  const setActiveCompanyId = useAppStore((s) => s.setActiveCompanyId);
  const [search, setSearch] = useState("");
  const [tab, setTab] = useState<SpvTab>("all");
  const companies = useQuery({ queryKey: queryKeys.companies.list(), queryFn: () => api.companies.list() });

  const list = companies.data ?? [];
  const shown = filterCompanies(list, search, tab);
  const active = list.find((c) => c.id === activeCompanyId) ?? null;
  const withSpv = list.filter((c) => c.spvEnabled).length;

  async function onDelete(company: Company) {
    const ok = await confirmAction(t("companies.confirm.delete", { name: company.legalName }), {
      title: t("companies.confirm.deleteTitle"),
      kind: "warning",
    }).catch(() => false);
    if (!ok) return;
    try {
      await api.companies.delete(company.id);
      if (useAppStore.getState().activeCompanyId === company.id) setActiveCompanyId(null);
      await queryClient.invalidateQueries({ queryKey: queryKeys.companies.all });
    } catch (error) {
      notify.error(failureText(error, t("companies.notify.deleteError")));
    }
  }

  return (
    <section className="page" data-testid="companies-page">
      <PageHead
        title={t("companies.title")}
        sub={companies.data ? t("companies.head.managed", { count: list.length }) : undefined}
        actions={
          <button type="button" className="btn primary" onClick={() => void navigate({ to: "/companies/new" })}>
            <Icon name="plus" />
            {t("companies.head.add")}
          </button>
        }
      />
      <div className="card p-0 overflow-hidden">
        <Toolbar roomy>
          <h3 className="m-0 text-[14px] font-semibold">{t("companies.toolbar.title")}</h3>
          <Tabs
            value={tab}
            onChange={setTab}
            options={[
              { value: "all", label: <TabLabel text={t("companies.tabs.all")} count={list.length} /> },
              { value: "yes", label: <TabLabel text={t("companies.tabs.withSpv")} count={withSpv} /> },
              { value: "no", label: <TabLabel text={t("companies.tabs.withoutSpv")} count={list.length - withSpv} /> },
            ]}
          />
          <span className="flex-1" />
          <SearchBox value={search} onChange={setSearch} placeholder={t("companies.toolbar.searchPlaceholder")} />
          <RefreshButton label={t("companies.toolbar.refresh")} onClick={() => void companies.refetch()} />
        </Toolbar>
        <DirectoryTable
          query={companies}
          loading={t("companies.loading")}
          errorLabel={t("companies.errorLabel")}
          empty={list.length === 0 ? t("companies.empty.none") : shown.length === 0 ? t("companies.empty.filtered") : null}
          emptyTestId="companies-empty"
          columns={[
            { label: t("companies.table.cui") },
            { label: t("companies.table.name") },
            { label: t("companies.table.city") },
            { label: t("companies.table.county") },
            { label: t("companies.table.spv"), center: true },
            { label: t("companies.table.series") },
            { label: t("companies.table.regCom") },
            { label: t("companies.table.active") },
          ]}
        >
          {shown.map((c) => {
            const isActive = c.id === activeCompanyId;
            return (
              <tr
                key={c.id}
                data-testid="company-row"
                data-name={c.legalName}
                onClick={() => void navigate({ to: "/companies/$id", params: { id: c.id } })}
                className={`cursor-pointer ${isActive ? "bg-(--bg-table-header)" : ""}`}
              >
                <td className={`mono ${tdClass}`}>
                  {c.cui}
                </td>
                <td className={tdClass}>
                  <span className="gap-2.5 inline-flex items-center">
                    <InitialsBadge
                      text={avatarLetter(c.legalName)}
                      radius={14}
                      fontSize={12}
                      background={isActive ? "var(--accent)" : "var(--fill)"}
                      color={isActive ? "var(--on-accent)" : "var(--text-muted)"}
                    />
                    <span className={isActive ? "font-[650]" : "font-medium"}>{c.legalName}</span>
                    {c.tradeName && <span className="dim">({c.tradeName})</span>}
                    <RegimeChip regime={c.taxRegime} />
                  </span>
                </td>
                <td className={tdClass}>{c.city}</td>
                <td className={tdClass}>{c.county}</td>
                <td className={`${tdClass} text-center`}>{c.spvEnabled ? "✓" : "—"}</td>
                <td className={`mono ${tdClass}`}>
                  {c.invoiceSeries}
                </td>
                <td className={`mono ${tdClass}`}>
                  {c.registryNumber || "—"}
                </td>
                <td className={tdClass}>
                  {isActive ? (
                    <Pill tone="ok" icon="checkC" testId="active-chip">
                      {t("companies.status.active")}
                    </Pill>
                  ) : (
                    <Pill tone="neutral">{t("companies.status.inactive")}</Pill>
                  )}
                </td>
                <td className={`${tdClass} text-right whitespace-nowrap`} onClick={(e) => e.stopPropagation()}>
                  {!isActive && (
                    <IconButton small label={t("companies.actions.setActive")} onClick={() => setActiveCompanyId(c.id)}>
                      <Icon name="check" />
                    </IconButton>
                  )}
                  <IconButton small label={t("companies.actions.edit")} onClick={() => void navigate({ to: "/companies/$id/edit", params: { id: c.id } })}>
                    <Icon name="pen" />
                  </IconButton>
                  <DeleteButton label={t("companies.actions.delete")} onClick={() => void onDelete(c)} />
                </td>
              </tr>
            );
          })}
        </DirectoryTable>
      </div>
      {active && <CeilingMonitor company={active} />}
    </section>
  );
}

const LEVEL_TONE: Record<Level, Tone> = { ok: "ok", approaching: "warn", exceeded: "danger", na: "neutral" };
const LEVEL_ICON: Record<Level, string> = { ok: "checkC", approaching: "triangle", exceeded: "triangle", na: "dot" };
const BAR: Record<Level, string | null> = { ok: "var(--vr-success)", approaching: "var(--vr-warning)", exceeded: "var(--vr-error)", na: null };

function CeilingMonitor({ company }: { company: Company }) {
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

function CeilingCardView({ title, sub, card, testId }: { title: string; sub: ReactNode; card: CeilingCard; testId: string }) {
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
