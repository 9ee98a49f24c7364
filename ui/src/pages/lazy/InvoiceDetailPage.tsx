import { PlaceholderPage } from "../PlaceholderPage";

export function InvoiceDetailPage() {
  return <PlaceholderPage titleKey="shell.pages.invoiceDetail" />;
}
