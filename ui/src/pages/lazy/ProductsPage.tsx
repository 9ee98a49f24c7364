import { ProductsScreen } from "../products/ProductsScreen";

export function ProductsPage() {
  return <ProductsScreen />;
}
