import { NewInvoice } from "../invoices/pages";

export function InvoiceNewPage() {
  return <NewInvoice />;
}
