// The closings tab: the month's checklist and the period-end postings (VAT settlement,
// result closing with the year-end carry-forward, income tax), each run reported in a toast.

import { useMutation } from "@tanstack/react-query";
import { useTranslation } from "react-i18next";
import { api } from "../../lib/api";
import type { ProfitAndLoss, VatCloseResult } from "../../lib/api/types";
import { formatMoney, parseAmount } from "../../lib/format";
import { errorText, notify } from "../../lib/invoke";
import { available, laterHint } from "../../lib/later";
import { confirmAction } from "../../lib/shell";
import { LaterHint } from "../../components/Badges";
import { Chip, dimText } from "../../components/parts";
import { CardRow, CodeTag, Dash, GlCard, useTabQuery, WithCodes, type TabProps } from "./bits";
import { ledgerKeys } from "../../lib/queries/ledger";
import { signedMoney } from "../../lib/format";
import { bookedVatClose, closingFigures, glDate, vatChip, vatDueDate, vatNotice, vatPeriodBalances } from "./ledgerRules";
import { usePnl } from "./StatementTabs";
import { FxCard, fxPeriod } from "./FxCard";

type Props = TabProps & { vatResult: VatCloseResult | null; onVatResult: (r: VatCloseResult) => void };

export function ClosingsTab(props: Props) {
  const { t } = useTranslation();
  const pnl = usePnl(props);
  return (
    <div className="gap-3 flex flex-col" data-testid="tab-closings">
      <Checklist period={props.period} />
      <div className="gap-3 grid grid-cols-[repeat(auto-fit,minmax(330px,1fr))] [align-items:start]">
        <VatCard {...props} />
        <ResultCard {...props} pnl={pnl.data ?? null} loading={pnl.isFetching} />
        <TaxCard {...props} pnl={pnl.data ?? null} loading={pnl.isFetching} />
        {available("compute_fx_revaluation") ? (
          <FxCard key={`${props.companyId}|${fxPeriod(props.month)}`} {...props} />
        ) : (
          <GlCard title={t("gl.later.fxTitle", { period: props.period })} testId="fx-card" muted>
            <LaterHint>{t(laterHint("compute_fx_revaluation"))}</LaterHint>
          </GlCard>
        )}
      </div>
    </div>
  );
}

function Checklist({ period }: { period: string }) {
  const { t } = useTranslation();
  return (
    <GlCard title={t("gl.closings.checklistTitle", { period })} testId="checklist">
      <p className={`${dimText} text-[12.5px]`}>{t("gl.closings.checklistHint")}</p>
      <ol className="m-0 p-0 gap-x-6 gap-y-1 grid grid-cols-2 max-[1180px]:grid-cols-1 list-none text-[13px]">
        {[1, 2, 3, 4, 5, 6, 7, 8].map((n) => (
          <li key={n} className="gap-1.5 flex">
            <span className="w-[18px] shrink-0 text-right font-semibold text-(--text-dim) tabular-nums">{n}.</span>
            <span>{t(`gl.closings.checklistS${n}`)}</span>
          </li>
        ))}
      </ol>
      <p className="m-0 text-[12.5px] text-(--danger) font-medium">{t("gl.closings.checklistOrderWarn")}</p>
    </GlCard>
  );
}

/** One period-end posting: its answer goes to `done`, a failure to a toast with the fallback. */
function useRun<T>(run: () => Promise<T>, done: (result: T) => void, fallback: string) {
  return useMutation({
    mutationFn: run,
    onSuccess: done,
    onError: (error) => notify.error(errorText(error, fallback)),
  });
}

function RunButton(props: { label: string; running: boolean; onClick: () => void; testId?: string }) {
  const { t } = useTranslation();
  return (
    <button type="button" className="btn primary" disabled={props.running} onClick={props.onClick} data-testid={props.testId}>
      {props.running ? t("gl.closings.closingBtn") : props.label}
    </button>
  );
}

/**
 * The month's VAT closing the books hold (its journal), for a page opened after it was run,
 * and the period's 4427 and 4426 balances the closing would settle, shown before it is run.
 */
function useBookedVatClose(props: Props) {
  const { t } = useTranslation();
  const { companyId, periodFrom, periodTo, refresh } = props;
  return useTabQuery(
    ledgerKeys.tab("vatBooked", companyId, periodFrom, periodTo, refresh),
    true,
    async () => {
      const [all, without] = await Promise.all([
        api.gl.trialBalance(companyId, periodFrom, periodTo),
        api.gl.trialBalance(companyId, periodFrom, periodTo, ["VAT_CLOSE"]),
      ]);
      return { booked: bookedVatClose(all, without, periodTo), balances: vatPeriodBalances(without) };
    },
    t("gl.notify.vatError"),
  );
}

