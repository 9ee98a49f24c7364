import { DeconturiPage as Screen } from "../deconturi/DeconturiPage";

export function DeconturiPage() {
  return <Screen />;
}
