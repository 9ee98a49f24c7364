import { PlaceholderPage } from "../PlaceholderPage";

export function PaymentsPage() {
  return <PlaceholderPage titleKey="shell.nav.payments" />;
}
