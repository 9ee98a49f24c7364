import { ReceiptsPage as Screen } from "../receipts/ReceiptsPage";

export function ReceiptsPage() {
  return <Screen />;
}
