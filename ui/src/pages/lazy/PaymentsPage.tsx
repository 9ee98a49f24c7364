import { PaymentsScreen } from "../payments/PaymentsScreen";

export function PaymentsPage() {
  return <PaymentsScreen />;
}
