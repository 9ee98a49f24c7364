import { FiscalReceiptsScreen } from "../fiscalReceipts/FiscalReceiptsScreen";

export function FiscalReceiptsPage() {
  return <FiscalReceiptsScreen />;
}
