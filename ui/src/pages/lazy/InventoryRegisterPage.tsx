import { PlaceholderPage } from "../PlaceholderPage";

export function InventoryRegisterPage() {
  return <PlaceholderPage titleKey="shell.nav.inventoryRegister" />;
}
