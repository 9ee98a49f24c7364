// The production screen's views: a list tab, a form or an order's detail.

import type { BomWithLines } from "../../lib/api/productionTypes";

export type View =
  | { mode: "list"; tab: "bom" | "orders" }
  | { mode: "bom-form"; bom: BomWithLines | null }
  | { mode: "produce-form" }
  | { mode: "planned-form" }
  | { mode: "order-detail"; orderId: string };
