import { StockTransferScreen } from "../stockTransfer/StockTransferScreen";

export function StockTransferPage() {
  return <StockTransferScreen />;
}
