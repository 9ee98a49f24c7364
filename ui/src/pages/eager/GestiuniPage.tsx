import { GestiuniScreen } from "../stock/GestiuniPage";

export function GestiuniPage() {
  return <GestiuniScreen />;
}
