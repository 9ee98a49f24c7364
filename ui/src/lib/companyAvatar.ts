// A company's avatar as the shell's switcher and the companies' list draw it: two initials
// from the words of its name that are not its legal form ("Mobila Brad Producție SRL" is
// "MB", "Magazin Lânii SRL" is "ML"), on a colour of its own taken from its CUI, so two
// companies whose names begin alike still look apart.

/** The legal forms a name carries after (or before) the words that tell it apart. */
const LEGAL_FORMS = new Set(["SRL", "SRLD", "SA", "SC", "SCS", "SCA", "SNC", "PFA", "II", "IF", "RA", "ONG", "SCM"]);

/** Up to two initials of a company's name, legal forms and punctuation left out; "—" for a name with no letter. */
export function companyInitials(name: string | null | undefined): string {
  const words = (name ?? "")
    .split(/\s+/)
    .map((w) => w.replace(/[^\p{L}\p{N}]/gu, ""))
    .filter((w) => w !== "");
  const telling = words.filter((w) => !LEGAL_FORMS.has(w.toLocaleUpperCase("ro")));
  const letters = (telling.length > 0 ? telling : words)
    .map((w) => w[0])
    .filter((c) => /\p{L}/u.test(c))
    .slice(0, 2)
    .join("")
    .toLocaleUpperCase("ro");
  return letters === "" ? "—" : letters;
}

/** Colours white initials read on, in the light theme and the dark one. */
export const AVATAR_COLOURS = ["#1d5fbf", "#1e7a5a", "#a34a1c", "#7042a8", "#b0304f", "#1f6f80", "#6b5d12", "#5a5f6b"] as const;

/** The colour of a company's avatar, the same for its CUI wherever it is drawn ("RO" and blanks aside). */
export function companyColour(cui: string | null | undefined): string {
  const key = (cui ?? "").toUpperCase().replace(/^RO/, "").replace(/\s+/g, "");
  // FNV-1a: codes that differ in one digit land far apart.
  let h = 0x811c9dc5;
  for (const c of key) h = Math.imul(h ^ c.charCodeAt(0), 0x01000193) >>> 0;
  return AVATAR_COLOURS[h % AVATAR_COLOURS.length];
}
