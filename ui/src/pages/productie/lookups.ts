// What the production screens look up once: locations and bills of materials. Products are not
// among them: the lists name their own, a form searches them, and a detail reads the few it shows.

import type { Bom } from "../../lib/api/productionTypes";
import { type Location } from "./productieRules";

export type Lookups = {
  locations: Location[];
  boms: Bom[];
  /** A product as the bills of materials' list names it (its finished products); the id otherwise. */
  productName: (id: string) => string;
  locationName: (id: string) => string;
  bomName: (id: string) => string;
};
