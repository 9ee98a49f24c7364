import { PlaceholderPage } from "../PlaceholderPage";

export function AssetsPage() {
  return <PlaceholderPage titleKey="shell.nav.assets" />;
}
