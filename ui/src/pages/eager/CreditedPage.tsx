import { PlaceholderPage } from "../PlaceholderPage";

export function CreditedPage() {
  return <PlaceholderPage titleKey="shell.nav.credited" />;
}
