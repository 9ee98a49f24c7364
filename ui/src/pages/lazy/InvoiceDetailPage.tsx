import { InvoiceDetail } from "../invoices/InvoiceDetail";

export function InvoiceDetailPage() {
  return <InvoiceDetail />;
}
