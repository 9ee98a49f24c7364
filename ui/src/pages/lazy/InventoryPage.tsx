import { PlaceholderPage } from "../PlaceholderPage";

export function InventoryPage() {
  return <PlaceholderPage titleKey="shell.nav.inventory" />;
}
