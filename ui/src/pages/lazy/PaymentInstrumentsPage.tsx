import { InstrumentsScreen } from "../instruments/InstrumentsScreen";

export function PaymentInstrumentsPage() {
  return <InstrumentsScreen />;
}
