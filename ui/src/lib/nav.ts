// The navigation of the sidebar and the small rules of the frame that need no React.

export type NavItem = {
  key: string;
  labelKey: string;
  icon: string;
  path: string;
  prefix: boolean;
  more: boolean;
};

export type NavSection = { headingKey: string | null; items: NavItem[] };

const item = (key: string, label: string, icon: string, path: string, prefix = false, more = false): NavItem => ({
  key,
  labelKey: `shell.nav.${label}`,
  icon,
  path,
  prefix,
  more,
});

export const NAV_SECTIONS: NavSection[] = [
  {
    headingKey: null,
    items: [
      item("privire", "overview", "grid", "/"),
      item("facturi-emise", "invoicesIssued", "docUp", "/invoices", true),
      item("facturi-primite", "invoicesReceived", "docDown", "/received", true),
      item("oferte", "quotes", "docText", "/quotes", true),
      item("comenzi", "orders", "clipboard", "/orders", true),
      item("mesaje-spv", "spvMessages", "mail", "/notifications"),
      item("stornate", "credited", "undo", "/stornate"),
    ],
  },
  {
    headingKey: "shell.nav.groupOperate",
    items: [
      item("clienti", "contacts", "users", "/contacts"),
      item("chitante", "receipts", "receipt", "/receipts"),
      item("urmarire-plati", "payments", "card", "/payments"),
      item("registru-casa", "bank", "banknotes", "/bank", false, true),
      item("import-bancar", "bankImport", "archive", "/bank-import", false, true),
      item("dividende", "dividends", "scale", "/dividends", false, true),
      item("salarizare", "payroll", "idcard", "/payroll"),
      item("articole", "products", "cube", "/products"),
      item("companii", "companies", "building", "/companies", true, true),
      item("facturi-recurente", "recurring", "loop", "/recurring", false, true),
      item("mijloace-fixe", "assets", "wrench", "/assets", false, true),
      item("plan-conturi", "accounts", "book", "/accounts", false, true),
      item("cote-tva", "vatRates", "scale", "/vat-rates", false, true),
      item("bonuri-fiscale", "fiscalReceipts", "receipt", "/fiscal-receipts", false, true),
      item("deconturi", "deconturi", "banknotes", "/deconturi", true, true),
      item("cecuri", "paymentInstruments", "banknotes", "/payment-instruments", false, true),
      item("contracte", "contracts", "docText", "/contracts", false, true),
      item("accruals", "accruals", "calc", "/accruals", false, true),
      item("provizioane", "provisions", "scale", "/provisions", false, true),
      item("bunuri-capital", "capitalGoods", "building", "/capital-goods", false, true),
    ],
  },
  {
    headingKey: "shell.nav.groupStock",
    items: [
      item("nir", "nir", "docDown", "/nir"),
      item("avize", "avize", "docUp", "/avize", true),
      item("transfer", "stockTransfer", "swap", "/stock-transfer"),
      item("gestiuni", "gestiuni", "archive", "/gestiuni"),
      item("inventariere", "inventory", "clipboard", "/inventory", false, true),
      item("registru-inventar", "inventoryRegister", "book", "/inventory-register", false, true),
      item("productie", "productie", "cog", "/productie", false, true),
      item("dezmembrari", "dezmembrari", "scissors", "/dezmembrari", true, true),
    ],
  },
  {
    headingKey: "shell.nav.groupReporting",
    items: [
      item("rapoarte", "reports", "chart", "/reports"),
      item("declaratii", "declarations", "docText", "/declarations"),
      item("etransport", "etransport", "truck", "/etransport"),
      item("contabilitate", "ledger", "scale", "/ledger"),
    ],
  },
];

export function isItemActive(item: Pick<NavItem, "path" | "prefix">, pathname: string): boolean {
  if (item.prefix) return pathname === item.path || pathname.startsWith(`${item.path}/`);
  return pathname === item.path;
}

/** Up to `count` initials of a name; punctuation and lower-case diacritics are dropped first. */
export function initials(name: string | null | undefined, count: number): string {
  if (name === null || name === undefined) return "AC";
  const kept = name.replace(/[^A-Za-zĂÂÎȘȚ\s]/g, "");
  const letters = kept
    .split(/\s+/)
    .filter((word) => word !== "")
    .map((word) => word[0])
    .join("")
    .slice(0, count)
    .toUpperCase();
  return letters === "" ? "AC" : letters;
}

export function notificationIcon(type: string): string {
  const t = type.toUpperCase();
  const has = (...words: string[]) => words.some((w) => t.includes(w));
  if (has("REJECT", "FAIL", "ERROR")) return "shield";
  if (has("VALID", "ACCEPT", "RECIPIS")) return "check";
  if (has("STALE", "WARN", "EXPIR")) return "clock";
  if (has("SYNC")) return "sync";
  if (has("IMPORT", "RECEIV")) return "send";
  return "mail";
}

export type NavTarget = { to: string; params?: { id: string } };

/** Where activating a notification leads. */
export function notificationTarget(data: string | null | undefined): NavTarget {
  if (data) {
    try {
      const parsed: unknown = JSON.parse(data);
      if (parsed !== null && typeof parsed === "object") {
        const { entityType, entityId } = parsed as { entityType?: unknown; entityId?: unknown };
        if (typeof entityType === "string" && typeof entityId === "string") {
          if (entityType === "invoice") return { to: "/invoices/$id", params: { id: entityId } };
          if (entityType === "received") return { to: "/received/$id", params: { id: entityId } };
        }
      }
    } catch {
      // Not JSON: the key of an SPV message, or something else.
    }
    if (data.startsWith("spv_msg_")) return { to: "/received" };
  }
  return { to: "/notifications" };
}

/** Key texts as the platform writes them (the command sign on macOS). */
export function platformKeys(text: string, mac: boolean): string {
  if (!mac) return text;
  return text
    .replace(/Ctrl\+Shift\+/gi, "⌘⇧")
    .replace(/Ctrl\+Alt\+/gi, "⌘⌥")
    .replace(/Ctrl\+/gi, "⌘")
    .replace(/Ctrl\s+/gi, "⌘")
    .replace(/Alt\+/gi, "⌥")
    .replace(/Shift\+/gi, "⇧");
}

export function isMacPlatform(): boolean {
  const nav = globalThis.navigator as (Navigator & { userAgentData?: { platform?: string } }) | undefined;
  if (!nav) return false;
  const platform = nav.userAgentData?.platform;
  if (typeof platform === "string" && platform !== "") return platform.toLowerCase().includes("mac");
  return nav.userAgent.toLowerCase().includes("mac os");
}
