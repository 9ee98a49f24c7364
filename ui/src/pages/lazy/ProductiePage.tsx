import { ProductieScreen } from "../productie/ProductieScreen";

export function ProductiePage() {
  return <ProductieScreen />;
}
