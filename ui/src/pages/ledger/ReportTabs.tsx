// The read-only tabs of the ledger page: journal register, trial balance, general ledger,
// partner ledger and profit and loss.

import { useEffect } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { CompactPageButtons, SearchInput } from "../../components/ListParts";
import { api } from "../../lib/api";
import { useDebounced } from "../../lib/useDebounced";
import { formatMoney } from "../../lib/format";
import { notify } from "../../lib/invoke";
import { Chip } from "../../components/parts";
import { DataTable } from "../../components/kit";
import { Amount, CodeTag, Dash, table, td, tdNum, tdTight, useTabQuery, type TabProps } from "./bits";
import { ledgerKeys } from "../../lib/queries/ledger";
import { balanceChecks, documentInWords, glDate, monthKey, pageView, REGISTER_PAGE_SIZE, REGISTER_SEARCH_DELAY_MS } from "./ledgerRules";
import { Toolbar, Loading, Empty } from "./reportParts";

// The register's and the balance's cells keep the ledger's denser padding, top-aligned for
// the rows whose explanation or document runs over two lines, beside the kit's own.
const registerTable = `${table} text-[12.5px]`;
const registerHead = "px-2!";
const registerCell = "px-2! py-1.5! align-top!";
// The trial balance's eight amount columns sit closer together.
const tightHead = "px-1! last:pr-3!";
const tightCell = "px-1! py-1.5! align-top! text-[11.5px] whitespace-nowrap last:pr-3!";

