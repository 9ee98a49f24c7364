import { PlaceholderPage } from "../PlaceholderPage";

export function InvoiceNewPage() {
  return <PlaceholderPage titleKey="shell.pages.invoiceNew" />;
}
