import { PlaceholderPage } from "../PlaceholderPage";

export function InvoiceEditPage() {
  return <PlaceholderPage titleKey="shell.pages.invoiceEdit" />;
}
