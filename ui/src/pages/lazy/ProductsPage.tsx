import { PlaceholderPage } from "../PlaceholderPage";

export function ProductsPage() {
  return <PlaceholderPage titleKey="shell.nav.products" />;
}
