import { CapitalGoodsPage as Screen } from "../capitalGoods/CapitalGoodsPage";

export function CapitalGoodsPage() {
  return <Screen />;
}
