// The cash register: one month of account 5311 (cash in lei) or 5314 (cash in foreign
// currency) from the general ledger, grouped by day, with its printable document.

import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { ListHead, ListSubtitle, MessagePage } from "../../components/ListParts";
import { api } from "../../lib/api";
import type { AccountLedger } from "../../lib/api/accounting";
import { formatMoney, romaniaDay } from "../../lib/format";
import { errorText, notify } from "../../lib/invoke";
import { useAppStore } from "../../lib/store";
import { useCompanyName } from "../../lib/queries/companies";
import { Tabs } from "../../components/parts";
import { monthBounds, MONTH_KEYS, printDocument, printFileName, tiles, type Month } from "./bankRules";
import { CashRegisterTable } from "./CashRegisterTable";
import { type Account, Head, EmptyState } from "./cashParts";

export function CashRegisterScreen() {
  const { t } = useTranslation();
  const companyId = useAppStore((s) => s.activeCompanyId);
  if (!companyId) {
    return (
      <MessagePage testId="cash-register-page" title={t("bank.title")}>
        <p className="m-0 p-8 text-center text-(--text-dim) text-[13px]">{t("bank.noCompany")}</p>
      </MessagePage>
    );
  }
  return <Register companyId={companyId} />;
}

function useMonthName() {
  const { t } = useTranslation();
  return (m: Month) => `${t(`gl.months.${MONTH_KEYS[m.month - 1]}`)} ${m.year}`;
}

function MonthPicker(props: { value: Month; onChange: (m: Month) => void; onClose: () => void }) {
  const { t } = useTranslation();
  const monthName = useMonthName();
  const box = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const down = (e: MouseEvent) => {
      if (box.current && !box.current.contains(e.target as Node)) props.onClose();
    };
    document.addEventListener("mousedown", down);
    return () => document.removeEventListener("mousedown", down);
  }, [props]);
  const { year, month } = props.value;
  return (
    <div ref={box} className="card p-3 gap-2 flex flex-col absolute z-20 top-full mt-1 right-0 w-[260px]" data-testid="month-picker">
      <div className="flex items-center justify-between">
        <button type="button" className="icon-btn small" aria-label={t("bank.prevYear")} onClick={() => props.onChange({ year: year - 1, month })}>
          <Icon name="chevL" size={14} />
        </button>
        <b>{year}</b>
        <button type="button" className="icon-btn small" aria-label={t("bank.nextYear")} onClick={() => props.onChange({ year: year + 1, month })}>
          <Icon name="chevR" size={14} />
        </button>
      </div>
      <div className="gap-1 grid grid-cols-4">
        {MONTH_KEYS.map((key, i) => {
          const m = { year, month: i + 1 };
          const chosen = i + 1 === month;
          return (
            <button
              key={key}
              type="button"
              className={`btn small ${chosen ? "primary" : ""}`}
              title={monthName(m)}
              onClick={() => {
                props.onChange(m);
                props.onClose();
              }}
            >
              {t(`gl.months.${key}`).slice(0, 3)}
            </button>
          );
        })}
      </div>
    </div>
  );
}

function Register({ companyId }: { companyId: string }) {
  const { t } = useTranslation();
  const companyName = useCompanyName(companyId) ?? "";
  const monthName = useMonthName();
  const now = romaniaDay();
  const [period, setPeriod] = useState<Month>({ year: now.year, month: now.month });
  const [picker, setPicker] = useState(false);
  const [loading, setLoading] = useState(false);
  const [data, setData] = useState<{ "5311": AccountLedger | null; "5314": AccountLedger | null }>({ "5311": null, "5314": null });
  const [account, setAccount] = useState<Account>("5311");
  const table = useRef<HTMLDivElement>(null);
  const { from, to } = monthBounds(period);
  const key = `${companyId}|${from}`;

  useEffect(() => {
    let live = true;
    setData({ "5311": null, "5314": null });
    setLoading(true);
    // The two cash accounts alone: the month's whole general ledger would be read (and sent) for them.
    const ledgerOf = (code: Account) =>
      api.gl.accountLedger(companyId, from, to, code).then((found) => found.find((a) => a.accountCode === code) ?? null);
    Promise.all([ledgerOf("5311"), ledgerOf("5314")])
      .then(([lei, fx]) => {
        if (!live) return;
        setData({ "5311": lei, "5314": fx });
      })
      .catch((e: unknown) => {
        if (live) notify.error(errorText(e, t("bank.loadError")));
      })
      .finally(() => {
        if (live) setLoading(false);
      });
    return () => {
      live = false;
    };
    // The key is the company and the month's first day: nothing else reloads.
  }, [key]);

  const shown = data[account];
  const sums = tiles(shown);

  const print = async () => {
    const html = table.current?.innerHTML;
    if (!html) {
      notify.error(t("bank.printError"));
      return;
    }
    try {
      await api.declarations.openDocInBrowser(printDocument(t("bank.title"), html), printFileName(account, period));
    } catch (e) {
      notify.error(errorText(e, t("bank.printError")));
    }
  };

  const tile = (label: string, value: number, testId: string) => (
    <div className="card p-4 gap-1 flex flex-col min-w-[180px] flex-1" data-testid={testId}>
      <div className="text-[12.5px] text-(--text-dim)">{label}</div>
      <div className="text-[20px] font-semibold tabular-nums">{formatMoney(value)}</div>
    </div>
  );

  return (
    <section className="page" data-testid="cash-register-page">
      <ListHead title={t("bank.title")} subtitle={<ListSubtitle text={t("bank.sub")} companyName={companyName} />}>
        <div className="relative">
          <button type="button" className="btn" onClick={() => setPicker((x) => !x)} data-testid="cash-period">
            <Icon name="calendar" />
            {monthName(period)}
          </button>
          {picker && <MonthPicker value={period} onChange={setPeriod} onClose={() => setPicker(false)} />}
        </div>
        <button type="button" className="btn primary" disabled={loading || !shown} onClick={() => void print()} data-testid="cash-print">
          <Icon name="dl" />
          {t("bank.print")}
        </button>
      </ListHead>

      <Tabs<Account>
        value={account}
        onChange={setAccount}
        options={[
          { value: "5311", label: t("bank.toggle5311") },
          { value: "5314", label: t("bank.toggle5314") },
        ]}
      />

      <div className="gap-3 flex flex-wrap">
        {tile(t("bank.soldInitial"), sums.opening, "cash-opening")}
        {tile(t("bank.colIncasari"), sums.debit, "cash-debit")}
        {tile(t("bank.colPlati"), sums.credit, "cash-credit")}
        {tile(t("bank.soldFinal"), sums.closing, "cash-closing")}
      </div>

      <div className="card p-0 overflow-x-auto" data-testid="cash-register">
        {loading || !shown ? (
          <table className="w-full border-collapse">
            <Head account="5311" />
            <tbody>
              {loading ? (
                <tr>
                  <td colSpan={7} className="p-4 text-(--text-dim)">
                    {t("gl.common.loading")}
                  </td>
                </tr>
              ) : (
                <EmptyState account={account} cols={7} />
              )}
            </tbody>
          </table>
        ) : (
          <div ref={table} className="p-3">
            <CashRegisterTable ledger={shown} account={account} periodText={monthName(period)} />
          </div>
        )}
      </div>
    </section>
  );
}
