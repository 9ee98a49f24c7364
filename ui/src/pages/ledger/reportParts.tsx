// Pieces the ledger's report tabs share: the toolbar and the loading and empty states.

import type { ReactNode } from "react";
import { dimText } from "../../components/parts";

export function Toolbar({ title, children }: { title: string; children?: ReactNode }) {
  return (
    <div className="gap-2 flex items-center flex-wrap">
      <h3 className="m-0 text-[15px] font-semibold flex-1 min-w-[240px]">{title}</h3>
      {children}
    </div>
  );
}

export function Loading({ text }: { text: string }) {
  return <p className={`${dimText} p-4`}>{text}</p>;
}

export function Empty({ text, testId }: { text: string; testId?: string }) {
  return (
    <div className="card p-6 text-center" data-testid={testId}>
      <p className={dimText}>{text}</p>
    </div>
  );
}

// ---------------------------------------------------------------------------------------
