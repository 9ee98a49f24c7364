import { ReceivedList } from "../received/ReceivedList";

export function ReceivedPage() {
  return <ReceivedList />;
}
