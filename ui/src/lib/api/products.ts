// The company's products and services, their groups, and the ledger accounts of each
// product type.

import type { SearchPage } from "./contacts";
import { command } from "./entry";

export type Product = {
  id: string;
  companyId: string;
  name: string;
  unit: string;
  unitPrice: string;
  vatRate: string;
  vatCategory: string;
  code: string | null;
  barcode: string | null;
  stockQty: string | null;
  art331Code: string | null;
  valuationMethod: string | null;
  stockAccount: string | null;
  isService: boolean;
  productType: string;
  productGroupId: string | null;
  active: boolean;
  createdAt: number;
  updatedAt: number;
};

/** What a product form sends; an optional field left out is not stored (or kept, on an edit). */
export type ProductInput = {
  name: string;
  code?: string;
  unit: string;
  unitPrice: string;
  vatRate: string;
  vatCategory: string;
  stockQty?: string;
  /** The unit cost of the opening stock `stockQty` (creation only). */
  stockUnitCost?: string;
  /** The day of the opening stock (creation only); left out, the first day of the company's books. */
  stockDate?: string;
  art331Code?: string;
  isService: boolean;
  productType: string;
  productGroupId?: string;
  active: boolean;
};

export type ProductGroup = { id: string; companyId: string; name: string; createdAt: number };

/** The accounts of one product type: the built-in defaults, or the company's override. */
export type AccountMappingView = {
  productType: string;
  isOverride: boolean;
  stockAccount: string | null;
  expenseAccount: string | null;
  incomeAccount: string | null;
  usesStock: boolean;
  retailCapable: boolean;
};

export type AccountMappingInput = Omit<AccountMappingView, "productType" | "isOverride">;

/** One page of the catalogue with the counts the screen shows (see list_products_paged). */
export type ProductPage = {
  items: Product[];
  total: number;
  offset: number;
  limit: number;
  all: number;
  active: number;
  /** The first three products below zero, in name order, and how many there are. */
  negative: Product[];
  negativeCount: number;
};

/** What a form offers of the articles found: goods (no services), finished products (every good when
 *  none matches), components (goods, raw materials and consumables first). */
export type ProductSearchKind = "goods" | "finished" | "components";

/** What a picker asks of the catalogue's search; the kind applies before the page is cut. */
export type ProductSearchOptions = {
  /** At most 50, and 50 when not given. */
  limit?: number;
  kind?: ProductSearchKind;
};

export const products = {
  list: command("list_products(companyId, query?)").as<(companyId: string, query?: string | null) => Product[]>(),
  /** The products screen's page: name or code holding `query` (case and diacritics not counted). */
  listPaged: command("list_products_paged(companyId, query?, activeOnly?, offset, limit)").as<
    (companyId: string, query: string | null, activeOnly: boolean, offset: number, limit: number) => ProductPage
  >(),
  get: command("get_product(id, companyId)").as<(id: string, companyId: string) => Product>(),
  create: command("create_product(companyId, input)").as<(companyId: string, input: ProductInput) => Product>(),
  /** The day a new product's opening stock is dated by default: the first day of the company's books. */
  openingStockDate: command("get_opening_stock_date(companyId)").as<(companyId: string) => { date: string }>(),
  update: command("update_product(id, companyId, input)").as<(id: string, companyId: string, input: ProductInput) => Product>(),
  delete: command("delete_product(id, companyId)").as<(id: string, companyId: string) => null>(),
  /** A picker's page: name or code holding `query`, the first by name. */
  search: command("search_products(companyId, query, ...options)").as<
    (companyId: string, query: string, options?: ProductSearchOptions) => SearchPage<Product>
  >(),
} as const;

export const productGroups = {
  list: command("list_product_groups(companyId)").as<(companyId: string) => ProductGroup[]>(),
  create: command("create_product_group(companyId, input)").as<(companyId: string, input: { name: string }) => ProductGroup>(),
  delete: command("delete_product_group(id, companyId)").as<(id: string, companyId: string) => null>(),
} as const;

export const accountMapping = {
  resolve: command("resolve_accounts(companyId, productType)").as<(companyId: string, productType: string) => AccountMappingInput>(),
  list: command("list_account_mappings(companyId)").as<(companyId: string) => AccountMappingView[]>(),
  set: command("set_account_mapping(companyId, productType, input)").as<
    (companyId: string, productType: string, input: AccountMappingInput) => AccountMappingView
  >(),
  reset: command("reset_account_mapping(companyId, productType)").as<(companyId: string, productType: string) => AccountMappingView>(),
} as const;
