// The received invoice's lines, each with the purchase account it is booked to and the catalogue
// product it is matched to. A line booked on a fixed-asset account offers the fixed-asset card
// made from it (tied to the line, so the invoice alone books the acquisition), or names the
// card already made.

import { useMutation } from "@tanstack/react-query";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { QueryErrorPanel } from "../../components/QueryErrorPanel";
import { api } from "../../lib/api";
import { errorText, notify } from "../../lib/invoke";
import { useAccounts } from "../../lib/queries/ledger";
import { useProductsById, useRememberProduct } from "../../lib/queries/products";
import { ProductPicker } from "../../components/ProductPicker";
import { useReceivedLines, useReceivedRefresh } from "../../lib/queries/received";
import { formatMoney, formatPrice, formatQuantity } from "../../lib/format";
import { unitText } from "../../lib/xmlDocument";
import type { ReceivedLine } from "../../lib/api/received";
import type { Account, InvoiceLineInBooks } from "../../lib/api/accounting";
import { useAssets, useAssetsRefresh } from "../../lib/queries/assets";
import { AssetFormModal } from "../assets/AssetFormModal";
import { isFixedAssetAccount } from "../../lib/fixedAssetAccounts";
import { DetailCard } from "../../components/DocumentParts";
import { DataTable, type Column } from "../../components/kit";
import { purchaseMayDebit } from "./receivedLogic";

/** A quantity as the supplier wrote it, in the Romanian form: "3,5", "1.250", "0,125". */
const quantityText = (value: string) => formatQuantity(value);

/** The accounts of the chart a purchase may be booked on (purchaseMayDebit). */
function purchaseAccountOptions(chart: readonly Account[]): Account[] {
  return chart
    .filter((a) => a.active && purchaseMayDebit(a.accountCode))
    .sort((a, b) => (a.accountCode < b.accountCode ? -1 : a.accountCode > b.accountCode ? 1 : 0));
}

/** The options with the line's own account among them, even when the chart no longer lists it. */
function withCurrent(options: Account[], current: string | undefined): { accountCode: string; accountName: string }[] {
  if (!current || options.some((a) => a.accountCode === current)) return options;
  return [{ accountCode: current, accountName: "" }, ...options];
}

