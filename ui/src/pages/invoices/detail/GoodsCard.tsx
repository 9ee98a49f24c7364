// The goods a validated invoice sold out of the stock: still in stock, with the one-step
// discharge (each line from its location, on the invoice's day, under its number), or the
// movements that took them out, or a credit note's return.

import { useMutation } from "@tanstack/react-query";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../../components/Icon";
import { DetailCard, numCell } from "../../../components/DocumentParts";
import { DataTable, type Column } from "../../../components/kit";
import { api } from "../../../lib/api";
import type { Invoice } from "../../../lib/api/types";
import { formatDate, formatMoney, formatQuantity } from "../../../lib/format";
import { errorText, notify } from "../../../lib/invoke";
import { useInvoiceStock, useInvoiceStockRefresh, useLocations } from "../../../lib/queries/stock";
import { useAuthStore } from "../../../lib/store";
import { goodsView, type GoodsView } from "./invoiceGoods";

type PendingLine = Extract<GoodsView, { kind: "pending" }>["lines"][number];
type DoneRow = Extract<GoodsView, { kind: "discharged" | "returned" }>["rows"][number];

export function GoodsCard({ invoice, onFailure }: { invoice: Invoice; onFailure: (text: string) => void }) {
  const { t } = useTranslation();
  const refresh = useInvoiceStockRefresh();
  const role = useAuthStore((s) => s.role);
  // Each line from the location that holds its article, unless one is chosen for all.
  const [location, setLocation] = useState<string | null>(null);
  const stock = useInvoiceStock(invoice.companyId, invoice.id, invoice.status, location);
  const locations = useLocations(invoice.companyId);
  const discharge = useMutation({
    mutationFn: () => api.invoiceStock.discharge(invoice.companyId, invoice.id, location),
    onSuccess: (answer) => {
      refresh.discharged(invoice.companyId, invoice.id);
      onFailure("");
      if (answer.warning) notify.warn(answer.warning);
      notify.success(t("invoices.goods.done"));
    },
    onError: (error) => onFailure(errorText(error, t("invoices.goods.failed"))),
  });
  const view = goodsView(stock.data, role === "admin" || role === "contabil");
  if (view.kind === "hidden") return null;

  const pendingColumns: Column<PendingLine>[] = [
    { key: "name", header: t("invoices.goods.product"), cell: (l) => l.name },
    { key: "qty", header: t("invoices.goods.quantity"), align: "right", className: numCell, cell: (l) => formatQuantity(l.quantity) },
    {
      key: "onHand",
      header: t("invoices.goods.onHand"),
      align: "right",
      className: numCell,
      cell: (l) => (
        <span className={l.short ? "text-(--danger)" : undefined} title={l.short ? t("invoices.goods.short") : undefined}>
          {formatQuantity(l.onHand)}
        </span>
      ),
    },
  ];
  const doneColumns: Column<DoneRow>[] = [
    { key: "name", header: t("invoices.goods.product"), cell: (r) => r.name },
    { key: "qty", header: t("invoices.goods.quantity"), align: "right", className: numCell, cell: (r) => formatQuantity(r.qty) },
    { key: "value", header: t("invoices.goods.value"), align: "right", className: numCell, cell: (r) => formatMoney(r.value) },
  ];

  if (view.kind === "byHand") {
    return (
      <DetailCard title={t("invoices.goods.title")} testId="detail-goods">
        <p className="m-0 text-[13px]" data-testid="goods-by-hand">
          {t("invoices.goods.byHand")}
        </p>
      </DetailCard>
    );
  }

  if (view.kind === "pending") {
    return (
      <DetailCard
        title={t("invoices.goods.title")}
        testId="detail-goods"
        extra={
          view.canDischarge && (
            <button type="button" className="btn primary" data-testid="goods-discharge" disabled={discharge.isPending} onClick={() => discharge.mutate()}>
              <Icon name="check" />
              {discharge.isPending ? t("invoices.goods.discharging") : t("invoices.goods.discharge")}
            </button>
          )
        }
        foot={t("invoices.goods.foot")}
      >
        <p className="m-0 mb-2 text-[13px]" data-testid="goods-pending">
          {t("invoices.goods.pending")}
        </p>
        {(locations.data?.length ?? 0) > 1 && (
          <label className="mb-2 gap-2 flex items-center text-[13px]">
            {t("invoices.goods.location")}
            <select className="input h-8 flex-1" value={location ?? ""} onChange={(e) => setLocation(e.target.value === "" ? null : e.target.value)}>
              <option value="">{t("invoices.goods.whereHeld")}</option>
              {locations.data?.map((g) => (
                <option key={g.id} value={g.id}>
                  {g.cod} — {g.denumire}
                </option>
              ))}
            </select>
          </label>
        )}
        <DataTable rows={view.lines} columns={pendingColumns} rowKey={(_, i) => String(i)} rowTestId={() => "goods-line"} />
      </DetailCard>
    );
  }

  return (
    <DetailCard title={t("invoices.goods.title")} testId="detail-goods">
      <p className="m-0 mb-2 text-[13px]" data-testid="goods-done">
        {t(view.kind === "returned" ? "invoices.goods.returned" : "invoices.goods.discharged", { date: formatDate(view.date) })}
      </p>
      <DataTable rows={view.rows} columns={doneColumns} rowKey={(_, i) => String(i)} rowTestId={() => "goods-row"} />
    </DetailCard>
  );
}
