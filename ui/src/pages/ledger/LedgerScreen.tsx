// The accountant's ledger page: a month picker over nine tabs of the active company's
// ledger. Each tab loads its data when it is shown for the chosen company and month; a new
// month, a new company or a refresh after a posting drops all of it.

import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { MessagePage } from "../../components/ListParts";
import { available, laterHint } from "../../lib/later";
import type { VatCloseResult } from "../../lib/api/types";
import { useAppStore } from "../../lib/store";
import { useEscapeClose } from "../../lib/useEscapeClose";
import { Popover } from "../../components/kit";
import { dimText } from "../../components/parts";
import { useLedgerRefresh } from "../../lib/queries/ledger";
import { type LedgerView } from "./bits";
import { ClosingsTab } from "./ClosingsTab";
import { EmptyChartBanner } from "./EmptyChartBanner";
import { GenerateButton, GenerationBanner, monthLabel, useGeneration } from "./GlGeneration";
import { monthKey, monthOf, monthRange, TABS, type LedgerTab, type Month } from "./ledgerRules";
import { ManualJournalsTab } from "./ManualJournals";
import { ReconcileTab, useReconciliation } from "./ReconcileTab";
import { BalanceTab, JournalTab } from "./ReportTabs";
import { BilantTab } from "./BilantTab";
import { GeneralLedgerTab, PartnerTab, PnlTab } from "./StatementTabs";

export function LedgerScreen() {
  const { t } = useTranslation();
  const companyId = useAppStore((s) => s.activeCompanyId);
  if (!companyId) return <MessagePage testId="ledger-page" title={t("gl.title")} text={t("gl.noCompany")} />;
  return <Ledger key={companyId} companyId={companyId} />;
}

function Ledger({ companyId }: { companyId: string }) {
  const { t, i18n } = useTranslation();
  const ledgerQueries = useLedgerRefresh();
  const dropOnLeave = useRef(ledgerQueries.drop);
  dropOnLeave.current = ledgerQueries.drop;
  const [month, setMonthState] = useState<Month>(() => monthOf(new Date()));
  const [tab, setTab] = useState<LedgerTab>("journal");
  const [refresh, setRefresh] = useState(0);
  const [view, setViewState] = useState<LedgerView>({ search: "", page: 1, partnerCui: "" });
  const setView = (change: Partial<LedgerView>) => setViewState((v) => ({ ...v, ...change }));
  // The last VAT settlement run here, for the month it settled.
  const [vat, setVat] = useState<{ range: string; result: VatCloseResult } | null>(null);
  const { periodFrom, periodTo } = monthRange(month);
  const period = `${t(monthKey(month.month))} ${month.year}`;

  // A company chosen anew starts from nothing, like a new month.
  useEffect(() => () => dropOnLeave.current(), []);

  const setMonth = (next: Month) => {
    if (next.year === month.year && next.month === month.month) return;
    ledgerQueries.drop();
    generation.clear();
    reconciliation.clear();
    setMonthState(next);
    setView({ page: 1 });
  };
  const onPosted = () => {
    ledgerQueries.drop();
    setRefresh((n) => n + 1);
  };
  const reconciliation = useReconciliation(companyId, periodFrom, periodTo, refresh);
  const generation = useGeneration(companyId, periodFrom, periodTo, () => {
    reconciliation.clear();
    onPosted();
  });
  const label = monthLabel(t(monthKey(month.month)), i18n.language);

  const range = `${periodFrom}_${periodTo}`;
  // The tabs' titles name the month after a dash, where Romanian writes it in small letters.
  const common = { companyId, month, periodFrom, periodTo, period: `${label} ${month.year}`, refresh, onPosted, view, setView };
  const later: Partial<Record<LedgerTab, boolean>> = {
    reconcile: !available("reconcile_gl"),
    bilant: !available("bilant"),
  };

  return (
    <section className="page" data-testid="ledger-page">
      <div className="gap-3 flex items-start flex-wrap">
        <div className="flex-1 min-w-[300px]">
          <h2 className="page-title">{t("gl.title")}</h2>
          <p className={`${dimText} mt-1`} data-testid="ledger-sub">
            {period} · {t("gl.sub")}
          </p>
        </div>
        <div className="gap-2 flex items-start">
          <MonthPicker month={month} label={period} onPick={setMonth} />
          <GenerateButton generation={generation} month={label} chosen={month} />
        </div>
      </div>

      <EmptyChartBanner companyId={companyId} onSeeded={onPosted} />

      <div role="tablist" aria-label={t("gl.title")} className="gap-x-0.5 border-b border-b-(--border) flex flex-wrap" data-testid="ledger-tabs">
        {TABS.map((name) => {
          const active = tab === name;
          const disabled = later[name] === true;
          return (
            <button
              key={name}
              type="button"
              role="tab"
              aria-selected={active}
              disabled={disabled}
              title={disabled ? t(laterHint(name === "reconcile" ? "reconcile_gl" : "bilant")) : undefined}
              onClick={() => setTab(name)}
              className={`px-2 py-2 -mb-px border-0 border-b-2 bg-transparent [font:inherit] text-[13px] whitespace-nowrap ${
                active ? "border-b-(--accent) text-(--text) font-semibold" : "border-b-transparent text-(--text-dim)"
              } ${disabled ? "opacity-50 cursor-default" : "cursor-pointer"}`}
            >
              {t(name === "nc" ? "gl.nc.tabLabel" : `gl.tabs.${name}`)}
            </button>
          );
        })}
      </div>

      {tab === "journal" && generation.reply && <GenerationBanner reply={generation.reply} month={generation.replyLabel ?? label} />}
      {tab === "journal" && <JournalTab {...common} />}
      {tab === "reconcile" && (
        <ReconcileTab reconciliation={reconciliation} title={`${label} ${month.year}`} period={`${label} ${month.year}`} refreshKey={`${companyId}|${periodFrom}|${refresh}`} />
      )}
      {tab === "balance" && <BalanceTab {...common} />}
      {tab === "closings" && (
        <ClosingsTab {...common} vatResult={vat?.range === range ? vat.result : null} onVatResult={(result) => setVat({ range, result })} />
      )}
      {tab === "bilant" && <BilantTab {...common} />}
      {tab === "ledger" && <GeneralLedgerTab {...common} />}
      {tab === "pnl" && <PnlTab {...common} />}
      {tab === "partner" && <PartnerTab {...common} />}
      {tab === "nc" && <ManualJournalsTab {...common} />}
    </section>
  );
}

