// One opened statement: its balances, its lines and the invoices each line may settle.

import { useCallback, useEffect, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { api } from "../../lib/api";
import type { BankTransaction, MatchSuggestion } from "../../lib/api/treasury";
import { formatMoney, parseAmount } from "../../lib/format";
import { errorText, notify } from "../../lib/invoke";
import { DataTable, EmptyState, type Column } from "../../components/kit";
import { Chip } from "../../components/parts";
import { lineCounts, statementCurrency, statementDays } from "./bankRules";
import { shortDate, type Opened } from "./bankImportParts";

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
        {cell(t("bankImport.date"), statementDays(s), "bank-statement-days")}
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
  const { t, i18n } = useTranslation();
  const [lines, setLines] = useState<BankTransaction[] | null>(null);
  const [expanded, setExpanded] = useState<ReadonlySet<string>>(new Set());
  const [busy, setBusy] = useState<ReadonlySet<string>>(new Set());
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

  const toggle = (id: string, on: boolean) => (set: ReadonlySet<string>) => {
    const next = new Set(set);
    if (on) next.add(id);
    else next.delete(id);
    return next;
  };
  const run = async (line: BankTransaction, action: () => Promise<unknown>, ok: string, fallback: string) => {
    setBusy(toggle(line.id, true));
    try {
      await action();
      notify.success(ok);
      await load();
    } catch (e) {
      notify.error(errorText(e, fallback));
    } finally {
      setBusy(toggle(line.id, false));
    }
  };
  const confirm = (line: BankTransaction, s: MatchSuggestion) =>
    run(
      line,
      () => api.bankImport.matchTxn({ txnId: line.id, companyId, invoiceId: s.invoiceId, direction: s.direction }),
      t("bankImport.matchedOk"),
      t("bankImport.matchError"),
    );
  const unmatch = (line: BankTransaction) =>
    run(line, () => api.bankImport.unmatchTxn(line.id, companyId), t("bankImport.unmatchedOk"), t("bankImport.unmatchError"));
  const ignore = (line: BankTransaction) =>
    run(line, () => api.bankImport.ignoreTxn(line.id, companyId), t("bankImport.ignoredOk"), t("bankImport.ignoreError"));

  const columns: Column<BankTransaction>[] = [
    { key: "date", header: t("bankImport.colDate"), className: "whitespace-nowrap", cell: (l) => shortDate(l.bookingDate) },
    { key: "counterparty", header: t("bankImport.colCounterparty"), cell: (l) => l.counterpartyName || "—" },
    {
      key: "reference",
      header: t("bankImport.colReference"),
      className: "max-w-[340px]",
      cell: (l) => (
        <span className="block overflow-hidden text-ellipsis whitespace-nowrap" title={l.reference ?? ""}>
          {l.reference || "—"}
        </span>
      ),
    },
    {
      key: "amount",
      header: t("bankImport.colAmount"),
      align: "right",
      cellTestId: "bank-line-amount",
      cell: (l) => {
        const negative = parseAmount(l.amount) < 0;
        return (
          <span className={negative ? "text-(--danger)" : undefined}>
            {negative ? "" : "+"}
            {formatMoney(l.amount)} {l.currency}
          </span>
        );
      },
    },
    {
      key: "status",
      header: t("bankImport.colStatus"),
      className: "whitespace-nowrap",
      cell: (l) => {
        const statusKey = `bankImport.status.${l.status}`;
        return (
          <span className="gap-2 inline-flex items-center">
            <Chip kind={STATUS_CHIP[l.status] ?? "sent"}>{i18n.exists(statusKey) ? t(statusKey) : l.status}</Chip>
            {l.status === "UNMATCHED" && l.suggestions.length > 0 && (
              <span className="text-[12px] text-(--accent)">{t("bankImport.suggestions", { count: l.suggestions.length })}</span>
            )}
            {l.status === "MATCHED" && (
              <button
                type="button"
                className="btn small"
                disabled={busy.has(l.id)}
                data-testid="bank-unmatch"
                onClick={(e) => {
                  e.stopPropagation();
                  void unmatch(l);
                }}
              >
                {t("bankImport.unmatch")}
              </button>
            )}
          </span>
        );
      },
    },
  ];

  const counts = lineCounts(lines ?? []);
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
        <DataTable
          rows={lines ?? []}
          columns={columns}
          rowKey={(l) => l.id}
          rowTestId={() => "bank-line"}
          rowData={(l) => ({ status: l.status })}
          // A settled line is greyed; a line being changed fades until its answer comes.
          rowClassName={(l) => `${l.status !== "UNMATCHED" ? "bg-(--bg-subtle) text-(--text-dim)" : ""}${busy.has(l.id) ? " opacity-50" : ""}`.trim() || undefined}
          onRowOpen={(l) => setExpanded(toggle(l.id, !expanded.has(l.id)))}
          rowDetail={(l) =>
            expanded.has(l.id) && l.status === "UNMATCHED" ? (
              <LineChoices line={l} busy={busy.has(l.id)} onConfirm={(s) => void confirm(l, s)} onIgnore={() => void ignore(l)} />
            ) : null
          }
          rowDetailTestId="bank-line-detail"
          rowDetailClassName="px-4 py-3 border-b border-b-(--border) bg-(--bg-subtle)"
          query={{ isPending: lines === null, isError: false, error: null, refetch: () => {} }}
          loading={t("gl.common.loading")}
          empty={<EmptyState icon="archive" title={t("bankImport.noTxns")} hint={t("bankImport.emptyStatementsHint")} />}
          testId="bank-lines"
        />
      </div>
    </>
  );
}

export const STATUS_CHIP: Record<string, "paid" | "wait" | "sent"> = { MATCHED: "paid", UNMATCHED: "wait", IGNORED: "sent" };

/** An open line's choices: the invoices it may settle, each to confirm, and ignoring it. */
function LineChoices({ line, busy, onConfirm, onIgnore }: { line: BankTransaction; busy: boolean; onConfirm: (s: MatchSuggestion) => void; onIgnore: () => void }) {
  const { t } = useTranslation();
  return (
    <div className={busy ? "opacity-50" : undefined}>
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
                <button type="button" className="btn primary small ml-auto" disabled={busy} onClick={() => onConfirm(s)} data-testid="bank-confirm">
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
        <button type="button" className="btn small" disabled={busy} onClick={onIgnore} data-testid="bank-ignore">
          <Icon name="xMark" size={13} />
          {t("bankImport.ignore")}
        </button>
      </div>
    </div>
  );
}
