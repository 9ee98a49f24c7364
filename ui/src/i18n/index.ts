// Both translation trees are part of the bundle. Each file under locales/<lang>/ is one
// namespace and becomes a top-level member of that language's tree, so keys read
// "shared.common.loading", "shell.appInfo.title", ...

import i18n from "i18next";
import { initReactI18next } from "react-i18next";
import { setDateLanguage } from "../lib/format";

export const LANGUAGE_STORAGE_KEY = "varnesta.lang";
export const SUPPORTED_LANGUAGES = ["ro", "en"] as const;
export type Language = (typeof SUPPORTED_LANGUAGES)[number];

type Tree = Record<string, unknown>;

const files = import.meta.glob<Tree>("../locales/*/*.json", { eager: true, import: "default" });

function buildTrees(): Record<Language, Tree> {
  const trees: Record<Language, Tree> = { ro: {}, en: {} };
  for (const [path, tree] of Object.entries(files)) {
    const match = /\/locales\/([^/]+)\/([^/]+)\.json$/.exec(path);
    if (!match) continue;
    const [, language, namespace] = match;
    if ((SUPPORTED_LANGUAGES as readonly string[]).includes(language)) {
      trees[language as Language][namespace] = tree;
    }
  }
  return trees;
}

function storedLanguage(): Language {
  try {
    const value = localStorage.getItem(LANGUAGE_STORAGE_KEY);
    if (value === "ro" || value === "en") return value;
  } catch {
    // Unreadable storage: Romanian for this run.
  }
  return "ro";
}

function storeLanguage(language: string): void {
  try {
    localStorage.setItem(LANGUAGE_STORAGE_KEY, language);
  } catch {
    // Not kept; the choice still holds for this run.
  }
}

const trees = buildTrees();

void i18n.use(initReactI18next).init({
  resources: {
    ro: { translation: trees.ro },
    en: { translation: trees.en },
  },
  lng: storedLanguage(),
  fallbackLng: "ro",
  supportedLngs: [...SUPPORTED_LANGUAGES],
  initAsync: false,
  returnNull: false,
  returnEmptyString: true,
  // React inserts texts as text, never as markup.
  interpolation: { escapeValue: false },
  react: { useSuspense: false },
});

function markDocument(language: string): void {
  if (typeof document !== "undefined") document.documentElement.lang = language;
}

storeLanguage(i18n.language);
markDocument(i18n.language);
setDateLanguage(i18n.language);
i18n.on("languageChanged", (language) => {
  storeLanguage(language);
  markDocument(language);
  setDateLanguage(language);
});

/** The language switch: English when the current language is not English, else Romanian. */
export function toggleLanguage(): Promise<unknown> {
  return i18n.changeLanguage(i18n.language.startsWith("en") ? "ro" : "en");
}

export default i18n;
