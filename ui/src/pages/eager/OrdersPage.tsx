import { DocumentsScreen } from "../orders/DocumentsScreen";

export function OrdersPage() {
  return <DocumentsScreen kind="orders" />;
}
