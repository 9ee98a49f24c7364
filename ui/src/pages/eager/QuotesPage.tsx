import { DocumentsScreen } from "../orders/DocumentsScreen";

export function QuotesPage() {
  return <DocumentsScreen kind="quotes" />;
}