function MonthPicker({ month, label, onPick }: { month: Month; label: string; onPick: (m: Month) => void }) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  const [year, setYear] = useState(month.year);
  const box = useRef<HTMLDivElement>(null);
  useEscapeClose(() => setOpen(false), open);
  useEffect(() => {
    if (!open) return;
    const onDown = (event: MouseEvent) => {
      if (box.current && !box.current.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener("mousedown", onDown);
    return () => document.removeEventListener("mousedown", onDown);
  }, [open]);

  return (
    <div className="relative" ref={box}>
      <button
        type="button"
        className="btn"
        aria-haspopup="dialog"
        aria-expanded={open}
        data-testid="month-button"
        onClick={() => {
          setYear(month.year);
          setOpen((o) => !o);
        }}
      >
        <Icon name="calendar" size={14} /> {label} <Icon name="chevD" size={14} />
      </button>
      {open && (
        <Popover label={label} className="top-full right-0 z-30 absolute mt-1 p-3 w-[260px] card [box-shadow:var(--shadow-pop)]" testId="month-picker">
          <div className="mb-2 flex items-center">
            <button type="button" className="icon-btn small" aria-label={t("gl.head.prevYear")} title={t("gl.head.prevYear")} onClick={() => setYear((y) => y - 1)}>
              <Icon name="chevL" size={14} />
            </button>
            <span className="flex-1 text-center font-semibold tabular-nums" data-testid="picker-year">
              {year}
            </span>
            <button type="button" className="icon-btn small" aria-label={t("gl.head.nextYear")} title={t("gl.head.nextYear")} onClick={() => setYear((y) => y + 1)}>
              <Icon name="chevR" size={14} />
            </button>
          </div>
          <div className="gap-1 grid grid-cols-3">
            {Array.from({ length: 12 }, (_, i) => i + 1).map((m) => {
              const current = year === month.year && m === month.month;
              return (
                <button
                  key={m}
                  type="button"
                  className={`btn px-1 justify-center text-[12.5px] ${current ? "primary" : ""}`}
                  aria-pressed={current}
                  onClick={() => {
                    setOpen(false);
                    onPick({ year, month: m });
                  }}
                >
                  {t(monthKey(m))}
                </button>
              );
            })}
          </div>
        </Popover>
      )}
    </div>
  );
}
