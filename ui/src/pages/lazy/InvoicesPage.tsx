import { PlaceholderPage } from "../PlaceholderPage";

export function InvoicesPage() {
  return <PlaceholderPage titleKey="shell.nav.invoicesIssued" />;
}
