import { AssetsPage as Screen } from "../assets/AssetsPage";

export function AssetsPage() {
  return <Screen />;
}
