import { PlaceholderPage } from "../PlaceholderPage";

export function ProductiePage() {
  return <PlaceholderPage titleKey="shell.nav.productie" />;
}
