// The production lists: orders, bills of materials and planned orders, each in its tab.

import { useMutation } from "@tanstack/react-query";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { ListHead } from "../../components/ListParts";
import { DataTable, type Column } from "../../components/kit";
import { Tabs } from "../../components/parts";
import { api } from "../../lib/api";
import type { Bom, ProductieOrder } from "../../lib/api/productionTypes";
import { formatDateDots } from "../../lib/format";
import { errorText, notify } from "../../lib/invoke";
import { confirmAction } from "../../lib/shell";
import { bomLabel, formatQty, moneyText, OPEN_STATUSES, orderNumber, shownDate } from "./productieRules";
import { Lookups } from "./lookups";
import { View } from "./views";
import { useBoms, useProductionOrders, useProductionRefresh } from "../../lib/queries/production";

// ---- list view ----------------------------------------------------------------------

export function Empty({ title, hint, testId }: { title: string; hint: string; testId: string }) {
  return (
    <div className="p-8 gap-1.5 flex flex-col items-center text-center text-[13px]" data-testid={testId}>
      <span className="text-(--text-dim)">
        <Icon name="cog" size={28} />
      </span>
      <div className="font-semibold">{title}</div>
      <div className="text-(--text-dim)">{hint}</div>
    </div>
  );
}

export function StatusBadge({ status }: { status: string }) {
  const { t } = useTranslation();
  const known: Record<string, [string, string]> = {
    finalized: ["productie.order.statusFinalized", "bg-green-100 text-green-800"],
    planned: ["productie.order.statusPlanned", "bg-blue-100 text-blue-800"],
    in_progress: ["productie.order.statusInProgress", "bg-yellow-100 text-yellow-800"],
    cancelled: ["productie.order.statusCancelled", "bg-red-100 text-red-800"],
    draft: ["productie.order.statusDraft", "bg-gray-100 text-gray-700"],
  };
  const k = known[status];
  return (
    <span className={`px-2 py-0.5 rounded-full text-[11.5px] font-semibold ${k ? k[1] : "bg-gray-100 text-gray-700"}`} data-testid="order-status">
      {k ? t(k[0]) : status}
    </span>
  );
}

