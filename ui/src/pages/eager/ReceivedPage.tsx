import { PlaceholderPage } from "../PlaceholderPage";

export function ReceivedPage() {
  return <PlaceholderPage titleKey="shell.nav.invoicesReceived" />;
}