function VatCard(props: Props) {
  const { t } = useTranslation();
  const { companyId, periodFrom, periodTo } = props;
  const booked = useBookedVatClose(props);
  // The run of this page, else the closing the books hold for the month.
  const result = props.vatResult ?? booked.data?.booked ?? null;
  const balances = result ?? booked.data?.balances ?? null;
  const run = useRun(
    () => api.gl.closeVat(companyId, periodFrom, periodTo),
    (r) => {
      props.onVatResult(r);
      const notice = vatNotice(r);
      notify.success(t(notice.key, { amount: notice.amount }));
      if (r.posted) props.onPosted();
    },
    t("gl.notify.vatError"),
  );
  const chip = vatChip(result);
  const posted = result?.posted === true;
  const suffix = posted ? t("gl.closings.closed") : t("gl.closings.periodBalance");
  const recover = result !== null && parseAmount(result.deRecuperat) > 0;
  const due = t("gl.closings.dueDate", { date: glDate(vatDueDate(props.month)) });
  return (
    <GlCard
      title={t("gl.closings.vatTitle", { period: props.period })}
      testId="vat-card"
      chip={
        <span data-testid="vat-chip">
          <Chip kind={chip === "run" ? "paid" : chip === "notRun" ? "sent" : "wait"}>
            {t(chip === "run" ? "gl.chip.run" : chip === "notRun" ? "gl.chip.notRun" : "gl.chip.nothingToSettle")}
          </Chip>
        </span>
      }
    >
      <CardRow label={t("gl.closings.vatCollected")} note={<><CodeTag>4427</CodeTag> {suffix}</>} value={balances ? formatMoney(balances.collected) : <Dash />} />
      <CardRow label={t("gl.closings.vatDeductible")} note={<><CodeTag>4426</CodeTag> {suffix}</>} value={balances ? formatMoney(balances.deductible) : <Dash />} />
      <CardRow
        strong
        testId="vat-due"
        label={recover ? t("gl.closings.vatRecover") : t("gl.closings.vatPay")}
        note={
          <>
            <CodeTag>{recover ? "4424" : "4423"}</CodeTag> {due}
          </>
        }
        value={result ? formatMoney(recover ? result.deRecuperat : result.dePlata) : <Dash />}
      />
      <p className={`${dimText} text-[12px]`}>
        <WithCodes text={t("gl.closings.vatNote")} />
      </p>
      <div>
        <RunButton label={posted ? t("gl.closings.runAgain") : t("gl.closings.runNow")} running={run.isPending} onClick={() => run.mutate()} testId="vat-run" />
      </div>
    </GlCard>
  );
}

function pnlChip(pnl: ProfitAndLoss | null, loading: boolean, estimate?: boolean) {
  if (loading) return { kind: "sent" as const, key: "gl.chip.calculating" };
  if (!pnl) return { kind: "sent" as const, key: "gl.chip.notCalculated" };
  if (estimate !== undefined) return { kind: "wait" as const, key: pnl.incomeTaxEstimated ? "gl.chip.estimated" : "gl.chip.recorded" };
  return closingFigures(pnl).result >= 0 ? { kind: "paid" as const, key: "gl.chip.profit" } : { kind: "late" as const, key: "gl.chip.loss" };
}

