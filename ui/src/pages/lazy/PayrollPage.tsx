import { PlaceholderPage } from "../PlaceholderPage";

export function PayrollPage() {
  return <PlaceholderPage titleKey="shell.nav.payroll" />;
}
