// One finished order: its costs, what it issued, and its two printed notes.

import { useTranslation } from "react-i18next";
import { QueryErrorPanel } from "../../components/QueryErrorPanel";
import { DataTable, type Column } from "../../components/kit";
import { formatDateDots } from "../../lib/format";
import { consumedNoteRows, formatQty, moneyText, handoverNoteRows, noteHtml, orderNumber, printNote, type NoteLabels } from "./productieRules";
import type { Lookups } from "./lookups";
import type { ConsumedRow } from "../../lib/api/productionTypes";
import { useProductionOrder } from "../../lib/queries/production";
import { useProductsById } from "../../lib/queries/products";

export function OrderDetail(props: { companyId: string; orderId: string; look: Lookups; onBack: () => void }) {
  const { t } = useTranslation();
  const { look } = props;
  const detail = useProductionOrder(props.companyId, props.orderId);
  // The order's products, read by their ids when it opens: never the whole catalogue.
  const named = useProductsById(props.companyId, detail.data ? [detail.data.productId, ...detail.data.consumed.map((c) => c.productId)] : []);
  const head = (
    <div className="gap-2 flex items-center text-[14px] mb-3">
      <button type="button" className="btn h-7 px-2.5 text-[12px]" onClick={props.onBack} data-testid="back-to-list">
        ← {t("productie.order.backToList")}
      </button>
      <span className="text-(--text-dim)">/</span>
      <h2 className="page-title m-0">{t("productie.order.viewDetail")}</h2>
    </div>
  );
  if (detail.isPending) {
    return (
      <section className="page" data-testid="order-view">
        {head}
        <p className="m-0 text-(--text-dim)">{t("productie.loading")}</p>
      </section>
    );
  }
  if (detail.isError || !detail.data) {
    return (
      <section className="page" data-testid="order-view">
        {head}
        <QueryErrorPanel error={detail.error} label={t("productie.order.title")} onRetry={() => void detail.refetch()} />
      </section>
    );
  }
  const o = detail.data;
  const money = moneyText;
  const item = (id: string) => {
    const p = named.byId.get(id);
    return { name: p?.name ?? (named.settled ? look.productName(id) : "…"), unit: p?.unit || "buc", code: p?.code ?? "" };
  };
  const labels = (heading: string, title: string): NoteLabels => ({
    heading,
    title,
    date: t("productie.print.date"),
    gestiune: t("productie.print.gestiune"),
    orderRef: t("productie.print.orderRef"),
    colNo: t("productie.print.colNo"),
    colDenumire: t("productie.print.colDenumire"),
    colCod: t("productie.print.colCod"),
    colUm: t("productie.print.colUm"),
    colQty: t("productie.print.colQty"),
    colUnitCost: t("productie.print.colUnitCost"),
    colValue: t("productie.print.colValue"),
    totalValue: t("productie.print.totalValue"),
    semnEliberat: t("productie.print.semnEliberat"),
    semnPrimitor: t("productie.print.semnPrimitor"),
    semnatura: t("productie.print.semnatura"),
  });
  const noteHead = { date: o.productionDate, gestiune: look.locationName(o.gestiuneId), orderNumber: orderNumber(o) };
  const printConsum = () => {
    const { rows, total } = consumedNoteRows(o.consumed, item);
    printNote(noteHtml(labels(t("productie.print.bonConsum"), t("productie.print.titleConsum")), noteHead, rows, total));
  };
  const printPredare = () => {
    const { rows, total } = handoverNoteRows(o, item(o.productId));
    printNote(noteHtml(labels(t("productie.print.bonPredare"), t("productie.print.titlePredare")), noteHead, rows, total));
  };
  const pair = (labelText: string, value: string, testId?: string) => (
    <>
      <div className="text-(--text-dim)">{labelText}</div>
      <div className="font-semibold tabular-nums" data-testid={testId}>
        {value}
      </div>
    </>
  );
  const unabsorbed = Number(o.overheadUnabsorbed) > 0;
  const consumedColumns: Column<ConsumedRow>[] = [
    { key: "no", header: t("productie.print.colNo"), cell: (_, i) => i + 1 },
    { key: "name", header: t("productie.print.colDenumire"), cell: (c) => item(c.productId).name },
    { key: "unit", header: t("productie.print.colUm"), cell: (c) => item(c.productId).unit },
    { key: "qty", header: t("productie.print.colQty"), align: "right", cell: (c) => formatQty(c.qty) },
    { key: "value", header: t("productie.print.colValue"), align: "right", className: "whitespace-nowrap", cell: (c) => money(c.value) },
  ];
  return (
    <section className="page" data-testid="order-view">
      {head}
      {/* The card takes the page's width: what was made on the left, what it cost on the right,
          so that no wide empty column is left beside the facts at a desktop's width. */}
      <div className="card p-4 gap-3 flex flex-col">
        <div className="gap-x-10 gap-y-3 grid grid-cols-2 text-[13px]" data-testid="order-facts">
          <div className="gap-x-6 gap-y-1.5 grid grid-cols-[max-content_1fr] content-start">
            {pair(t("productie.order.colNumber"), orderNumber(o), "detail-number")}
            {pair(t("productie.order.colDate"), formatDateDots(o.productionDate))}
            {pair(t("productie.order.colBom"), look.bomName(o.bomId))}
            {pair(t("productie.order.colProduct"), item(o.productId).name)}
            {pair(t("productie.order.colGestiune"), look.locationName(o.gestiuneId))}
            {pair(t("productie.order.colQty"), formatQty(o.qtyProduced))}
          </div>
          <div className="gap-x-6 gap-y-1.5 grid grid-cols-[max-content_1fr] content-start">
            {pair(t("productie.order.colCostTotal"), money(o.totalMaterialCost), "detail-material")}
            {pair(t("productie.order.colLabourCost"), money(o.labourCost))}
            {pair(t("productie.order.colOverheadAbsorbed"), money(o.overheadAbsorbed))}
            {unabsorbed && (
              <div className="col-span-2 rounded-md border border-amber-300 bg-amber-50 p-2 text-amber-900" data-testid="detail-unabsorbed">
                {t("productie.order.colOverheadUnabsorbed")}: {money(o.overheadUnabsorbed)} ({t("productie.order.unabsorbedIsExpense")})
              </div>
            )}
            {pair(t("productie.order.colFullCost"), money(o.fullCost), "detail-full-cost")}
            {pair(t("productie.order.colFullUnitCost"), money(o.fullUnitCost), "detail-full-unit-cost")}
          </div>
        </div>
        {o.notes && <p className="m-0 text-[13px]">{o.notes}</p>}
        <p className="m-0 text-[12px] text-(--text-dim)">{t("productie.order.fullCostNote")}</p>
        <h3 className="m-0 mt-2 text-[13px] font-semibold">{t("productie.print.bonConsum")}</h3>
        <DataTable
          rows={o.consumed}
          columns={consumedColumns}
          rowKey={(_, i) => String(i)}
          rowTestId={() => "consumed-row"}
          testId="consumed-table"
        />
        <div className="gap-2 flex">
          <button type="button" className="btn" onClick={printConsum} data-testid="print-consum">
            {t("productie.print.printBonConsum")}
          </button>
          <button type="button" className="btn" onClick={printPredare} data-testid="print-predare">
            {t("productie.print.printBonPredare")}
          </button>
        </div>
      </div>
    </section>
  );
}
