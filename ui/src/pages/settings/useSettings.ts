// Reading and writing one setting of the settings page.

import { useQuery } from "@tanstack/react-query";
import { api } from "../../lib/api";
import { queryKeys } from "../../lib/queryKeys";
import { useSettingsRefresh } from "../../lib/queries/settings";

/** A stored setting; a failed read counts as missing, so the control shows its default. */
export function useSetting(key: string) {
  return useQuery({
    queryKey: queryKeys.settings.get(key),
    queryFn: () => api.settings.get(key),
    retry: false,
  });
}

export function useWriteSetting() {
  const refreshSettings = useSettingsRefresh();
  return (key: string, value: string) =>
    api.settings.set(key, value).then(
      () => refreshSettings.setting(key),
      () => {
        // A refused write shows nothing; the control keeps showing the stored value.
      },
    );
}
