import { RecurringScreen } from "../recurring/RecurringScreen";

export function RecurringPage() {
  return <RecurringScreen />;
}
