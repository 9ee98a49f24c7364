import { CompanyCreateForm } from "../companies/CompanyForms";

export function CompanyNewPage() {
  return <CompanyCreateForm />;
}
