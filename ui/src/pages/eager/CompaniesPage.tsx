import { PlaceholderPage } from "../PlaceholderPage";

export function CompaniesPage() {
  return <PlaceholderPage titleKey="shell.nav.companies" />;
}
