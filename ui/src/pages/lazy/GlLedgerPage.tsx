import { LedgerScreen } from "../ledger/LedgerScreen";

export function GlLedgerPage() {
  return <LedgerScreen />;
}
