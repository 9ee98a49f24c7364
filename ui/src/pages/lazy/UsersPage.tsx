import { UsersPage as Screen } from "../users/UsersScreen";

export function UsersPage() {
  return <Screen />;
}
