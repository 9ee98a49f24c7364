// One opened statement: its balances, its lines and the invoices each line may settle.

import { useCallback, useEffect, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { api } from "../../lib/api";
import type { BankTransaction, MatchSuggestion } from "../../lib/api/treasury";
import { formatMoney, parseAmount } from "../../lib/format";
import { errorText, notify } from "../../lib/invoke";
import { listTd as td, listTh as th, listThNum as thNum, numCell } from "../../components/DocumentParts";
import { Chip } from "../../components/parts";
import { lineCounts, statementCurrency } from "./bankRules";
import { shortDate, type Opened, EmptyRow } from "./bankImportParts";

export function StatementCard({ opened }: { opened: Opened }) {
  const { t } = useTranslation();
  const s = opened.statement;
  const cur = statementCurrency(s);
  const money = (v: string) => `${formatMoney(v)}${cur ? ` ${cur}` : ""}`;
  const cell = (label: string, value: ReactNode, testId?: string) => (
    <div className="gap-0.5 flex flex-col min-w-[140px]">
      <span className="text-[12px] text-(--text-dim)">{label}</span>
      <span className="font-semibold tabular-nums" data-testid={testId}>
        {value}
      </span>
    </div>
  );
  return (
    <div className="card p-0" data-testid="bank-statement-card">
      <div className="p-4 gap-6 flex flex-wrap">
        {cell(t("bankImport.ref"), s.statementRef || "—")}
        {cell(t("bankImport.date"), shortDate(s.statementDate))}
        {cell(t("bankImport.opening"), money(s.openingBalance), "bank-opening")}
        {cell(t("bankImport.closing"), money(s.closingBalance), "bank-closing")}
        {cell(
          t("bankImport.integrity"),
          opened.integrityOk === null || opened.integrityOk === undefined ? (
            t("bankImport.integrityNone")
          ) : opened.integrityOk ? (
            <span className="text-(--accent-green)">✓ OK</span>
          ) : (
            <span className="text-(--danger)">{"⚠ "}{t("bankImport.integrityFail")}</span>
          ),
          "bank-integrity",
        )}
      </div>
      {opened.warnings.length > 0 && (
        <div className="px-4 py-2.5 border-t border-t-(--border) text-[12.5px] text-(--warn)" data-testid="bank-warnings">
          {opened.warnings.map((w, i) => (
            <div key={i}>{`⚠ ${w}`}</div>
          ))}
        </div>
      )}
    </div>
  );
}

export function StatementPanel({ companyId, opened }: { companyId: string; opened: Opened }) {
  const { t } = useTranslation();
  const [lines, setLines] = useState<BankTransaction[] | null>(null);
  const statementId = opened.statement.id;

  const load = useCallback(async () => {
    try {
      setLines(await api.bankImport.listTransactions(statementId, companyId));
    } catch (e) {
      notify.error(errorText(e, t("bankImport.loadError")));
      setLines((old) => old ?? []);
    }
  }, [statementId, companyId, t]);

  useEffect(() => {
    setLines(null);
    void load();
  }, [load]);

  const counts = lineCounts(lines ?? []);
  const cols = 5;
  return (
    <>
      <StatementCard opened={opened} />
      {lines && (
        <div className="gap-2 flex flex-wrap text-[12.5px]" data-testid="bank-counters">
          <Chip kind="paid">
            {counts.MATCHED} {t("bankImport.matched")}
          </Chip>
          <Chip kind="wait">
            {counts.UNMATCHED} {t("bankImport.unmatched")}
          </Chip>
          <Chip kind="sent">
            {counts.IGNORED} {t("bankImport.ignored")}
          </Chip>
        </div>
      )}
      <div className="card p-0">
        <table className="w-full border-collapse" data-testid="bank-lines">
          <thead>
            <tr>
              <th className={th}>{t("bankImport.colDate")}</th>
              <th className={th}>{t("bankImport.colCounterparty")}</th>
              <th className={th}>{t("bankImport.colReference")}</th>
              <th className={thNum}>{t("bankImport.colAmount")}</th>
              <th className={th}>{t("bankImport.colStatus")}</th>
            </tr>
          </thead>
          <tbody>
            {lines === null ? (
              <tr>
                <td colSpan={cols} className="p-4 text-(--text-dim)">
                  {t("gl.common.loading")}
                </td>
              </tr>
            ) : lines.length === 0 ? (
              <EmptyRow cols={cols} title={t("bankImport.noTxns")} hint={t("bankImport.emptyStatementsHint")} />
            ) : (
              lines.map((l) => <TransactionRow key={l.id} line={l} companyId={companyId} onChanged={load} />)
            )}
          </tbody>
        </table>
      </div>
    </>
  );
}

export const STATUS_CHIP: Record<string, "paid" | "wait" | "sent"> = { MATCHED: "paid", UNMATCHED: "wait", IGNORED: "sent" };

export function TransactionRow({ line, companyId, onChanged }: { line: BankTransaction; companyId: string; onChanged: () => Promise<void> }) {
  const { t, i18n } = useTranslation();
  const [busy, setBusy] = useState(false);
  const [expanded, setExpanded] = useState(false);
  const amount = parseAmount(line.amount);
  const negative = amount < 0;

  const run = async (action: () => Promise<unknown>, ok: string, fallback: string) => {
    setBusy(true);
    try {
      await action();
      notify.success(ok);
      await onChanged();
    } catch (e) {
      notify.error(errorText(e, fallback));
    } finally {
      setBusy(false);
    }
  };
  const confirm = (s: MatchSuggestion) =>
    run(
      () => api.bankImport.matchTxn({ txnId: line.id, companyId, invoiceId: s.invoiceId, direction: s.direction }),
      t("bankImport.matchedOk"),
      t("bankImport.matchError"),
    );
  const unmatch = () => run(() => api.bankImport.unmatchTxn(line.id, companyId), t("bankImport.unmatchedOk"), t("bankImport.unmatchError"));
  const ignore = () => run(() => api.bankImport.ignoreTxn(line.id, companyId), t("bankImport.ignoredOk"), t("bankImport.ignoreError"));

  const statusKey = `bankImport.status.${line.status}`;
  const statusText = i18n.exists(statusKey) ? t(statusKey) : line.status;
  const settled = line.status !== "UNMATCHED";
  return (
    <>
      <tr
        className={`cursor-pointer ${settled ? "bg-(--bg-subtle) text-(--text-dim)" : "hover:bg-(--bg-hover)"}`}
        style={{ opacity: busy ? 0.5 : 1 }}
        data-testid="bank-line"
        data-status={line.status}
        onClick={() => setExpanded((x) => !x)}
      >
        <td className={`${td} whitespace-nowrap`}>{shortDate(line.bookingDate)}</td>
        <td className={td}>{line.counterpartyName || "—"}</td>
        <td className={`${td} max-w-[340px]`}>
          <span className="block overflow-hidden text-ellipsis whitespace-nowrap" title={line.reference ?? ""}>
            {line.reference || "—"}
          </span>
        </td>
        <td className={`${td} ${numCell} ${negative ? "text-(--danger)" : ""}`} data-testid="bank-line-amount">
          {negative ? "" : "+"}
          {formatMoney(line.amount)} {line.currency}
        </td>
        <td className={`${td} whitespace-nowrap`}>
          <span className="gap-2 inline-flex items-center">
            <Chip kind={STATUS_CHIP[line.status] ?? "sent"}>{statusText}</Chip>
            {line.status === "UNMATCHED" && line.suggestions.length > 0 && (
              <span className="text-[12px] text-(--accent)">
                {t("bankImport.suggestions", { count: line.suggestions.length })}
              </span>
            )}
            {line.status === "MATCHED" && (
              <button
                type="button"
                className="btn small"
                disabled={busy}
                data-testid="bank-unmatch"
                onClick={(e) => {
                  e.stopPropagation();
                  void unmatch();
                }}
              >
                {t("bankImport.unmatch")}
              </button>
            )}
          </span>
        </td>
      </tr>
      {expanded && line.status === "UNMATCHED" && (
        <tr data-testid="bank-line-detail" style={{ opacity: busy ? 0.5 : 1 }}>
          <td colSpan={5} className="px-4 py-3 border-b border-b-(--border) bg-(--bg-subtle)">
            {line.suggestions.length > 0 ? (
              <div className="gap-2 flex flex-col">
                <span className="text-[12.5px] font-semibold">{t("bankImport.suggestTitle")}</span>
                {line.suggestions.map((s) => {
                  const high = s.confidence === "HIGH" || s.confidence === "EXACT";
                  return (
                    <div
                      key={s.invoiceId}
                      className="px-3 py-2 gap-3 flex flex-wrap items-center rounded-[8px] bg-(--bg-content) text-[13px]"
                      style={{ border: `1px solid ${high ? "var(--accent)" : "var(--border)"}` }}
                      data-testid="bank-suggestion"
                      data-confidence={s.confidence}
                    >
                      <span className="mono text-(--text-dim)">{s.direction === "issued" ? "4111" : "401"}</span>
                      <span className="mono font-semibold">{s.invoiceNumber ?? t("bankImport.noNumber")}</span>
                      {s.partnerName && <span>{s.partnerName}</span>}
                      <span className="tabular-nums">{formatMoney(s.outstanding)}</span>
                      <span className={`text-[11px] font-bold ${high ? "text-(--accent)" : "text-(--text-dim)"}`}>{t(s.confidence === "EXACT" ? "bankImport.confidenceExact" : high ? "bankImport.confidenceHigh" : "bankImport.confidenceLow")}</span>
                      <button type="button" className="btn primary small ml-auto" disabled={busy} onClick={() => void confirm(s)} data-testid="bank-confirm">
                        {t("bankImport.confirm")}
                      </button>
                    </div>
                  );
                })}
              </div>
            ) : (
              <span className="text-[12.5px] text-(--text-dim)">{t("bankImport.noSuggestions")}</span>
            )}
            <div className="mt-2">
              <button type="button" className="btn small" disabled={busy} onClick={() => void ignore()} data-testid="bank-ignore">
                <Icon name="xMark" size={13} />
                {t("bankImport.ignore")}
              </button>
            </div>
          </td>
        </tr>
      )}
    </>
  );
}
