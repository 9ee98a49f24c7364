// Pieces the bank-import screen shares: the short day and the opened statement.

import type { BankStatement } from "../../lib/api/treasury";
import { formatDate } from "../../lib/format";

export const shortDate = (s: string) => formatDate(s) || s || "—";

export type Opened = { statement: BankStatement; integrityOk: boolean | null; warnings: string[] };
