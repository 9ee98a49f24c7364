// The read-only tabs of the ledger page: journal register, trial balance, general ledger,
// partner ledger and profit and loss.

import { useQuery } from "@tanstack/react-query";
import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { PageButtons, SearchInput } from "../../components/ListParts";
import { api } from "../../lib/api";
import type { PnlLine } from "../../lib/api/accounting";
import type { AccountLedger } from "../../lib/api/types";
import { formatMoney, parseAmount } from "../../lib/format";
import { notify } from "../../lib/invoke";
import { Chip, dimText } from "../../components/parts";
import { Amount, CodeTag, Dash, GL_KEY, table, td, tdNum, tdTight, th, thNum, thTight, useTabQuery, type TabProps } from "./bits";
import {
  balanceChecks,
  closingOf,
  filterRegister,
  glDate,
  monthKey,
  openingOf,
  pageView,
  REGISTER_PAGE_SIZE,
} from "./ledgerRules";

function Toolbar({ title, children }: { title: string; children?: ReactNode }) {
  return (
    <div className="gap-2 flex items-center flex-wrap">
      <h3 className="m-0 text-[15px] font-semibold flex-1 min-w-[240px]">{title}</h3>
      {children}
    </div>
  );
}

function Loading({ text }: { text: string }) {
  return <p className={`${dimText} p-4`}>{text}</p>;
}

function Empty({ text, testId }: { text: string; testId?: string }) {
  return (
    <div className="card p-6 text-center" data-testid={testId}>
      <p className={dimText}>{text}</p>
    </div>
  );
}

// ---------------------------------------------------------------------------------------

