import { InventoryScreen } from "../inventory/InventoryScreen";

export function InventoryPage() {
  return <InventoryScreen />;
}
