// The ledger's statements: the general ledger by account, the partner balances and the profit and loss.

import { useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { api } from "../../lib/api";
import type { PnlLine } from "../../lib/api/accounting";
import type { AccountLedger, AccountLedgerEntry } from "../../lib/api/types";
import { formatMoney, parseAmount } from "../../lib/format";
import { errorText, notify } from "../../lib/invoke";
import { Chip, dimText } from "../../components/parts";
import { DataTable, WindowedTable, type Column, type RowGroup } from "../../components/kit";
import { Amount, CodeTag, Dash, table, td, tdNum, useTabQuery, type TabProps } from "./bits";
import { ledgerKeys } from "../../lib/queries/ledger";
import { ContactPicker } from "../../components/ContactPicker";
import { closingOf, documentInWords, glDate, openingOf } from "./ledgerRules";
import { Loading, Empty } from "./reportParts";

/** The entries an account card shows at first and adds at each "more"; a year's busy account has thousands. */
export const LEDGER_PAGE_SIZE = 100;

/** Reads the next entries of one account, after those already shown. */
export type MoreEntries = (accountCode: string, offset: number) => Promise<AccountLedgerEntry[]>;

export function LedgerCards({ ledgers, more }: { ledgers: readonly AccountLedger[]; more?: MoreEntries }) {
  return (
    <div className="gap-3 flex flex-col">
      {ledgers.map((l) => (
        <LedgerCard key={l.accountCode} ledger={l} more={more} />
      ))}
    </div>
  );
}

function LedgerCard({ ledger: l, more }: { ledger: AccountLedger; more?: MoreEntries }) {
  const { t } = useTranslation();
  // The entries read after the first page, kept while the card shows the same answer.
  const [added, setAdded] = useState<{ of: AccountLedger; entries: AccountLedgerEntry[] }>({ of: l, entries: [] });
  const [reading, setReading] = useState(false);
  const extra = added.of === l ? added.entries : [];
  const entries = extra.length === 0 ? l.entries : [...l.entries, ...extra];
  const total = l.entryCount ?? l.entries.length;
  const left = total - entries.length;
  const readMore = async () => {
    if (!more || reading) return;
    setReading(true);
    try {
      const next = await more(l.accountCode, entries.length);
      setAdded({ of: l, entries: [...extra, ...next] });
    } catch (error) {
      notify.error(errorText(error, t("gl.ledger.moreError")));
    } finally {
      setReading(false);
    }
  };
  // The same columns from one drawing to the next: a row drawn is drawn again only when they change.
  const columns: Column<AccountLedgerEntry>[] = useMemo(
    () => [
      { key: "date", header: t("gl.ledger.th.date"), className: "whitespace-nowrap", cell: (e) => glDate(e.date) },
      { key: "document", header: t("gl.ledger.th.document"), className: "mono text-[11.5px] max-w-[220px] wrap-anywhere", cell: (e) => (e.document ? documentInWords(e.document) : <Dash />) },
      { key: "explanation", header: t("gl.ledger.th.explanation"), className: "min-w-[120px]", cell: (e) => e.explanation },
      { key: "contra", header: t("gl.ledger.th.contra"), className: "mono", cell: (e) => e.contra || <Dash /> },
      { key: "debit", header: t("gl.ledger.th.debit"), align: "right", className: "whitespace-nowrap", cell: (e) => <Amount value={e.debit} /> },
      { key: "credit", header: t("gl.ledger.th.credit"), align: "right", className: "whitespace-nowrap", cell: (e) => <Amount value={e.credit} /> },
      { key: "balance", header: t("gl.ledger.th.balance"), align: "right", className: "whitespace-nowrap", cell: (e) => `${formatMoney(e.balance)} ${e.balanceSide}` },
    ],
    [t],
  );
  return (
    <section className="card p-0 overflow-x-auto" data-testid="ledger-card" data-code={l.accountCode}>
      <div className="px-3 py-2.5 gap-2 border-b border-b-(--border) flex items-center flex-wrap">
        <CodeTag>{l.accountCode}</CodeTag>
        <span className="font-semibold text-[13.5px] flex-1 min-w-[160px]">{l.accountName}</span>
        <span className="text-[12.5px] text-(--text-dim)">
          {t("gl.ledger.openingBalance")} <span className="mono tabular-nums text-(--text)" data-testid="opening">{openingOf(l)}</span>
        </span>
      </div>
      {/* Only the entries in view are drawn: a year's busy account has thousands, and a page of
          every account's first hundred drew them all. */}
      <WindowedTable
        rows={entries}
        rowKey={(_, i) => String(i)}
        rowTestId="ledger-entry"
        className={`${table} text-[12.5px]`}
        columns={columns}
        // The account's totals and closing balance, the label across the first four columns.
        foot={
          <tr className="bg-(--accent-soft)" data-testid="ledger-total">
            <td className={`${td} font-semibold`} colSpan={4}>
              {t("gl.ledger.totalRow")}
            </td>
            <td className={`${tdNum} font-semibold`}>{formatMoney(l.totalDebit)}</td>
            <td className={`${tdNum} font-semibold`}>{formatMoney(l.totalCredit)}</td>
            <td className={`${tdNum} font-semibold`} data-testid="closing">
              {closingOf(l)}
            </td>
          </tr>
        }
      />
      {more && left > 0 && (
        <div className="px-3 py-2 gap-2 flex items-center text-[12.5px] text-(--text-dim)" data-testid="ledger-more">
          <span className="flex-1">{t("gl.ledger.shown", { shown: entries.length, count: total })}</span>
          <button type="button" className="btn" disabled={reading} onClick={() => void readMore()}>
            {t("gl.ledger.more", { count: Math.min(left, LEDGER_PAGE_SIZE) })}
          </button>
        </div>
      )}
    </section>
  );
}

export function GeneralLedgerTab(props: TabProps) {
  const { t } = useTranslation();
  const { companyId, periodFrom, periodTo, refresh } = props;
  const ledger = useTabQuery(
    ledgerKeys.tab("ledger", companyId, periodFrom, periodTo, refresh),
    true,
    () => api.gl.generalLedgerPage(companyId, periodFrom, periodTo, null, 0, LEDGER_PAGE_SIZE),
    t("gl.notify.ledgerError"),
  );
  const more: MoreEntries = async (accountCode, offset) =>
    (await api.gl.generalLedgerPage(companyId, periodFrom, periodTo, accountCode, offset, LEDGER_PAGE_SIZE))[0]?.entries ?? [];
  return (
    <div className="gap-3 flex flex-col" data-testid="tab-ledger">
      {ledger.isPending && ledger.fetchStatus !== "idle" ? (
        <Loading text={t("gl.common.loading")} />
      ) : !ledger.data ? null : ledger.data.length === 0 ? (
        <Empty text={t("gl.ledger.empty")} testId="ledger-empty" />
      ) : (
        <LedgerCards ledgers={ledger.data} more={more} />
      )}
    </div>
  );
}

export function PartnerTab(props: TabProps) {
  const { t } = useTranslation();
  const { companyId, periodFrom, periodTo, refresh } = props;
  const cui = props.view.partnerCui;
  const ledger = useTabQuery(
    ledgerKeys.partner(companyId, cui, periodFrom, periodTo, refresh),
    cui !== "",
    () => api.gl.partnerLedger(companyId, cui, periodFrom, periodTo),
    t("gl.partner.error"),
  );
  return (
    <div className="gap-3 flex flex-col" data-testid="tab-partner">
      {/* The partners are searched as the name or code is typed: the ledger reads a partner by its code,
          so only those that have one are offered. */}
      <div data-testid="partner-select">
        <ContactPicker
          companyId={companyId}
          value={cui === "" ? null : { legalName: props.view.partnerName ?? cui, cui }}
          onChange={(c) => props.setView({ partnerCui: (c?.cui ?? "").trim(), partnerName: c?.legalName })}
          withCode
          width={460}
          label={t("gl.partner.selectPlaceholder")}
          placeholder={t("gl.partner.selectPlaceholder")}
          changeTitle={t("gl.partner.change")}
        />
      </div>
      {cui === "" ? (
        <Empty text={t("gl.partner.empty")} testId="partner-none" />
      ) : ledger.isPending ? (
        <Loading text={t("gl.partner.loading")} />
      ) : !ledger.data ? null : ledger.data.length === 0 ? (
        <Empty text={t("gl.partner.noMovements")} testId="partner-empty" />
      ) : (
        <LedgerCards ledgers={ledger.data} />
      )}
    </div>
  );
}

// ---------------------------------------------------------------------------------------

/** The profit-and-loss statement of the month, shared by its tab and the closings tab. */
export function usePnl(props: TabProps) {
  const { t } = useTranslation();
  const { companyId, periodFrom, periodTo, refresh } = props;
  return useTabQuery(
    ledgerKeys.tab("pnl", companyId, periodFrom, periodTo, refresh),
    true,
    () => api.gl.profitAndLoss(companyId, periodFrom, periodTo),
    t("gl.notify.pnlError"),
  );
}

const PNL_ROW = "px-3 py-1.5 border-b border-b-(--border) text-[13px]";
const PNL_NUM = `${PNL_ROW} mono text-right tabular-nums whitespace-nowrap`;

/** A section of the statement: a heading line with the section's total, then one row per account. */
function pnlSection(key: string, title: string, total: string, lines: readonly PnlLine[]): RowGroup<PnlLine> {
  return { key, heading: { label: title, cells: { amount: formatMoney(total) }, className: "bg-(--accent-soft) font-semibold" }, rows: lines };
}

export function PnlTab(props: TabProps) {
  const { t } = useTranslation();
  const pnl = usePnl(props);
  const p = pnl.data;
  const micro = p?.taxRegime === "micro";
  const netOk = p ? parseAmount(p.netResult) >= 0 : true;
  const empty = p && p.revenueLines.length === 0 && p.expenseLines.length === 0;
  const row = PNL_ROW;
  const num = PNL_NUM;
  return (
    <div className="gap-3 flex flex-col" data-testid="tab-pnl">
      <div className="gap-2 flex items-center flex-wrap">
        <h3 className="m-0 text-[15px] font-semibold">{t("gl.pnl.title", { period: props.period })}</h3>
        {p && (
          <span className="text-[12.5px] text-(--text-dim) flex-1">
            {micro ? t("gl.pnl.regimeMicro") : t("gl.pnl.regimeProfit")} · OMFP 1802/2014
          </span>
        )}
        {p && (
          <span data-testid="pnl-net-chip">
            <Chip kind={netOk ? "paid" : "late"}>{t("gl.pnl.netChip", { amount: netOk ? `+${formatMoney(p.netResult)}` : formatMoney(p.netResult) })}</Chip>
          </span>
        )}
      </div>
      {pnl.isPending && pnl.fetchStatus !== "idle" ? (
        <Loading text={t("gl.common.loading")} />
      ) : !p || empty ? (
        p ? <Empty text={t("gl.pnl.empty")} testId="pnl-empty" /> : null
      ) : (
        <>
          <div className="card p-0 overflow-x-auto">
            <DataTable
              noHead
              className={table}
              cellClass={PNL_ROW}
              testId="pnl-table"
              groups={[pnlSection("revenue", t("gl.pnl.revenues"), p.totalRevenue, p.revenueLines), pnlSection("expense", t("gl.pnl.expenses"), p.totalExpense, p.expenseLines)]}
              columns={[
                { key: "code", header: null, className: "w-[80px]", cell: (l) => <CodeTag>{l.code}</CodeTag> },
                { key: "name", header: null, cell: (l) => l.name },
                { key: "amount", header: null, align: "right", className: "mono whitespace-nowrap", cell: (l) => formatMoney(l.amount) },
              ]}
              rowKey={(l) => l.code}
              rowTestId={() => "pnl-line"}
              // The results under the sections, their labels across the code and name columns.
              foot={
                <>
                  <tr className="font-semibold">
                    <td className={row} colSpan={2}>
                      {t("gl.pnl.grossResult")}
                    </td>
                    <td className={num}>{formatMoney(p.grossResult)}</td>
                  </tr>
                  <tr>
                    <td className={row} colSpan={2}>
                      {micro ? t("gl.pnl.taxIncome") : t("gl.pnl.taxProfit")} {p.incomeTaxEstimated ? t("gl.pnl.estimatedParen") : t("gl.pnl.recordedParen")}
                    </td>
                    <td className={num}>{formatMoney(p.incomeTax)}</td>
                  </tr>
                  <tr className="font-bold" data-testid="pnl-net">
                    <td className={row} colSpan={2}>
                      {t("gl.pnl.netResult")}
                    </td>
                    <td className={`${num} ${netOk ? "text-(--accent-green)" : "text-(--danger)"}`}>{formatMoney(p.netResult)}</td>
                  </tr>
                </>
              }
            />
          </div>
          {p.incomeTaxEstimated && (
            <p className={`${dimText} text-[12.5px]`} data-testid="pnl-note">
              {t("gl.pnl.estimateNote", { basis: micro ? t("gl.pnl.basisMicro") : t("gl.pnl.basisProfit"), rows: p.closingEntries.length })}
            </p>
          )}
        </>
      )}
    </div>
  );
}
