import { NotificationsPage as Screen } from "../notifications/NotificationsScreen";

export function NotificationsPage() {
  return <Screen />;
}