function ResultCard(props: Props & { pnl: ProfitAndLoss | null; loading: boolean }) {
  const { t } = useTranslation();
  const { companyId, periodFrom, periodTo, pnl } = props;
  const year = props.month.year;
  const close = useRun(
    () => api.gl.closePeriod(companyId, periodFrom, periodTo),
    (r) => {
      if (r.posted) {
        notify.success(t("gl.notify.closePeriodOk", { result: formatMoney(r.result), n: r.entriesCount }));
        props.onPosted();
      } else notify.info(t("gl.notify.closePeriodNone"));
    },
    t("gl.notify.closePeriodError"),
  );
  const annual = useRun(
    () => api.gl.postAnnualClose(companyId, year),
    (r) => {
      if (r.posted) {
        const kind = r.kind === "profit" ? t("gl.notify.kindProfit") : t("gl.notify.kindLoss");
        notify.success(t("gl.notify.annualOk", { year: r.year, kind, amount: formatMoney(r.result121) }));
        props.onPosted();
      } else notify.info(t("gl.notify.annualZero"));
    },
    t("gl.notify.annualError"),
  );
  const chip = pnlChip(pnl, props.loading);
  // What the closing moves into 121: a tax only estimated is not in the books yet.
  const figures = pnl ? closingFigures(pnl) : null;
  const profit = figures ? figures.result >= 0 : true;

  async function askClose() {
    const ok = await confirmAction(t("gl.confirm.closePeriodText", { from: glDate(periodFrom), to: glDate(periodTo) }), {
      title: t("gl.confirm.closePeriodTitle"),
      kind: "warning",
    });
    if (ok) close.mutate();
  }
  async function askAnnual() {
    const ok = await confirmAction(t("gl.confirm.annualText", { year, nextYear: year + 1 }), { title: t("gl.confirm.annualTitle"), kind: "warning" });
    if (ok) annual.mutate();
  }

  return (
    <GlCard
      title={t("gl.closings.resultTitle", { period: props.period })}
      testId="result-card"
      chip={
        <span data-testid="result-chip">
          <Chip kind={chip.kind}>{t(chip.key)}</Chip>
        </span>
      }
    >
      <CardRow label={t("gl.closings.revenuesToClose")} note={<><CodeTag>70x–76x</CodeTag> = <CodeTag>121</CodeTag></>} value={figures ? formatMoney(figures.revenues) : <Dash />} />
      <CardRow label={t("gl.closings.expensesToClose")} note={<><CodeTag>121</CodeTag> = <CodeTag>60x–69x</CodeTag></>} value={figures ? formatMoney(figures.expenses) : <Dash />} />
      <CardRow
        strong
        label={`${t("gl.closings.netResult")} ${profit ? t("gl.closings.profitParen") : t("gl.closings.lossParen")}`}
        note={
          <>
            <CodeTag>121</CodeTag> {profit ? t("gl.closings.creditBalance") : t("gl.closings.debitBalance")}
          </>
        }
        value={figures ? <span className={profit ? "text-(--accent-green)" : "text-(--danger)"}>{signedMoney(figures.result)}</span> : <Dash />}
      />
      <div className="pt-1 gap-2 flex items-center flex-wrap">
        <p className={`${dimText} text-[12px] flex-1 min-w-[180px]`}>
          <WithCodes text={t("gl.closings.postNote")} />
        </p>
        <RunButton label={t("gl.closings.closeBtn")} running={close.isPending} onClick={() => void askClose()} testId="close-period" />
      </div>
      <div className="gap-2 flex items-center flex-wrap">
        <p className={`${dimText} text-[12px] flex-1 min-w-[180px]`}>
          <WithCodes text={t("gl.closings.annualNote")} />
        </p>
        <button type="button" className="btn" disabled={annual.isPending} onClick={() => void askAnnual()} data-testid="annual-close">
          {annual.isPending ? t("gl.closings.closingBtn") : t("gl.closings.runAnnual")}
        </button>
      </div>
    </GlCard>
  );
}

function TaxCard(props: Props & { pnl: ProfitAndLoss | null; loading: boolean }) {
  const { t } = useTranslation();
  const { companyId, periodFrom, periodTo, pnl } = props;
  const post = useRun(
    // The backend estimates the tax from the statement when no amount is sent.
    () => api.gl.postIncomeTax(companyId, periodFrom, periodTo),
    (r) => {
      if (r.posted) {
        const values = { amount: formatMoney(r.amount), expense: r.expenseAccount, payable: r.payableAccount };
        notify.success(t(r.estimated ? "gl.notify.taxOkEstimated" : "gl.notify.taxOk", values));
        props.onPosted();
      } else notify.info(t("gl.notify.taxZero"));
    },
    t("gl.notify.taxError"),
  );
  const chip = pnlChip(pnl, props.loading, true);
  const micro = pnl?.taxRegime === "micro";

  async function ask() {
    const ok = await confirmAction(t("gl.confirm.taxText", { from: glDate(periodFrom), to: glDate(periodTo) }), { title: t("gl.confirm.taxTitle"), kind: "warning" });
    if (ok) post.mutate();
  }

  return (
    <GlCard
      title={t("gl.closings.taxTitle", { period: props.period })}
      testId="tax-card"
      chip={
        <span data-testid="tax-chip">
          <Chip kind={chip.kind}>{t(chip.key)}</Chip>
        </span>
      }
    >
      <CardRow
        label={t("gl.closings.taxMicroLabel")}
        note={
          <>
            <CodeTag>698</CodeTag> = <CodeTag>4418</CodeTag>{" "}
            {pnl && micro ? t("gl.closings.taxMicroBase", { amount: formatMoney(pnl.microTaxBase ?? pnl.totalRevenue) }) : t("gl.closings.taxNotApplicableProfit")}
          </>
        }
        value={pnl && micro ? formatMoney(pnl.incomeTax) : <Dash />}
      />
      <CardRow
        label={t("gl.closings.taxProfitLabel")}
        note={
          <>
            <CodeTag>691</CodeTag> = <CodeTag>4411</CodeTag>{" "}
            {pnl && !micro ? t("gl.closings.taxProfitBase", { amount: formatMoney(pnl.grossResult) }) : t("gl.closings.taxNotApplicableMicro")}
          </>
        }
        value={pnl && !micro ? formatMoney(pnl.incomeTax) : <Dash />}
      />
      <div className="pt-1 gap-2 flex items-center flex-wrap">
        <p className={`${dimText} text-[12px] flex-1 min-w-[180px]`}>
          <WithCodes text={t("gl.closings.taxNote")} />
        </p>
        <RunButton label={t("gl.closings.postTaxBtn")} running={post.isPending} onClick={() => void ask()} testId="post-tax" />
      </div>
    </GlCard>
  );
}