export function JournalTab(props: TabProps) {
  const { t } = useTranslation();
  const { companyId, periodFrom, periodTo, refresh } = props;
  const { search, page } = props.view;
  const setPage = (n: number) => props.setView({ page: n });
  const register = useTabQuery(
    [GL_KEY, "journal", companyId, periodFrom, periodTo, refresh],
    true,
    () => api.gl.journalRegister(companyId, periodFrom, periodTo),
    t("gl.notify.journalError"),
  );
  const monthName = t(monthKey(props.month.month));
  const rows = register.data?.rows ?? [];
  const kept = filterRegister(rows, search);
  const view = pageView(kept.length, page, REGISTER_PAGE_SIZE);
  const shownRows = kept.slice((view.page - 1) * REGISTER_PAGE_SIZE, view.page * REGISTER_PAGE_SIZE);
  const searching = search.trim() !== "";

  return (
    <div className="gap-3 flex flex-col" data-testid="tab-journal">
      <Toolbar title={t("gl.journal.title", { period: props.period })}>
        <SearchInput value={search} label={t("gl.journal.search")} width={220} onChange={(value) => props.setView({ search: value, page: 1 })} />
        <button type="button" className="btn" onClick={() => notify.info(t("gl.common.soon"))}>
          <Icon name="dl" size={14} /> {t("gl.common.export")}
        </button>
      </Toolbar>
      {register.isPending && register.fetchStatus !== "idle" ? (
        <Loading text={t("gl.common.loading")} />
      ) : !register.data ? null : rows.length === 0 ? (
        <Empty text={t("gl.journal.empty", { month: monthName.toLowerCase() })} testId="journal-empty" />
      ) : kept.length === 0 ? (
        <Empty text={t("gl.journal.emptySearch")} testId="journal-empty-search" />
      ) : (
        <div className="card p-0 overflow-x-auto">
          <table className={table} data-testid="journal-table">
            <thead>
              <tr>
                <th className={`${thNum} w-[44px]`}>{t("gl.journal.th.nr")}</th>
                <th className={th}>{t("gl.journal.th.date")}</th>
                <th className={th}>{t("gl.journal.th.document")}</th>
                <th className={th}>{t("gl.journal.th.explanation")}</th>
                <th className={th}>{t("gl.journal.th.debitAcc")}</th>
                <th className={th}>{t("gl.journal.th.creditAcc")}</th>
                <th className={thNum}>{t("gl.journal.th.debitAmt")}</th>
                <th className={thNum}>{t("gl.journal.th.creditAmt")}</th>
              </tr>
            </thead>
            <tbody>
              {shownRows.map((r) => (
                <tr key={r.nrCrt} data-testid="journal-row">
                  <td className={`${tdNum} text-(--text-dim)`}>{r.nrCrt}</td>
                  <td className={`${td} whitespace-nowrap`}>{glDate(r.date)}</td>
                  <td className={`${td} mono text-[11.5px] max-w-[220px] wrap-anywhere`}>{r.document || <Dash />}</td>
                  <td className={`${td} min-w-[120px]`}>{r.explanation}</td>
                  <td className={`${td} mono`}>{r.debitAccount || <Dash />}</td>
                  <td className={`${td} mono`}>{r.creditAccount || <Dash />}</td>
                  <td className={tdNum}>
                    <Amount value={r.debit} />
                  </td>
                  <td className={tdNum}>
                    <Amount value={r.credit} />
                  </td>
                </tr>
              ))}
              {!searching && register.data && (
                <tr data-testid="journal-total" className="bg-(--accent-soft)">
                  <td className={`${td} font-semibold`} colSpan={6}>
                    {t("gl.journal.total")}{" "}
                    {register.data.balanced ? (
                      <span className="text-(--accent-green)">{t("gl.journal.balanced")}</span>
                    ) : (
                      <span className="text-(--danger) font-bold">{t("gl.journal.unbalanced")}</span>
                    )}
                  </td>
                  <td className={`${tdNum} font-semibold`}>{formatMoney(register.data.totalDebit)}</td>
                  <td className={`${tdNum} font-semibold`}>{formatMoney(register.data.totalCredit)}</td>
                </tr>
              )}
            </tbody>
          </table>
          <div className="px-3 py-2 gap-2 flex items-center flex-wrap text-[12.5px] text-(--text-dim)" data-testid="journal-pager">
            <span className="flex-1">
              {t("gl.journal.pagerShowing")} {view.first}–{view.last} {t("gl.journal.pagerOf")} {kept.length}{" "}
              {t("gl.journal.pagerNotes", { month: monthName.toLowerCase(), year: props.month.year })}
            </span>
            <PageButtons
              current={view.page}
              pages={view.pages}
              buttons={view.buttons}
              onPage={setPage}
              prevLabel={t("gl.journal.prevPage")}
              nextLabel={t("gl.journal.nextPage")}
              iconSize={14}
              buttonClass={(active) => `px-2 py-0 h-[26px] min-w-[26px] ${active ? "border-(--accent) font-bold" : "font-normal"}`}
            />
          </div>
        </div>
      )}
    </div>
  );
}

// ---------------------------------------------------------------------------------------

