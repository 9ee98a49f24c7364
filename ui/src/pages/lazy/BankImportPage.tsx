import { BankImportScreen } from "../bank/BankImportScreen";

export function BankImportPage() {
  return <BankImportScreen />;
}
