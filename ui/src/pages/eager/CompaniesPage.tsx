import { CompaniesList } from "../companies/CompaniesList";

export function CompaniesPage() {
  return <CompaniesList />;
}
