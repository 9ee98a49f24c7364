import { NirScreen } from "../nir/NirScreen";

export function NirPage() {
  return <NirScreen />;
}
