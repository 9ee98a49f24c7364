import { DeclarationsPage as Screen } from "../declarations/DeclarationsPage";

export function DeclarationsPage() {
  return <Screen />;
}
