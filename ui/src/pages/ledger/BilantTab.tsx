// The financial-statements tab of the ledger page: the balance summary of the chosen month
// (entity card and synthesis), the three statement forms, and the dialog that previews the
// year's statement XML in the viewer or exports it to a file picked in the save dialog
// (BilantDialog).

import { useState } from "react";
import { Trans, useTranslation } from "react-i18next";
import { Banner } from "../../components/Banner";
import { Icon } from "../../components/Icon";
import { numCell } from "../../components/DocumentParts";
import { DataTable, type Column } from "../../components/kit";
import { Chip, dimText } from "../../components/parts";
import type { BilantSummary } from "../../lib/api/accounting";
import { formatMoney, parseAmount, signedMoney } from "../../lib/format";
import { BilantDialog } from "./BilantDialog";
import { bilantNotes } from "./bilantNotes";
import { GlCard, table, type TabProps } from "./bits";
import { isNil, synthDate } from "./ledgerRules";
import { Loading } from "./reportParts";
import { useBilant } from "../../lib/queries/ledger";

export function BilantTab(props: TabProps) {
  const { t } = useTranslation();
  const { companyId } = props;
  const year = props.month.year;
  const [dialog, setDialog] = useState(false);
  const summary = useBilant(props, t("gl.notify.bilantError"));
  const s = summary.data;
  const loading = summary.isPending && summary.fetchStatus !== "idle";
  return (
    <div className="gap-3 flex flex-col" data-testid="tab-bilant">
      <div className="gap-3 grid grid-cols-[repeat(auto-fit,minmax(320px,1fr))]">
        <EntityCard summary={s} loading={loading} year={year} />
        <GlCard title={t("gl.bilant.exportTitle")} testId="bilant-export-card">
          <div className="gap-x-3 gap-y-1.5 grid grid-cols-[auto_1fr] text-[13px]">
            {(["s1005", "s1003", "s1002"] as const).map((f) => (
              <div key={f} className="contents">
                <span className="mono font-semibold">{f.toUpperCase()}</span>
                <span className="text-(--text-muted)">{t(`gl.bilant.${f}`)}</span>
              </div>
            ))}
          </div>
          <button type="button" className="btn primary w-full justify-center" onClick={() => setDialog(true)} data-testid="bilant-generate">
            <Icon name="code" size={14} /> {t("gl.bilant.generateBtn", { year })}
          </button>
          <p className={`${dimText} text-[12px]`}>{t("gl.bilant.exportHint")}</p>
        </GlCard>
      </div>
      {s && <SynthesisCard summary={s} />}
      {dialog && <BilantDialog companyId={companyId} year={year} onClose={() => setDialog(false)} />}
    </div>
  );
}

function EntityCard({ summary, loading, year }: { summary: BilantSummary | undefined; loading: boolean; year: number }) {
  const { t } = useTranslation();
  const chip = loading ? (
    <Chip kind="wait">{t("gl.chip.calculating")}</Chip>
  ) : !summary ? (
    <Chip kind="wait">{t("gl.chip.notCalculated")}</Chip>
  ) : summary.balanced ? (
    <Chip kind="paid">{t("gl.chip.balanced")}</Chip>
  ) : (
    <Chip kind="late">{t("gl.chip.unbalanced")}</Chip>
  );
  const result = summary ? parseAmount(summary.currentResult) : 0;
  const notes = summary ? bilantNotes(summary) : { imbalance: null, opening: null, explained: false };
  return (
    <GlCard title={t("gl.bilant.entityTitle", { year })} chip={chip} testId="bilant-entity-card">
      {loading ? (
        <Loading text={t("gl.common.loading")} />
      ) : !summary ? (
        <p className={dimText} data-testid="bilant-empty">
          {t("gl.bilant.empty")}
        </p>
      ) : (
        <>
          <Figure label={t("gl.bilant.totalAssets")} note={t("gl.bilant.sizeCriterion")} value={formatMoney(summary.totalAssets)} testId="bilant-total-assets" />
          <Figure label={t("gl.bilant.equity")} note={t("gl.bilant.inclResult")} value={formatMoney(summary.equity)} testId="bilant-equity" />
          <Figure
            label={t("gl.bilant.yearResult")}
            note={t("gl.bilant.balance121")}
            value={signedMoney(summary.currentResult)}
            tone={result < 0 ? "negative" : "positive"}
            testId="bilant-result"
          />
          <Banner variant={summary.balanced ? "success" : "warning"}>
            <span data-testid="bilant-note">
              {summary.entitySizeNote !== "" && (
                <>
                  <b>{summary.entitySizeNote}</b>{" "}
                </>
              )}
              {summary.balanced ? (
                t("gl.bilant.balancedNote", { amount: formatMoney(summary.totalAssets) })
              ) : (
                <Trans i18nKey="gl.bilant.unbalancedNote" components={{ b: <b /> }} />
              )}
              {notes.imbalance !== null && (
                <span data-testid="bilant-imbalance"> {t("gl.bilant.imbalance", { amount: formatMoney(notes.imbalance) })}</span>
              )}
            </span>
          </Banner>
          {notes.opening ? (
            <Banner variant="warning">
              <span data-testid="bilant-opening-891" data-amount={notes.opening.amount}>
                {notes.explained && <b>{t("gl.bilant.openingExplains")} </b>}
                {notes.opening.text}
              </span>
            </Banner>
          ) : null}
          {summary.openVatNote ? (
            <Banner variant="warning">
              <span data-testid="bilant-open-vat">{summary.openVatNote}</span>
            </Banner>
          ) : null}
        </>
      )}
    </GlCard>
  );
}