export function BalanceTab(props: TabProps) {
  const { t } = useTranslation();
  const { companyId, periodFrom, periodTo, refresh } = props;
  const balance = useTabQuery(
    [GL_KEY, "balance", companyId, periodFrom, periodTo, refresh],
    true,
    () => api.gl.trialBalance(companyId, periodFrom, periodTo),
    t("gl.notify.balanceError"),
  );
  const tb = balance.data;
  const checks = tb ? balanceChecks(tb) : null;
  const cols = ["openingDebit", "openingCredit", "periodDebit", "periodCredit", "totalDebit", "totalCredit", "closingDebit", "closingCredit"] as const;
  const totals = tb
    ? [
        tb.totalOpeningDebit,
        tb.totalOpeningCredit,
        tb.totalPeriodDebit,
        tb.totalPeriodCredit,
        tb.totalTotalDebit,
        tb.totalTotalCredit,
        tb.totalClosingDebit,
        tb.totalClosingCredit,
      ]
    : [];
  const heads = ["siD", "siC", "rulajD", "rulajC", "totalD", "totalC", "sfD", "sfC"];

  return (
    <div className="gap-3 flex flex-col" data-testid="tab-balance">
      <Toolbar title={t("gl.balance.title", { date: glDate(periodTo) })}>
        <button type="button" className="btn" onClick={() => notify.info(t("gl.common.soon"))}>
          <Icon name="dl" size={14} /> {t("gl.common.exportXlsx")}
        </button>
      </Toolbar>
      {balance.isPending && balance.fetchStatus !== "idle" ? (
        <Loading text={t("gl.common.loading")} />
      ) : !tb ? null : tb.rows.length === 0 ? (
        <Empty text={t("gl.balance.empty")} testId="balance-empty" />
      ) : (
        <div className="card p-0 overflow-x-auto">
          <table className={table} data-testid="balance-table">
            <thead>
              <tr>
                <th className={th}>{t("gl.balance.th.account")}</th>
                {heads.map((h) => (
                  <th key={h} className={thTight}>
                    {t(`gl.balance.th.${h}`)}
                  </th>
                ))}
              </tr>
            </thead>
            <tbody>
              {tb.rows.map((r) => (
                <tr key={r.accountCode} data-testid="balance-row" data-code={r.accountCode}>
                  <td className={`${td} min-w-[110px]`}>
                    <CodeTag>{r.accountCode}</CodeTag> <span className="text-[12px]">{r.accountName}</span>
                  </td>
                  {cols.map((c) => (
                    <td key={c} className={tdTight}>
                      <Amount value={r[c]} />
                    </td>
                  ))}
                </tr>
              ))}
              <tr className="bg-(--accent-soft)" data-testid="balance-total">
                <td className={`${td} font-semibold`}>{t("gl.balance.total")}</td>
                {totals.map((v, i) => (
                  <td key={i} className={`${tdTight} font-semibold`}>
                    {formatMoney(v)}
                  </td>
                ))}
              </tr>
            </tbody>
          </table>
        </div>
      )}
      {tb && tb.rows.length > 0 && checks && (
        <div className="gap-2 flex flex-wrap" data-testid="balance-chips">
          {checks.map((ok, i) => (
            <span key={i} data-testid={`eq${i + 1}`} data-ok={ok}>
              <Chip kind={ok ? "paid" : "late"}>
                <Icon name={ok ? "check" : "triangle"} size={12} /> {t(`gl.balance.eq${i + 1}`)}
              </Chip>
            </span>
          ))}
        </div>
      )}
    </div>
  );
}

// ---------------------------------------------------------------------------------------

function LedgerCards({ ledgers }: { ledgers: readonly AccountLedger[] }) {
  const { t } = useTranslation();
  return (
    <div className="gap-3 flex flex-col">
      {ledgers.map((l) => (
        <section key={l.accountCode} className="card p-0 overflow-x-auto" data-testid="ledger-card" data-code={l.accountCode}>
          <div className="px-3 py-2.5 gap-2 border-b border-b-(--border) flex items-center flex-wrap">
            <CodeTag>{l.accountCode}</CodeTag>
            <span className="font-semibold text-[13.5px] flex-1 min-w-[160px]">{l.accountName}</span>
            <span className="text-[12.5px] text-(--text-dim)">
              {t("gl.ledger.openingBalance")} <span className="mono tabular-nums text-(--text)" data-testid="opening">{openingOf(l)}</span>
            </span>
          </div>
          <table className={table}>
            <thead>
              <tr>
                <th className={th}>{t("gl.ledger.th.date")}</th>
                <th className={th}>{t("gl.ledger.th.document")}</th>
                <th className={th}>{t("gl.ledger.th.explanation")}</th>
                <th className={th}>{t("gl.ledger.th.contra")}</th>
                <th className={thNum}>{t("gl.ledger.th.debit")}</th>
                <th className={thNum}>{t("gl.ledger.th.credit")}</th>
                <th className={thNum}>{t("gl.ledger.th.balance")}</th>
              </tr>
            </thead>
            <tbody>
              {l.entries.map((e, i) => (
                <tr key={i} data-testid="ledger-entry">
                  <td className={`${td} whitespace-nowrap`}>{glDate(e.date)}</td>
                  <td className={`${td} mono text-[11.5px] max-w-[220px] wrap-anywhere`}>{e.document || <Dash />}</td>
                  <td className={`${td} min-w-[120px]`}>{e.explanation}</td>
                  <td className={`${td} mono`}>{e.contra || <Dash />}</td>
                  <td className={tdNum}>
                    <Amount value={e.debit} />
                  </td>
                  <td className={tdNum}>
                    <Amount value={e.credit} />
                  </td>
                  <td className={tdNum}>
                    {formatMoney(e.balance)} {e.balanceSide}
                  </td>
                </tr>
              ))}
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
            </tbody>
          </table>
        </section>
      ))}
    </div>
  );
}

