// Reading and writing one setting of the settings page.

import { api } from "../../lib/api";
import { useSetting as useStoredSetting, useSettingsRefresh } from "../../lib/queries/settings";

/** A stored setting; a failed read counts as missing, so the control shows its default. */
export function useSetting(key: string) {
  return useStoredSetting(key, { retry: false });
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
