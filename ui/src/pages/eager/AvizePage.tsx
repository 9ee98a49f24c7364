import { AvizeScreen } from "../avize/AvizeScreen";

export function AvizePage() {
  return <AvizeScreen />;
}