export function ListView(props: {
  companyId: string;
  companyName: string;
  tab: "bom" | "orders";
  look: Lookups;
  bomsQuery: ReturnType<typeof useBoms>;
  onTab: (tab: "bom" | "orders") => void;
  onOpen: (view: View) => void;
}) {
  const { t } = useTranslation();
  const refreshProduction = useProductionRefresh(props.companyId);
  const { companyId, look } = props;
  const orders = useProductionOrders(companyId);
  const bomRows = props.bomsQuery.data ?? [];
  const orderRows = orders.data ?? [];
  const invalidateOrders = () => void refreshProduction.orders();
  const remove = useMutation({
    mutationFn: (id: string) => api.productie.deleteBom(companyId, id),
    onSuccess: () => {
      void refreshProduction.boms();
      notify.success(t("productie.bom.deleted"));
    },
    onError: (e) => notify.error(errorText(e)),
  });
  const edit = useMutation({
    mutationFn: (id: string) => api.productie.getBom(companyId, id),
    onSuccess: (bom) => props.onOpen({ mode: "bom-form", bom }),
    onError: (e) => notify.error(errorText(e)),
  });
  const execute = useMutation({
    mutationFn: (id: string) => api.productie.executeOrder(companyId, id),
    onSuccess: (_r, id) => {
      refreshProduction.executed(id);
      notify.success(t("productie.order.planned.executed"));
    },
    onError: (e) => notify.error(errorText(e)),
  });
  const cancel = useMutation({
    mutationFn: (id: string) => api.productie.cancelOrder(companyId, id),
    onSuccess: () => {
      invalidateOrders();
      notify.success(t("productie.order.planned.cancelled"));
    },
    onError: (e) => notify.error(errorText(e)),
  });
  const askDelete = async (b: Bom) => {
    if (await confirmAction(t("productie.bom.confirmDelete", { name: b.name }), { kind: "warning" })) remove.mutate(b.id);
  };
  const askExecute = async (o: ProductieOrder) => {
    if (await confirmAction(t("productie.order.planned.confirmExecute"), { kind: "warning" })) execute.mutate(o.id);
  };
  const askCancel = async (o: ProductieOrder) => {
    if (await confirmAction(t("productie.order.planned.confirmCancel"), { kind: "warning" })) cancel.mutate(o.id);
  };
  const bomColumns: Column<Bom>[] = [
    {
      key: "product",
      header: t("productie.bom.colProduct"),
      cell: (b) => (
        <>
          <span className="font-semibold">{bomLabel(b.name, b.productName || look.productName(b.productId))}</span>
        </>
      ),
    },
    { key: "qty", header: t("productie.bom.fieldOutputQty"), align: "right", headClassName: "w-[150px]", cell: (b) => formatQty(b.outputQty) },
    {
      key: "actions",
      header: <span className="sr-only">{t("productie.bom.colActions")}</span>,
      align: "right",
      headClassName: "w-[170px]",
      className: "whitespace-nowrap",
      cell: (b) => (
        <>
          <button type="button" className="btn h-7 px-2.5 text-[12px]" disabled={edit.isPending} onClick={() => edit.mutate(b.id)}>
            {t("productie.bom.edit")}
          </button>
          <button type="button" className="btn h-7 px-2.5 text-[12px]" disabled={remove.isPending} onClick={() => void askDelete(b)}>
            {t("productie.bom.delete")}
          </button>
        </>
      ),
    },
  ];
  const orderColumns: Column<ProductieOrder>[] = [
    { key: "number", header: t("productie.order.colNumber"), className: "whitespace-nowrap font-semibold tabular-nums", cell: (o) => orderNumber(o) },
    { key: "status", header: t("productie.order.colStatus"), cell: (o) => <StatusBadge status={o.status} /> },
    {
      key: "date",
      header: t("productie.order.colDate"),
      className: "whitespace-nowrap",
      cell: (o) => {
        const day = shownDate(o);
        return `${formatDateDots(day.date)}${day.planned ? ` ${t("productie.order.plannedSuffix")}` : ""}`;
      },
    },
    { key: "bom", header: t("productie.order.colBom"), cell: (o) => look.bomName(o.bomId) },
    { key: "product", header: t("productie.order.colProduct"), cell: (o) => o.productName || look.productName(o.productId) },
    { key: "gestiune", header: t("productie.order.colGestiune"), cell: (o) => look.locationName(o.gestiuneId) },
    { key: "qty", header: t("productie.order.colQty"), align: "right", cell: (o) => formatQty(o.qtyProduced) },
    { key: "cost", header: t("productie.order.colFullCost"), align: "right", className: "whitespace-nowrap", cell: (o) => (o.status === "finalized" ? moneyText(o.fullCost) : "—") },
    {
      key: "actions",
      header: null,
      headLabel: t("productie.bom.colActions"),
      align: "right",
      className: "whitespace-nowrap",
      cell: (o) => (
        <>
          {OPEN_STATUSES.includes(o.status) && (
            <>
              <button type="button" className="btn h-7 px-2.5 text-[12px] text-green-700 border-green-600" disabled={execute.isPending} onClick={() => void askExecute(o)} data-testid="order-execute">
                {t("productie.order.planned.executeBtn")}
              </button>{" "}
              <button type="button" className="btn h-7 px-2.5 text-[12px] text-red-700 border-red-600" disabled={cancel.isPending} onClick={() => void askCancel(o)} data-testid="order-cancel">
                {t("productie.order.planned.cancelBtn")}
              </button>
            </>
          )}
          {o.status === "finalized" && (
            <button type="button" className="btn h-7 px-2.5 text-[12px]" onClick={() => props.onOpen({ mode: "order-detail", orderId: o.id })} data-testid="order-detail">
              {t("productie.order.viewDetail")}
            </button>
          )}
        </>
      ),
    },
  ];
  const count = props.tab === "bom" ? t("productie.bom.count", { count: bomRows.length }) : t("productie.order.count", { count: orderRows.length });
  const head = (
    <button
      type="button"
      className="btn primary"
      onClick={() => props.onOpen(props.tab === "bom" ? { mode: "bom-form", bom: null } : { mode: "planned-form" })}
      data-testid={props.tab === "bom" ? "bom-new" : "order-new-planned"}
    >
      <Icon name="plus" />
      {props.tab === "bom" ? t("productie.bom.new") : t("productie.order.newPlanned")}
    </button>
  );
  return (
    <section className="page" data-testid="productie">
      <ListHead title={t("productie.title")} subtitle={`${count}${props.companyName ? ` · ${props.companyName}` : ""}`}>
        {head}
        {props.tab === "orders" && (
          <button type="button" className="btn primary" onClick={() => props.onOpen({ mode: "produce-form" })} data-testid="order-new">
            <Icon name="plus" />
            {t("productie.order.new")}
          </button>
        )}
      </ListHead>
      <div className="card p-0">
        <div className="px-3 pt-3">
          <Tabs
            value={props.tab}
            onChange={props.onTab}
            label={t("productie.title")}
            options={[
              { value: "bom", label: `${t("productie.tabBom")} (${bomRows.length})` },
              { value: "orders", label: `${t("productie.tabOrders")} (${orderRows.length})` },
            ]}
          />
        </div>
        {props.tab === "bom" ? (
          <DataTable
            rows={bomRows}
            columns={bomColumns}
            rowKey={(b) => b.id}
            rowTestId={() => "bom-row"}
            query={props.bomsQuery}
            loading={t("productie.loading")}
            errorLabel={t("productie.bom.title")}
            empty={<Empty title={t("productie.bom.empty")} hint={t("productie.bom.emptyHint")} testId="bom-empty" />}
            testId="bom-table"
          />
        ) : (
          <DataTable
            rows={orderRows}
            columns={orderColumns}
            rowKey={(o) => o.id}
            rowTestId={() => "order-row"}
            rowClassName={(o) => (o.status === "cancelled" ? "opacity-50" : undefined)}
            query={orders}
            loading={t("productie.loading")}
            errorLabel={t("productie.order.title")}
            empty={<Empty title={t("productie.order.empty")} hint={t("productie.order.emptyHint")} testId="order-empty" />}
            testId="order-table"
          />
        )}
      </div>
    </section>
  );
}
