import { PlaceholderPage } from "../PlaceholderPage";

export function ContractsPage() {
  return <PlaceholderPage titleKey="shell.nav.contracts" />;
}
