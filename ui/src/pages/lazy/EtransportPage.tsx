import { EtransportPage as Screen } from "../etransport/EtransportPage";

export function EtransportPage() {
  return <Screen />;
}
