import { RegisterScreen } from "../inventory/RegisterScreen";

export function InventoryRegisterPage() {
  return <RegisterScreen />;
}
