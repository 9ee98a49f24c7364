// The month-end foreign-exchange revaluation card of the closings tab: runs the revaluation of
// the month after a confirmation and shows the run's figures and both registers. Its state belongs
// to one company and month: the tab mounts it under that key, so a change of either clears it.

import { useMutation } from "@tanstack/react-query";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { api } from "../../lib/api";
import type { FxRevaluationRecord, FxRevaluationResult, FxTreasuryRevaluationRecord } from "../../lib/api/accounting";
import { formatMoney, formatNumber, parseAmount } from "../../lib/format";
import { errorText, notify } from "../../lib/invoke";
import { confirmAction } from "../../lib/shell";
import { DataTable, type Column } from "../../components/kit";
import { Chip, dimText } from "../../components/parts";
import { CardRow, CodeTag, Dash, GlCard, WithCodes, type TabProps } from "./bits";

type Run = { result: FxRevaluationResult; invoices: FxRevaluationRecord[]; treasury: FxTreasuryRevaluationRecord[] };

/** "2026-03" from the page's month. */
export function fxPeriod(month: { year: number; month: number }): string {
  return `${month.year}-${String(month.month).padStart(2, "0")}`;
}

function Signed({ value }: { value: string }) {
  const gain = parseAmount(value) >= 0;
  return <span className={gain ? "text-(--accent-green)" : "text-(--danger)"}>{gain ? `+${formatMoney(value)}` : formatMoney(value)}</span>;
}

export function FxCard(props: TabProps) {
  const { t } = useTranslation();
  const { companyId } = props;
  const period = fxPeriod(props.month);
  const [run, setRun] = useState<Run | null>(null);
  const mutation = useMutation({
    mutationFn: async (): Promise<Run> => {
      const result = await api.gl.computeFxRevaluation(companyId, period);
      const [invoices, treasury] = await Promise.all([api.gl.listFxRevaluations(companyId, period), api.gl.listFxTreasuryRevaluations(companyId, period)]);
      return { result, invoices, treasury };
    },
    onSuccess: (r) => {
      setRun(r);
      const { result } = r;
      if (result.rowsPosted === 0 && result.treasuryRowsPosted === 0) notify.info(t("gl.fx.noDiff", { period }));
      else
        notify.success(
          t("gl.fx.done", {
            period,
            n: result.rowsPosted,
            t: result.treasuryRowsPosted,
            fav: formatMoney(result.totalFavorable),
            unfav: formatMoney(result.totalUnfavorable),
          }),
        );
      props.onPosted();
    },
    onError: (error) => notify.error(errorText(error, t("gl.fx.error"))),
  });

  async function ask() {
    if (!companyId) {
      notify.warn(t("gl.notify.selectCompany"));
      return;
    }
    const ok = await confirmAction(t("gl.fx.confirm", { period }), { title: t("gl.fx.confirmTitle"), kind: "warning" });
    if (ok) mutation.mutate();
  }

  const result = run?.result ?? null;
  const wrote = result !== null && result.rowsPosted + result.treasuryRowsPosted > 0;
  const invoiceRows = result !== null && result.rowsPosted > 0;
  const treasuryRows = result !== null && result.treasuryRowsPosted > 0;
  const chip = result === null ? t("gl.chip.notRun") : wrote ? t("gl.fx.chipRows", { n: result.rowsPosted, t: result.treasuryRowsPosted }) : t("gl.fx.chipNone");

  return (
    <GlCard
      title={t("gl.later.fxTitle", { period: props.period })}
      testId="fx-card"
      chip={
        <span data-testid="fx-chip">
          <Chip kind={result === null ? "sent" : wrote ? "paid" : "wait"}>{chip}</Chip>
        </span>
      }
    >
      <CardRow label={t("gl.fx.favorable")} note={<><CodeTag>4111</CodeTag> / <CodeTag>401</CodeTag> → <CodeTag>765</CodeTag></>} value={invoiceRows ? `+${formatMoney(result.totalFavorable)}` : <Dash />} testId="fx-favorable" />
      <CardRow label={t("gl.fx.unfavorable")} note={<><CodeTag>665</CodeTag> → <CodeTag>4111</CodeTag> / <CodeTag>401</CodeTag></>} value={invoiceRows ? `-${formatMoney(result.totalUnfavorable)}` : <Dash />} testId="fx-unfavorable" />
      <CardRow strong label={t("gl.fx.net")} note={t("gl.fx.netSub")} value={invoiceRows ? <Signed value={result.netDiff} /> : <Dash />} testId="fx-net" />
      <CardRow label={t("gl.fx.treasuryFavorable")} note={<><CodeTag>5124</CodeTag> / <CodeTag>5314</CodeTag> → <CodeTag>765</CodeTag></>} value={treasuryRows ? `+${formatMoney(result.treasuryFavorable)}` : <Dash />} testId="fx-treasury-favorable" />
      <CardRow label={t("gl.fx.treasuryUnfavorable")} note={<><CodeTag>665</CodeTag> → <CodeTag>5124</CodeTag> / <CodeTag>5314</CodeTag></>} value={treasuryRows ? `-${formatMoney(result.treasuryUnfavorable)}` : <Dash />} testId="fx-treasury-unfavorable" />
      <div className="pt-1 gap-2 flex items-center flex-wrap">
        <p className={`${dimText} text-[12px] flex-1 min-w-[180px]`}>
          <WithCodes text={t("gl.fx.note")} />
        </p>
        <button type="button" className="btn primary" disabled={mutation.isPending} onClick={() => void ask()} data-testid="fx-run">
          {mutation.isPending ? t("gl.fx.running") : wrote ? t("gl.fx.rerun") : t("gl.fx.run")}
        </button>
      </div>
      {result !== null && result.skippedNoRate.length > 0 && (
        <p className="m-0 text-[12.5px] text-(--danger)" data-testid="fx-skipped">
          {t("gl.fx.skippedNoRate", { items: result.skippedNoRate.join(", ") })}
        </p>
      )}
      {result !== null && result.treasuryNoCurrency.length > 0 && (
        <p className="m-0 text-[12.5px] text-(--danger)" data-testid="fx-no-currency">
          {t("gl.fx.treasuryNoCurrency", { items: result.treasuryNoCurrency.join(", ") })}
        </p>
      )}
      {run !== null && run.invoices.length > 0 && <InvoiceTable rows={run.invoices} />}
      {run !== null && run.treasury.length > 0 && <TreasuryTable rows={run.treasury} />}
    </GlCard>
  );
}