export function JournalTab(props: TabProps) {
  const { t } = useTranslation();
  const { companyId, periodFrom, periodTo, refresh } = props;
  const { search, page } = props.view;
  const setPage = (n: number) => props.setView({ page: n });
  const typed = search.trim();
  // A busy month holds tens of thousands of rows: the register is read a page at a time, its totals and
  // row count from the whole month. A search is made by the backend, which answers a page of the rows
  // found and their number; it is asked once the typing pauses, the rows shown staying until then.
  const settled = useDebounced(typed, REGISTER_SEARCH_DELAY_MS);
  const searching = settled !== "";
  const asked = Math.max(1, page);
  const pageKey = ledgerKeys.tab("journal-page", companyId, periodFrom, periodTo, refresh);
  const register = useTabQuery(
    ledgerKeys.tabSearchPage("journal-page", companyId, periodFrom, periodTo, refresh, asked, settled),
    settled === typed,
    () =>
      searching
        ? api.gl.journalRegisterSearch(companyId, periodFrom, periodTo, (asked - 1) * REGISTER_PAGE_SIZE, REGISTER_PAGE_SIZE, settled)
        : api.gl.journalRegisterPage(companyId, periodFrom, periodTo, (asked - 1) * REGISTER_PAGE_SIZE, REGISTER_PAGE_SIZE),
    t("gl.notify.journalError"),
    (key) => pageKey.every((part, i) => key[i] === part),
  );
  const monthName = t(monthKey(props.month.month));
  const shownRows = register.data?.rows ?? [];
  const keptCount = register.data?.totalRows ?? 0;
  const view = pageView(keptCount, page, REGISTER_PAGE_SIZE);
  // A page past the last (the month changed under it, postings were removed, fewer rows were found) goes to the last one.
  const outOfRange = register.data !== undefined && !register.isPlaceholderData && view.page !== asked;
  useEffect(() => {
    if (outOfRange) props.setView({ page: view.page });
  }, [outOfRange, view.page]); // eslint-disable-line react-hooks/exhaustive-deps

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
      ) : !register.data ? null : !searching && keptCount === 0 ? (
        <Empty text={t("gl.journal.empty", { month: monthName.toLowerCase() })} testId="journal-empty" />
      ) : keptCount === 0 ? (
        <Empty text={t("gl.journal.emptySearch")} testId="journal-empty-search" />
      ) : (
        <div className="card p-0 overflow-x-auto">
          <DataTable
            rows={shownRows}
            rowKey={(r) => String(r.nrCrt)}
            rowTestId={() => "journal-row"}
            testId="journal-table"
            className={registerTable}
            columns={[
              { key: "nr", header: t("gl.journal.th.nr"), align: "right", headClassName: `${registerHead} w-[44px]`, className: `${registerCell} whitespace-nowrap text-(--text-dim)`, cell: (r) => r.nrCrt },
              { key: "date", header: t("gl.journal.th.date"), headClassName: registerHead, className: `${registerCell} whitespace-nowrap`, cell: (r) => glDate(r.date) },
              {
                key: "document",
                header: t("gl.journal.th.document"),
                headClassName: registerHead,
                className: `${registerCell} mono text-[11.5px] max-w-[220px] wrap-anywhere`,
                cell: (r) => (
                  <>
                    {r.document ? documentInWords(r.document) : <Dash />}
                    {r.documentDate ? <span className="text-(--text-dim)"> / {glDate(r.documentDate)}</span> : null}
                  </>
                ),
              },
              {
                key: "explanation",
                header: t("gl.journal.th.explanation"),
                headClassName: registerHead,
                className: `${registerCell} min-w-[120px]`,
                cell: (r) => (
                  <>
                    {r.explanation}
                    {r.partner ? <div className="text-[11.5px] text-(--text-dim)">{r.partner}</div> : null}
                  </>
                ),
              },
              { key: "debitAccount", header: t("gl.journal.th.debitAcc"), headClassName: registerHead, className: `${registerCell} mono`, cell: (r) => r.debitAccount || <Dash /> },
              { key: "creditAccount", header: t("gl.journal.th.creditAcc"), headClassName: registerHead, className: `${registerCell} mono`, cell: (r) => r.creditAccount || <Dash /> },
              { key: "debit", header: t("gl.journal.th.debitAmt"), align: "right", headClassName: registerHead, className: `${registerCell} whitespace-nowrap`, cell: (r) => <Amount value={r.debit} /> },
              { key: "credit", header: t("gl.journal.th.creditAmt"), align: "right", headClassName: registerHead, className: `${registerCell} whitespace-nowrap`, cell: (r) => <Amount value={r.credit} /> },
            ]}
            // The month's turnover and whether it balances, the label across the first six columns; not
            // while searching, when the rows shown are not the month's.
            foot={
              !searching && (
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
              )
            }
          />
          <div className="px-3 py-2 gap-2 flex items-center flex-wrap text-[12.5px] text-(--text-dim)" data-testid="journal-pager">
            <span className="flex-1">
              {t("gl.journal.pagerShowing")} {view.first}–{view.last} {t("gl.journal.pagerOf")} {keptCount}{" "}
              {t("gl.journal.pagerNotes", { month: monthName.toLowerCase(), year: props.month.year })}
            </span>
            <CompactPageButtons view={view} onPage={setPage} prevLabel={t("gl.journal.prevPage")} nextLabel={t("gl.journal.nextPage")} />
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
    ledgerKeys.tab("balance", companyId, periodFrom, periodTo, refresh),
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
          <DataTable
            rows={tb.rows}
            rowKey={(r) => r.accountCode}
            rowTestId={() => "balance-row"}
            rowData={(r) => ({ code: r.accountCode })}
            testId="balance-table"
            className={registerTable}
            columns={[
              {
                key: "account",
                header: t("gl.balance.th.account"),
                headClassName: registerHead,
                className: `${registerCell} min-w-[110px]`,
                cell: (r) => (
                  <>
                    <CodeTag>{r.accountCode}</CodeTag> <span className="text-[12px]">{r.accountName}</span>
                  </>
                ),
              },
              ...cols.map((c, i) => ({
                key: c,
                header: t(`gl.balance.th.${heads[i]}`),
                align: "right" as const,
                headClassName: tightHead,
                className: tightCell,
                cell: (r: (typeof tb.rows)[number]) => <Amount value={r[c]} />,
              })),
            ]}
            foot={
              <tr className="bg-(--accent-soft)" data-testid="balance-total">
                <td className={`${td} font-semibold`}>{t("gl.balance.total")}</td>
                {totals.map((v, i) => (
                  <td key={i} className={`${tdTight} font-semibold`}>
                    {formatMoney(v)}
                  </td>
                ))}
              </tr>
            }
          />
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