/** The lines of the supplier's document, as read from its XML, each with the account it is booked on. */
export function ReceivedLinesCard({ id, companyId, currency }: { id: string; companyId: string; currency: string }) {
  const { t } = useTranslation();
  const lines = useReceivedLines(companyId, id);
  const rows: ReceivedLine[] = lines.data ?? [];
  const received = useReceivedRefresh();
  const chart = useAccounts(companyId, { enabled: rows.length > 0 });
  const purchaseAccounts = purchaseAccountOptions(chart.data ?? []);
  const accountLabel = (code: string) => {
    const name = chart.data?.find((a) => a.accountCode === code)?.accountName;
    return name ? `${code} ${name}` : code;
  };
  // The lines' own and matched products, read by their ids; another is searched as it is typed,
  // never the whole catalogue.
  const products = useProductsById(companyId, rows.flatMap((l) => [l.productId ?? "", l.matchedProductId ?? ""]));
  const productName = (productId: string | null | undefined) => (productId ? (products.byId.get(productId)?.name ?? "") : "");
  const remember = useRememberProduct();
  const match = useMutation({
    mutationFn: ({ position, productId }: { position: number; productId: string | null }) =>
      api.received.setLineProduct(companyId, id, position, productId),
    onSuccess: async () => {
      notify.success(t("received.detail.productSaved"));
      await received.lineBooked(id, companyId);
    },
    onError: (error: unknown) => notify.error(errorText(error, t("received.detail.productSaveError"))),
  });
  const choose = useMutation({
    mutationFn: ({ position, account }: { position: number; account: string | null }) =>
      api.received.setLineAccount(companyId, id, position, account),
    onSuccess: async () => {
      notify.success(t("received.detail.accountSaved"));
      await received.lineBooked(id, companyId);
    },
    onError: (error: unknown) => notify.error(errorText(error, t("received.detail.accountSaveError"))),
  });
  // The cards tied to this invoice's lines, read only when a line is booked on a fixed-asset account.
  const assetLines = rows.some((l) => isFixedAssetAccount(l.account));
  const assets = useAssets(companyId, { enabled: assetLines });
  const assetsRefresh = useAssetsRefresh(companyId);
  const cardOf = (position: number) => (assets.data ?? []).find((a) => a.receivedInvoiceId === id && a.receivedLinePosition === position) ?? null;
  const [assetFrom, setAssetFrom] = useState<InvoiceLineInBooks | null>(null);
  const openCard = useMutation({
    mutationFn: (position: number) => api.assets.receivedLine(companyId, id, position),
    onSuccess: (line) => setAssetFrom(line),
    onError: (error: unknown) => notify.error(errorText(error, t("received.detail.assetLineError"))),
  });
  const columns: Column<ReceivedLine>[] = [
    {
      key: "name",
      header: t("received.detail.lineName"),
      className: "wrap-anywhere",
      cell: (l) => (
        <>
          {l.name || "—"}
          {l.sellerCode && <div className="mono text-[11px] text-(--text-dim)">{t("received.detail.lineCode", { code: l.sellerCode })}</div>}
        </>
      ),
    },
    { key: "quantity", header: t("received.detail.lineQuantity"), align: "right", className: "whitespace-nowrap", cell: (l) => `${quantityText(l.quantity)} ${unitText(l.unitCode)}` },
    { key: "price", header: t("received.detail.linePrice"), align: "right", className: "whitespace-nowrap", cell: (l) => (l.unitPrice === null ? "—" : formatPrice(l.unitPrice)) },
    { key: "vat", header: t("received.detail.lineVat"), align: "right", className: "whitespace-nowrap", cell: (l) => (l.vatRate === null ? "—" : `${l.vatRate}%`) },
    { key: "amount", header: t("received.detail.lineAmount"), align: "right", className: "whitespace-nowrap", cell: (l) => `${formatMoney(l.lineAmount)} ${currency}` },
  ];
  // The product and the account of a line on a line of their own under it, across the whole
  // table: the account's name is read whole, and the figures keep within the page's column
  // beside the supplier's card.
  const booking = (l: ReceivedLine) => (
    <div className="gap-1.5 flex flex-col" data-testid={`line-booking-${l.position}`}>
      <div className="max-w-[360px]" data-testid={`line-product-${l.position}`}>
        <ProductPicker
          companyId={companyId}
          value={l.productId ? (products.byId.get(l.productId) ?? { name: products.settled ? l.productId : "…" }) : null}
          label={t("received.detail.lineProduct")}
          placeholder={!l.productId && l.matchedProductId ? t("received.detail.productMatched", { name: productName(l.matchedProductId) }) : t("received.detail.productNone")}
          disabled={match.isPending}
          onPick={(p) => {
            remember(p);
            match.mutate({ position: l.position, productId: p.id });
          }}
          onClear={() => match.mutate({ position: l.position, productId: null })}
        />
      </div>
      {/* Every line has the picker: the product's, the supplier's or 607 only pre-fill it (the
          first option), a choice decides. */}
      <div data-testid={`line-account-${l.position}`}>
        <select
          className="input h-7 text-[12px] max-w-full"
          aria-label={t("received.detail.lineAccount")}
          value={l.accountSource === "chosen" ? (l.account ?? "") : ""}
          disabled={choose.isPending}
          onChange={(e) => choose.mutate({ position: l.position, account: e.target.value || null })}
        >
          <option value="">{t("received.detail.accountPrefill", { account: accountLabel(l.prefillAccount ?? "607") })}</option>
          {withCurrent(purchaseAccounts, l.accountSource === "chosen" ? l.account : undefined).map((a) => (
            <option key={a.accountCode} value={a.accountCode}>
              {a.accountCode} {a.accountName}
            </option>
          ))}
        </select>
        <div className="text-[11px] text-(--text-dim)">
          {t("received.detail.lineAccount")} {t(`received.detail.accountFrom.${l.accountSource ?? "default"}`)}
        </div>
      </div>
      {isFixedAssetAccount(l.account) &&
        (cardOf(l.position) ? (
          <div className="text-[11px]" data-testid={`line-asset-${l.position}`}>
            {t("received.detail.assetCard", { code: cardOf(l.position)!.assetCode })}
          </div>
        ) : (
          <button
            type="button"
            className="btn sm"
            data-testid={`line-asset-${l.position}`}
            disabled={openCard.isPending || assets.isPending}
            onClick={() => openCard.mutate(l.position)}
          >
            {t("received.detail.makeAssetCard")}
          </button>
        ))}
    </div>
  );
  return (
    <DetailCard title={t("received.detail.lines")} testId="received-lines">
      {lines.isError ? (
        <QueryErrorPanel error={lines.error} label={t("received.detail.lines")} onRetry={() => void lines.refetch()} />
      ) : rows.length === 0 ? (
        <div className="text-[12.5px] text-(--text-dim)">{lines.isPending ? t("invoices.common.loading") : t("received.detail.noLines")}</div>
      ) : (
        <DataTable
          rows={rows}
          columns={columns}
          rowKey={(l) => String(l.position)}
          rowDetail={booking}
          cellClass="px-2.5 pt-2 pb-1 align-top"
          rowDetailClassName="px-2.5 pt-0 pb-2.5 border-b border-b-(--border)"
          className="tbl w-full text-[12.5px]"
        />
      )}
      {assetFrom && (
        <AssetFormModal
          companyId={companyId}
          asset={null}
          fromLine={assetFrom}
          onClose={() => setAssetFrom(null)}
          onSaved={() => {
            setAssetFrom(null);
            notify.success(t("received.detail.assetSaved"));
            void assetsRefresh.list();
          }}
        />
      )}
    </DetailCard>
  );
}
