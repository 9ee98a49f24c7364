import { CreditedList } from "../invoices/CreditedList";

export function CreditedPage() {
  return <CreditedList />;
}
