import { PlaceholderPage } from "../PlaceholderPage";

export function ReportsPage() {
  return <PlaceholderPage titleKey="shell.nav.reports" />;
}
