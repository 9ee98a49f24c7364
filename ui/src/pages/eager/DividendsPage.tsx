import { DividendsPage as Screen } from "../dividends/DividendsPage";

export function DividendsPage() {
  return <Screen />;
}
