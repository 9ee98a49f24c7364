import { AccrualsPage as Screen } from "../accruals/AccrualsPage";

export function AccrualsPage() {
  return <Screen />;
}
