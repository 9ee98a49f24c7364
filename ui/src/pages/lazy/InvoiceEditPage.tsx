import { EditInvoice } from "../invoices/pages";

export function InvoiceEditPage() {
  return <EditInvoice />;
}
