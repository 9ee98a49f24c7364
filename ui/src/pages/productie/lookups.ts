// What the production screens look up once: products, locations and bills of materials.

import type { Bom } from "../../lib/api/productionTypes";
import { type Location, type ProductChoice } from "./productieRules";

export type Product = ProductChoice & { isService: boolean; unit: string; code: string | null };

export type Lookups = {
  products: Product[];
  locations: Location[];
  boms: Bom[];
  productName: (id: string) => string;
  product: (id: string) => Product | undefined;
  locationName: (id: string) => string;
  bomName: (id: string) => string;
};
