// The records of the production commands, as the backend sends them (decimals as text).

export type Bom = {
  id: string;
  companyId: string;
  productId: string;
  name: string;
  outputQty: string;
  active: number;
  createdAt: number;
  /** In the list: the finished product as named now ("" when it is gone). */
  productName?: string;
};

export type BomLine = {
  id: string;
  bomId: string;
  componentProductId: string;
  qty: string;
  um: string | null;
  lineNo: number;
};

export type BomWithLines = Bom & { lines: BomLine[] };

export type BomLineInput = { componentProductId: string; qty: string; um?: string | null; lineNo: number };
export type BomInput = { productId: string; name: string; outputQty: string; lines: BomLineInput[] };

export type ProductieOrder = {
  id: string;
  companyId: string;
  bomId: string;
  productId: string;
  gestiuneId: string;
  qtyProduced: string;
  productionDate: string;
  totalMaterialCost: string;
  unitCost: string;
  labourCost: string;
  overheadCost: string;
  overheadFixed: string | null;
  overheadVariable: string | null;
  normalCapacityQty: string | null;
  overheadAbsorbed: string;
  overheadUnabsorbed: string;
  fullCost: string;
  fullUnitCost: string;
  status: string;
  notes: string | null;
  plannedDate: string | null;
  createdAt: number;
  /** The order's series and running number in the company ("PRD-0001"), given when it is made. */
  series: string | null;
  number: number | null;
  fullNumber: string | null;
  /** In the lists: the product as named now ("" when it is gone). */
  productName?: string;
};

/** What the order issued: one entry per stock issue row, as stored. */
export type ConsumedRow = { productId: string; qty: string; value: string };
export type ProductieOrderDetail = ProductieOrder & { consumed: ConsumedRow[] };

export type PlannedOrderEstimate = {
  estimatedMaterialCost: string;
  labourCost: string;
  overheadAbsorbed: string;
  overheadUnabsorbed: string;
  estimatedFullCost: string;
};

export type ProduceInput = {
  bomId: string;
  gestiuneId: string;
  qtyProduced: string;
  productionDate: string;
  notes?: string;
  labourCost?: string;
  overheadCost?: string;
  overheadFixed?: string;
  overheadVariable?: string;
  normalCapacityQty?: string;
};

export type CreatePlannedOrderInput = {
  bomId: string;
  gestiuneId: string;
  qtyProduced: string;
  plannedDate: string;
  notes?: string;
  labourCost?: string;
  overheadCost?: string;
};
