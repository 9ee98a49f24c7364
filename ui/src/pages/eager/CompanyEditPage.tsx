import { useParams } from "@tanstack/react-router";
import { CompanyEditForm } from "../companies/CompanyForms";

export function CompanyEditPage() {
  const { id } = useParams({ strict: false }) as { id?: string };
  return <CompanyEditForm key={id} id={id ?? ""} />;
}
