import { PlaceholderPage } from "../PlaceholderPage";

export function ReceivedDetailPage() {
  return <PlaceholderPage titleKey="shell.pages.receivedDetail" />;
}
