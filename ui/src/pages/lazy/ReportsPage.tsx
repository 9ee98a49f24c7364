import { ReportsFrame } from "../reports/ReportsFrame";

export function ReportsPage() {
  return <ReportsFrame />;
}
