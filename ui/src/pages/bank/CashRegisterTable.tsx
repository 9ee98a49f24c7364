// The cash register's table: the month's days with their receipts, payments and balances.

import { useTranslation } from "react-i18next";
import type { AccountLedger } from "../../lib/api/accounting";
import { formatMoney, parseAmount } from "../../lib/format";
import { listTd as td, numCell } from "../../components/DocumentParts";
import { cashDocument, dayLabel, entryRate, foreignAmount, groupByDay, signedBalance } from "./bankRules";
import { type Account, Head, EmptyState, dash } from "./cashParts";

export function CashRegisterTable({ ledger, account, periodText }: { ledger: AccountLedger; account: Account; periodText: string }) {
  const { t } = useTranslation();
  const fx = account === "5314";
  const cols = fx ? 9 : 7;
  const lead = fx ? 6 : 4;
  const days = groupByDay(ledger.entries);
  const opening = parseAmount(ledger.openingDebit) - parseAmount(ledger.openingCredit);
  const closing = parseAmount(ledger.closingDebit) - parseAmount(ledger.closingCredit);
  return (
    <>
      <div className="doc-title text-center text-[16px] font-bold">{t("bank.title")}</div>
      <div className="doc-sub mb-3 text-center text-[12.5px] text-(--text-dim)">
        {fx ? t("bank.account5314") : t("bank.account5311")} · {periodText}
      </div>
      <table className="w-full border-collapse" data-testid="cash-table">
        <Head account={account} />
        <tbody>
          <tr className="opening font-semibold">
            <td className={td} colSpan={cols - 1}>
              {t("bank.soldInitial")}
            </td>
            <td className={`${td} ${numCell} num`}>{formatMoney(opening)}</td>
          </tr>
          {days.length === 0 && <EmptyState account={account} cols={cols} />}
          {days.map((d) => (
            <DayRows key={d.day} group={d} fx={fx} lead={lead} />
          ))}
          <tr className="total font-semibold">
            <td className={td} colSpan={lead}>
              {t("bank.soldFinal")}
            </td>
            <td className={`${td} ${numCell} num`}>{formatMoney(ledger.totalDebit)}</td>
            <td className={`${td} ${numCell} num`}>{formatMoney(ledger.totalCredit)}</td>
            <td className={`${td} ${numCell} num`}>{formatMoney(closing)}</td>
          </tr>
        </tbody>
      </table>
    </>
  );
}

export function DayRows({ group, fx, lead }: { group: ReturnType<typeof groupByDay>[number]; fx: boolean; lead: number }) {
  const { t } = useTranslation();
  const day = dayLabel(group.day);
  const documentText = (e: (typeof group.entries)[number]) => {
    const cash = cashDocument(e);
    if (!cash) return e.document || "—";
    return cash.receipt ? t("bank.receiptDocument", { number: cash.number }) : cash.number;
  };
  return (
    <>
      {group.entries.map((e, i) => (
        <tr key={i} data-testid="cash-entry">
          <td className={`${td} whitespace-nowrap`}>{day}</td>
          <td className={td}>{documentText(e)}</td>
          <td className={td}>{e.explanation || "—"}</td>
          <td className={`${td} mono`}>{e.contra || "—"}</td>
          {fx && (
            <>
              <td className={`${td} ${numCell} num`}>{foreignAmount(e)}</td>
              <td className={`${td} ${numCell} num`}>{entryRate(e)}</td>
            </>
          )}
          <td className={`${td} ${numCell} num`}>{dash(parseAmount(e.debit))}</td>
          <td className={`${td} ${numCell} num`}>{dash(parseAmount(e.credit))}</td>
          <td className={`${td} ${numCell} num`}>{formatMoney(signedBalance(e))}</td>
        </tr>
      ))}
      <tr className="subtotal bg-(--bg-subtle) font-semibold" data-testid="cash-day-total">
        <td className={td} colSpan={lead}>
          {t("bank.totalZi")} — {day}
        </td>
        <td className={`${td} ${numCell} num`}>{dash(group.debit)}</td>
        <td className={`${td} ${numCell} num`}>{dash(group.credit)}</td>
        <td className={`${td} ${numCell} num`}>{formatMoney(group.balance)}</td>
      </tr>
    </>
  );
}
