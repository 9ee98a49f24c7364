import { VatRatesPage as Screen } from "../vatRates/VatRatesPage";

export function VatRatesPage() {
  return <Screen />;
}
