import { InvoiceList } from "../invoices/InvoiceList";

export function InvoicesPage() {
  return <InvoiceList />;
}