export function GeneralLedgerTab(props: TabProps) {
  const { t } = useTranslation();
  const { companyId, periodFrom, periodTo, refresh } = props;
  const ledger = useTabQuery(
    [GL_KEY, "ledger", companyId, periodFrom, periodTo, refresh],
    true,
    () => api.gl.generalLedger(companyId, periodFrom, periodTo),
    t("gl.notify.ledgerError"),
  );
  return (
    <div className="gap-3 flex flex-col" data-testid="tab-ledger">
      {ledger.isPending && ledger.fetchStatus !== "idle" ? (
        <Loading text={t("gl.common.loading")} />
      ) : !ledger.data ? null : ledger.data.length === 0 ? (
        <Empty text={t("gl.ledger.empty")} testId="ledger-empty" />
      ) : (
        <LedgerCards ledgers={ledger.data} />
      )}
    </div>
  );
}

export function PartnerTab(props: TabProps) {
  const { t } = useTranslation();
  const { companyId, periodFrom, periodTo, refresh } = props;
  const cui = props.view.partnerCui;
  const partners = useQuery({
    queryKey: [GL_KEY, "partners", companyId],
    queryFn: () => api.contacts.list({ companyId }),
    staleTime: Infinity,
    retry: false,
  });
  const ledger = useTabQuery(
    [GL_KEY, "partner", companyId, cui, periodFrom, periodTo, refresh],
    cui !== "",
    () => api.gl.partnerLedger(companyId, cui, periodFrom, periodTo),
    t("gl.partner.error"),
  );
  const withCui = (partners.data ?? []).filter((c) => (c.cui ?? "").trim() !== "");
  return (
    <div className="gap-3 flex flex-col" data-testid="tab-partner">
      <select className="input max-w-[460px]" value={cui} aria-label={t("gl.partner.selectPlaceholder")} onChange={(e) => props.setView({ partnerCui: e.target.value })} data-testid="partner-select">
        <option value="">{t("gl.partner.selectPlaceholder")}</option>
        {withCui.map((c) => (
          <option key={c.id} value={c.cui ?? ""}>
            {c.legalName} ({c.cui})
          </option>
        ))}
      </select>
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
    [GL_KEY, "pnl", companyId, periodFrom, periodTo, refresh],
    true,
    () => api.gl.profitAndLoss(companyId, periodFrom, periodTo),
    t("gl.notify.pnlError"),
  );
}

const PNL_ROW = "px-3 py-1.5 border-b border-b-(--border) text-[13px]";
const PNL_NUM = `${PNL_ROW} mono text-right tabular-nums whitespace-nowrap`;

/** A heading row with the section's total, then one row per account. */
function PnlSection({ title, total, lines }: { title: string; total: string; lines: readonly PnlLine[] }) {
  return (
    <>
      <tr className="bg-(--accent-soft) font-semibold">
        <td className={PNL_ROW} colSpan={2}>
          {title}
        </td>
        <td className={PNL_NUM}>{formatMoney(total)}</td>
      </tr>
      {lines.map((l) => (
        <tr key={l.code} data-testid="pnl-line">
          <td className={`${PNL_ROW} w-[80px]`}>
            <CodeTag>{l.code}</CodeTag>
          </td>
          <td className={PNL_ROW}>{l.name}</td>
          <td className={PNL_NUM}>{formatMoney(l.amount)}</td>
        </tr>
      ))}
    </>
  );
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
            <table className={table} data-testid="pnl-table">
              <tbody>
                <PnlSection title={t("gl.pnl.revenues")} total={p.totalRevenue} lines={p.revenueLines} />
                <PnlSection title={t("gl.pnl.expenses")} total={p.totalExpense} lines={p.expenseLines} />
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
              </tbody>
            </table>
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
