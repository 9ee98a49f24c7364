import { ReceivedDetail } from "../received/ReceivedDetail";

export function ReceivedDetailPage() {
  return <ReceivedDetail />;
}
