import { CashRegisterScreen } from "../bank/CashRegisterScreen";

export function CashRegisterPage() {
  return <CashRegisterScreen />;
}
