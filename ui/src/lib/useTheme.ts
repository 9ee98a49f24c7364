// Keeps the page's theme and density in step with the store and, for the theme "system",
// with the native window and the operating system.

import { useEffect } from "react";
import { listen } from "./bridge";
import { windowTheme } from "./shell";
import { applyDensity, useAppStore } from "./store";

export const WINDOW_THEME_EVENT = "window_theme_changed";

function setDark(dark: boolean) {
  document.documentElement.classList.toggle("dark", dark);
}

export function useTheme() {
  const theme = useAppStore((s) => s.theme);
  const setTheme = useAppStore((s) => s.setTheme);
  const density = useAppStore((s) => s.density);

  useEffect(() => {
    if (theme !== "system") {
      setDark(theme === "dark");
      return;
    }
    let active = true;
    let unlisten: (() => void) | null = null;
    const media = window.matchMedia("(prefers-color-scheme: dark)");
    const onMedia = (event: MediaQueryListEvent) => setDark(event.matches);

    void windowTheme().then((answer) => {
      if (!active) return;
      setDark(answer === null ? media.matches : answer === "dark");
    });
    media.addEventListener("change", onMedia);
    void listen<unknown>(WINDOW_THEME_EVENT, (event) => {
      if (event.payload === "dark" || event.payload === "light") setDark(event.payload === "dark");
    }).then(
      (stop) => {
        // A subscription that arrives after the theme changed again is undone at once.
        if (active) unlisten = stop;
        else stop();
      },
      () => undefined,
    );
    return () => {
      active = false;
      media.removeEventListener("change", onMedia);
      unlisten?.();
    };
  }, [theme]);

  useEffect(() => {
    applyDensity(density ?? "comfortable");
  }, [density]);

  return { theme, setTheme };
}