function Figure(props: { label: string; note: string; value: string; tone?: "positive" | "negative"; testId: string }) {
  const { t } = useTranslation();
  const color = props.tone === "negative" ? "text-(--danger)" : props.tone === "positive" ? "text-(--success)" : "";
  return (
    <div className="py-1.5 gap-3 border-t border-t-(--border) flex items-baseline text-[13px]">
      <div className="flex-1 min-w-0">
        <span>{props.label}</span>
        <span className="ml-1.5 text-[12px] text-(--text-dim)">{props.note}</span>
      </div>
      <div className={`mono tabular-nums whitespace-nowrap font-semibold ${color}`} data-testid={props.testId} data-tone={props.tone}>
        {props.value} <span className="text-[12px] font-normal text-(--text-dim)">{t("gl.bilant.lei")}</span>
      </div>
    </div>
  );
}

type Row = { key: string; value: string };

function SynthesisTable({ head, rows, total }: { head: string; rows: Row[]; total: Row }) {
  const { t } = useTranslation();
  const columns: Column<Row>[] = [
    { key: "item", header: head, cell: (r) => t(`gl.bilant.rows.${r.key}`) },
    {
      key: "balance",
      header: t("gl.bilant.th.balance"),
      align: "right",
      className: numCell,
      cell: (r) => (r !== total && isNil(r.value) ? <span className="text-(--text-dim)">—</span> : formatMoney(r.value)),
    },
  ];
  return (
    <DataTable
      rows={[...rows, total]}
      columns={columns}
      rowKey={(r) => r.key}
      rowTestId={() => "bilant-row"}
      rowData={(r) => ({ row: r.key })}
      rowClassName={(r) => (r === total ? "bg-(--surface-2) font-semibold" : undefined)}
      className={table}
    />
  );
}

function SynthesisCard({ summary: s }: { summary: BilantSummary }) {
  const { t } = useTranslation();
  const chip = s.balanced ? <Chip kind="paid">{t("gl.chip.assetsEq")}</Chip> : <Chip kind="wait">{t("gl.chip.notVerified")}</Chip>;
  return (
    <GlCard title={t("gl.bilant.synthTitle", { date: synthDate(s.periodTo) })} chip={chip} testId="bilant-synthesis">
      <div className="gap-4 grid grid-cols-[repeat(auto-fit,minmax(300px,1fr))]">
        <SynthesisTable
          head={t("gl.bilant.th.assets")}
          rows={[
            { key: "immobilized", value: s.immobilizedAssets },
            { key: "inventory", value: s.inventory },
            { key: "receivables", value: s.receivables },
            { key: "shortInvestments", value: s.shortInvestments },
            { key: "cashBank", value: s.cashBank },
            { key: "prepaidExpenses", value: s.prepaidExpenses },
          ]}
          total={{ key: "totalAssets", value: s.totalAssets }}
        />
        <SynthesisTable
          head={t("gl.bilant.th.equityLiab")}
          rows={[
            { key: "equityIncl", value: s.equity },
            { key: "ofWhichResult", value: s.currentResult },
            { key: "provisions", value: s.provisions },
            { key: "longTermDebt", value: s.longTermDebt },
            { key: "currentLiabilities", value: s.currentLiabilities },
            { key: "deferredRevenue", value: s.deferredRevenue },
          ]}
          total={{ key: "totalEquityLiab", value: s.totalEquityLiabilities }}
        />
      </div>
    </GlCard>
  );
}
