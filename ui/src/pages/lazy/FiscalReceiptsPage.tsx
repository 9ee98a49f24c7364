import { PlaceholderPage } from "../PlaceholderPage";

export function FiscalReceiptsPage() {
  return <PlaceholderPage titleKey="shell.nav.fiscalReceipts" />;
}