const amount = "mono";

function InvoiceTable({ rows }: { rows: FxRevaluationRecord[] }) {
  const { t } = useTranslation();
  const columns: Column<FxRevaluationRecord>[] = [
    { key: "account", header: t("gl.fx.colAccount"), className: "mono", cell: (r) => (r.invoiceKind === "ISSUED" ? "4111" : "401") },
    { key: "currency", header: t("gl.fx.colCurrency"), cell: (r) => r.currency },
    { key: "foreign", header: t("gl.fx.colForeign"), align: "right", className: amount, cell: (r) => formatNumber(parseAmount(r.foreignOutstanding), 2) },
    { key: "priorRate", header: t("gl.fx.colPriorRate"), align: "right", className: amount, cell: (r) => formatNumber(parseAmount(r.priorRate), 4) },
    { key: "rate", header: t("gl.fx.colRate"), align: "right", className: amount, cell: (r) => formatNumber(parseAmount(r.monthEndRate), 4) },
    { key: "priorLei", header: t("gl.fx.colPriorLei"), align: "right", className: amount, cell: (r) => formatMoney(r.priorLei) },
    { key: "revalued", header: t("gl.fx.colRevalued"), align: "right", className: amount, cell: (r) => formatMoney(r.revaluedLei) },
    { key: "diff", header: t("gl.fx.colDiff"), align: "right", className: amount, cell: (r) => <Signed value={r.diffLei} /> },
  ];
  return <DataTable rows={rows} columns={columns} rowKey={(r) => r.id} className="w-full text-[12.5px] border-collapse" testId="fx-invoices" />;
}

function TreasuryTable({ rows }: { rows: FxTreasuryRevaluationRecord[] }) {
  const { t } = useTranslation();
  const columns: Column<FxTreasuryRevaluationRecord>[] = [
    { key: "kind", header: t("gl.fx.colKind"), cell: (r) => (r.treasuryKind === "BANK" ? t("gl.fx.kindBank") : t("gl.fx.kindCash")) },
    { key: "gl", header: t("gl.fx.colGl"), className: "mono", cell: (r) => r.glAccount },
    { key: "currency", header: t("gl.fx.colCurrency"), cell: (r) => r.currency },
    { key: "foreign", header: t("gl.fx.colForeign"), align: "right", className: amount, cell: (r) => formatNumber(parseAmount(r.foreignBalance), 2) },
    { key: "rate", header: t("gl.fx.colRate"), align: "right", className: amount, cell: (r) => formatNumber(parseAmount(r.monthEndRate), 4) },
    { key: "priorLei", header: t("gl.fx.colPriorLei"), align: "right", className: amount, cell: (r) => formatMoney(r.priorLei) },
    { key: "revalued", header: t("gl.fx.colRevalued"), align: "right", className: amount, cell: (r) => formatMoney(r.revaluedLei) },
    { key: "diff", header: t("gl.fx.colDiff"), align: "right", className: amount, cell: (r) => <Signed value={r.diffLei} /> },
  ];
  return (
    <div>
      <h4 className="m-0 mt-1 text-[13px] font-semibold">{t("gl.fx.treasuryTitle")}</h4>
      <DataTable rows={rows} columns={columns} rowKey={(r) => r.id} className="w-full text-[12.5px] border-collapse" testId="fx-treasury" />
    </div>
  );
}
