import { DezmembrariScreen } from "../dezmembrari/DezmembrariScreen";

export function DezmembrariPage() {
  return <DezmembrariScreen />;
}
