// The stock card ("fișa de magazie") of the selected product: its valuation method and
// stock account, manual receipts and issues, and the valued ledger of one location or
// of all of them.

import { useMutation } from "@tanstack/react-query";
import { useCallback, useMemo, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { DateField } from "../../components/DateField";
import { Icon } from "../../components/Icon";
import { NumberInput } from "../../components/NumberInput";
import { api } from "../../lib/api";
import type { Product } from "../../lib/api/types";
import { formatMoney } from "../../lib/format";
import { errorText, notify } from "../../lib/invoke";
import { useLocations, useStockCard, useStockRefresh } from "../../lib/queries/stock";
import { useAppStore } from "../../lib/store";
import { type Column } from "../../components/kit";
import { Chip, Tabs } from "../../components/parts";
import { localToday } from "../../lib/format";
import { cardDate, isPlainQuantity } from "../../lib/stockText";
import { type StockLedgerRow } from "../../lib/api/stockTypes";
import { cardRows, formatQty, methodOf, stockAccountOf } from "./productRules";
import { StockCardRows } from "./StockCardRows";

type Method = "CMP" | "FIFO" | "LIFO";

const call = api as unknown as {
  stockValuation: {
    recordReceipt: (input: Record<string, unknown>) => Promise<string | null>;
    recordIssue: (input: Record<string, unknown>) => Promise<string | null>;
    setValuation: (companyId: string, productId: string, method: string, stockAccount: string) => Promise<null>;
  };
};

function Labelled({ label, children, width }: { label: string; children: ReactNode; width?: number }) {
  return (
    <label className="gap-1 flex flex-col text-[12px] text-(--text-muted)" style={{ width }}>
      <span>{label}</span>
      {children}
    </label>
  );
}

export function StockCard({ product }: { product: Product }) {
  const { t } = useTranslation();
  const refreshStock = useStockRefresh();
  const company = useAppStore((s) => s.activeCompanyId) ?? "";
  const [tab, setTab] = useState<"in" | "out">("in");
  const [date, setDate] = useState(localToday());
  // Plain decimal text as the number fields read it; null while a field holds a text it refuses.
  const [qty, setQty] = useState<string | null>("");
  const [unitCost, setUnitCost] = useState<string | null>("");
  const [tried, setTried] = useState(false);
  const [doc, setDoc] = useState("");
  const [method, setMethod] = useState<Method>(methodOf(product));
  const [account, setAccount] = useState(stockAccountOf(product));
  const [gestiune, setGestiune] = useState<string | null>(null);

  const locations = useLocations(company);
  const ledger = useStockCard(company, product.id, gestiune);
  const reload = () => {
    refreshStock.moved();
    // A company's first movement makes its default location: every location list learns of it.
    void refreshStock.locations();
  };
  const shownAccount = account.trim() === "" ? "371" : account.trim();

  const valuation = useMutation({
    mutationFn: (m: Method) => call.stockValuation.setValuation(company, product.id, m, shownAccount),
    onSuccess: () => (notify.success(t("gestiuni.card.valuationUpdated")), reload()),
    onError: (e) => notify.error(errorText(e, t("gestiuni.card.valuationError"))),
  });
  const movement = useMutation({
    mutationFn: (kind: "in" | "out") => {
      const input: Record<string, unknown> = {
        companyId: company,
        productId: product.id,
        entryDate: date,
        qty: qty ?? "",
        docType: kind === "in" ? "NIR" : "BC",
      };
      if (kind === "in") input.unitCost = unitCost === null || unitCost === "" ? "0" : unitCost;
      if (doc.trim() !== "") input.docRef = doc.trim();
      if (gestiune) input.gestiuneId = gestiune;
      return kind === "in" ? call.stockValuation.recordReceipt(input) : call.stockValuation.recordIssue(input);
    },
    onSuccess: (warning, kind) => {
      notify.success(kind === "in" ? t("gestiuni.card.receiptRecorded") : t("gestiuni.card.issueRecorded"));
      if (typeof warning === "string" && warning !== "") notify.warn(warning);
      setQty("");
      setUnitCost("");
      setTried(false);
      setDoc("");
      reload();
    },
    onError: (e) => notify.error(errorText(e, t("gestiuni.card.movementError"))),
  });

  const pages = ledger.data?.pages;
  const rows = useMemo(() => cardRows(pages ?? []), [pages]);
  // The whole card's figures as its last page read gives them.
  const card = pages?.[pages.length - 1];
  const totalRows = card?.totalRows ?? 0;
  const { fetchNextPage } = ledger;
  const readMore = useCallback(() => void fetchNextPage(), [fetchNextPage]);
  const columns: Column<StockLedgerRow>[] = useMemo(() => {
    // The running figures of the card's last row are its balance: in bold.
    const running = (i: number) => (i === totalRows - 1 ? "mono font-semibold" : "mono");
    return [
      { key: "date", header: t("products.stock.cols.date"), cell: (r) => cardDate(r.entryDate) },
      {
        key: "kind",
        header: t("products.stock.cols.kind"),
        cell: (r) => `${r.direction === "IN" ? t("gestiuni.card.rowIn") : t("gestiuni.card.rowOut")}${r.document ? ` · ${r.document}` : ""}`,
      },
      {
        key: "qty",
        header: t("products.stock.cols.qty"),
        align: "right",
        className: "mono",
        cell: (r) => (
          <span style={{ color: r.direction === "IN" ? "var(--vr-success, #16a34a)" : "var(--vr-error, #dc2626)" }}>
            {r.direction === "IN" ? "+" : "-"}
            {formatQty(r.qty)}
          </span>
        ),
      },
      {
        key: "unitCost",
        header: t("products.stock.cols.unitCost"),
        align: "right",
        className: "mono",
        cell: (r) => (
          <>
            {formatMoney(r.unitCost)}
            {r.direction !== "IN" && method === "FIFO" && <span className="text-(--text-dim)"> (FIFO)</span>}
          </>
        ),
      },
      { key: "value", header: t("products.stock.cols.value"), align: "right", className: "mono", cell: (r) => formatMoney(r.value) },
      { key: "runQty", header: t("products.stock.cols.runQty"), align: "right", cell: (r, i) => <span className={running(i)}>{formatQty(r.runQty)}</span> },
      { key: "runValue", header: t("products.stock.cols.runValue"), align: "right", cell: (r, i) => <span className={running(i)}>{formatMoney(r.runValue)}</span> },
    ];
  }, [t, method, totalRows]);
  const many = (locations.data ?? []).length > 1;
  return (
    <section className="card p-4 gap-3 flex flex-col" data-testid="stock-card">
      <div className="gap-2.5 flex items-center flex-wrap">
        <h3 className="m-0 text-[14px] font-semibold flex-1 min-w-64">{t("products.stock.title", { name: product.name })}</h3>
        <Chip kind="sent">{t("products.stock.chip", { method, account: shownAccount })}</Chip>
        <select
          className="input w-[180px]"
          title={t("products.stock.methodTitle")}
          aria-label={t("products.stock.methodTitle")}
          value={method}
          disabled={valuation.isPending}
          onChange={(e) => {
            const m = e.target.value as Method;
            setMethod(m);
            valuation.mutate(m);
          }}
        >
          <option value="CMP">{t("products.stock.cmp")}</option>
          <option value="FIFO">FIFO</option>
          <option value="LIFO">LIFO</option>
        </select>
        <input
          className="input mono w-[80px]"
          title={t("products.stock.accountTitle")}
          aria-label={t("products.stock.accountTitle")}
          placeholder="371"
          value={account}
          onChange={(e) => setAccount(e.target.value)}
          onBlur={() => valuation.mutate(method)}
        />
        {many && (
          <select
            className="input w-[220px]"
            title={t("gestiuni.card.gestiune")}
            aria-label={t("gestiuni.card.gestiune")}
            value={gestiune ?? ""}
            onChange={(e) => setGestiune(e.target.value === "" ? null : e.target.value)}
          >
            <option value="">{t("products.stock.allLocations")}</option>
            {(locations.data ?? []).map((g) => (
              <option key={g.id} value={g.id}>
                {g.cod} — {g.denumire}
              </option>
            ))}
          </select>
        )}
        <button type="button" className="btn" onClick={() => notify.info(t("gestiuni.card.comingSoon"))}>
          <Icon name="dl" size={14} /> {t("products.stock.export")}
        </button>
      </div>
      <Tabs
        value={tab}
        label={t("products.stock.title", { name: product.name })}
        options={[
          { value: "in", label: t("products.stock.receipt") },
          { value: "out", label: t("products.stock.issue") },
        ]}
        onChange={setTab}
      />
      <div className="gap-2.5 flex items-end flex-wrap">
        <Labelled label={t("products.stock.date")} width={150}>
          <DateField className="input" value={date} onChange={setDate} aria-label={t("products.stock.date")} />
        </Labelled>
        <Labelled label={t("products.stock.qty")} width={110}>
          <NumberInput className="input mono" placeholder="10" aria-label={t("products.stock.qty")} value={qty} allowNegative={false} maxDecimals={6} showError={tried} onChange={setQty} />
        </Labelled>
        {tab === "in" && (
          <Labelled label={t("products.stock.unitCost")} width={130}>
            <NumberInput className="input mono" placeholder="5,00" aria-label={t("products.stock.unitCost")} value={unitCost} minDecimals={2} allowNegative={false} maxDecimals={6} showError={tried} onChange={setUnitCost} />
          </Labelled>
        )}
        <Labelled label={t("products.stock.doc")} width={140}>
          <input
            className="input"
            placeholder={tab === "in" ? "NIR 123" : t("gestiuni.card.docPlaceholderOut")}
            aria-label={t("products.stock.doc")}
            value={doc}
            onChange={(e) => setDoc(e.target.value)}
          />
        </Labelled>
        <button
          type="button"
          className="btn primary"
          disabled={movement.isPending}
          onClick={() => {
            // A refused figure shows its message at its field and nothing is sent.
            setTried(true);
            if (qty === null || (tab === "in" && unitCost === null)) return;
            if (!isPlainQuantity(qty)) return void notify.error(t("gestiuni.card.qtyInvalid"));
            movement.mutate(tab);
          }}
        >
          {movement.isPending ? t("gestiuni.card.saving") : t("products.stock.record")}
        </button>
      </div>
      <p className="m-0 text-[11.5px] text-(--text-dim)">{t("products.stock.note")}</p>
      {ledger.isError ? (
        <p className="m-0 text-[12.5px] text-(--vr-error, #dc2626)" data-testid="stock-ledger-error">
          {errorText(ledger.error, t("products.stock.loadError"))}
        </p>
      ) : !card ? (
        <p className="m-0 text-[12.5px] text-(--text-dim)">{t("products.stock.loading")}</p>
      ) : totalRows === 0 ? (
        <p className="m-0 py-3.5 text-center text-[12.5px] text-(--text-dim)" data-testid="stock-ledger-empty">
          {t("products.stock.empty")}
        </p>
      ) : (
        <StockCardRows rows={rows} columns={columns} card={card} more={ledger.hasNextPage} reading={ledger.isFetchingNextPage} readMore={readMore} />
      )}
    </section>
  );
}
