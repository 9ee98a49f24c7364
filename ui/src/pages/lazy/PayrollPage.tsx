import { PayrollPage as Screen } from "../payroll/PayrollPage";

export function PayrollPage() {
  return <Screen />;
}
