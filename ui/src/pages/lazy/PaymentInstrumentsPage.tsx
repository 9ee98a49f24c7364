import { PlaceholderPage } from "../PlaceholderPage";

export function PaymentInstrumentsPage() {
  return <PlaceholderPage titleKey="shell.nav.paymentInstruments" />;
}
