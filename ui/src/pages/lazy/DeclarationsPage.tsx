import { PlaceholderPage } from "../PlaceholderPage";

export function DeclarationsPage() {
  return <PlaceholderPage titleKey="shell.nav.declarations" />;
}
