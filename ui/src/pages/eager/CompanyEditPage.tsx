import { PlaceholderPage } from "../PlaceholderPage";

export function CompanyEditPage() {
  return <PlaceholderPage titleKey="shell.pages.companyEdit" />;
}
