import { PlaceholderPage } from "../PlaceholderPage";

export function CompanyNewPage() {
  return <PlaceholderPage titleKey="shell.pages.companyNew" />;
}
