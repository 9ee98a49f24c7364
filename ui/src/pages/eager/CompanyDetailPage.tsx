import { useParams } from "@tanstack/react-router";
import { CompanyDetail } from "../companies/CompanyDetail";

export function CompanyDetailPage() {
  const { id } = useParams({ strict: false }) as { id?: string };
  // A new id is a new page: nothing of the previous company stays.
  return <CompanyDetail key={id} id={id ?? ""} />;
}
