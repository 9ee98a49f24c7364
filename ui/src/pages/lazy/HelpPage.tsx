import { HelpPage as Screen } from "../help/HelpScreen";

export function HelpPage() {
  return <Screen />;
}
