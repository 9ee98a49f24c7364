import { AccountsScreen } from "../accounts/AccountsScreen";

export function AccountsPage() {
  return <AccountsScreen />;
}
