import { ProvisionsPage as Screen } from "../provisions/ProvisionsPage";

export function ProvisionsPage() {
  return <Screen />;
}
