// Pieces the bank-import screen shares: the short day, the opened statement and the empty row.

import { Icon } from "../../components/Icon";
import type { BankStatement } from "../../lib/api/treasury";
import { formatDate } from "../../lib/format";

export const shortDate = (s: string) => formatDate(s) || s || "—";

export type Opened = { statement: BankStatement; integrityOk: boolean | null; warnings: string[] };

export function EmptyRow({ cols, title, hint }: { cols: number; title: string; hint: string }) {
  return (
    <tr>
      <td colSpan={cols} className="p-8 text-center text-(--text-dim)">
        <div className="gap-1 flex flex-col items-center">
          <Icon name="archive" size={22} />
          <b className="text-(--text)">{title}</b>
          <span className="text-[12.5px]">{hint}</span>
        </div>
      </td>
    </tr>
  );
}
