import { ContractsScreen } from "../contracts/ContractsScreen";

export function ContractsPage() {
  return <ContractsScreen />;
}
