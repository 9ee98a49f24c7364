// The production's queries: the bills of materials, the production orders and one order. An
// order made at once or executed consumes components and yields its product: the stock moved.

import { useQuery, useQueryClient } from "@tanstack/react-query";
import { api } from "../api";
import { stockMoved } from "./stock";

export const productionKeys = {
  boms: (companyId: string) => ["bom", companyId] as const,
  bom: (companyId: string, bomId: string) => ["bom-detail", companyId, bomId] as const,
  orders: (companyId: string) => ["productie-orders", companyId] as const,
  order: (companyId: string, orderId: string) => ["productie-order", companyId, orderId] as const,
};

export function useProductionRefresh(companyId: string) {
  const qc = useQueryClient();
  const orders = () => qc.invalidateQueries({ queryKey: productionKeys.orders(companyId) });
  return {
    /** A bill of materials saved or deleted: the company's list. */
    boms: () => qc.invalidateQueries({ queryKey: productionKeys.boms(companyId) }),
    /** An order planned or deleted: the orders' list. */
    orders,
    /** An order executed (or made and executed at once): the orders, the order and the stock it moved. */
    executed: (orderId?: string) => {
      void orders();
      if (orderId) void qc.invalidateQueries({ queryKey: productionKeys.order(companyId, orderId) });
      stockMoved(qc);
    },
  };
}

// The reads of the production screen, one hook per query.

export function useBoms(companyId: string) {
  return useQuery({ queryKey: productionKeys.boms(companyId), queryFn: () => api.productie.listBom(companyId) });
}

/** A bill of materials with its lines; nothing is asked before one is chosen. */
export function useBom(companyId: string, bomId: string) {
  return useQuery({ queryKey: productionKeys.bom(companyId, bomId), queryFn: () => api.productie.getBom(companyId, bomId), enabled: bomId !== "" });
}

export function useProductionOrders(companyId: string) {
  return useQuery({ queryKey: productionKeys.orders(companyId), queryFn: () => api.productie.listOrders(companyId) });
}

export function useProductionOrder(companyId: string, orderId: string) {
  return useQuery({ queryKey: productionKeys.order(companyId, orderId), queryFn: () => api.productie.getOrder(companyId, orderId) });
}
