// The built tabs of the reports page. A tab without an entry shows the common hint that it
// comes in a later version; adding a tab is its component and one line here.

import type { ComponentType } from "react";
import type { ReportView } from "../../routes";
import type { ReportTabProps } from "./frame";
import { AccountingExportTab } from "./AccountingExportTab";
import { D301Tab } from "./vat/D301Tab";
import { D390Tab } from "./vat/D390Tab";
import { EtvaTab } from "./vat/EtvaTab";
import { AgingTab } from "./AgingTab";
import { D394Tab } from "./d394/D394Tab";
import { PurchaseJournalTab, SalesJournalTab } from "./journals/JournalTabs";
import { TvaTab } from "./TvaTab";
import { D100Tab } from "./tax/D100Tab";
import { D101Tab } from "./tax/D101Tab";
import { D700Tab } from "./tax/D700Tab";
import { D710Tab } from "./tax/D710Tab";
import { SalaryTab } from "./tax/SalaryTab";
import { SaftTab } from "./saft/SaftTab";

export const REPORT_TABS: Partial<Record<ReportView, ComponentType<ReportTabProps>>> = {
  tva: TvaTab,
  aging: AgingTab,
  "accounting-export": ({ monthCount, dateFrom, dateTo, invoicesLoading }) => (
    <AccountingExportTab periodCount={monthCount} dateFrom={dateFrom} dateTo={dateTo} loading={invoicesLoading} />
  ),
  etva: EtvaTab,
  d390: D390Tab,
  D301: D301Tab,
  d394: D394Tab,
  "sales-journal": SalesJournalTab,
  "purchase-journal": PurchaseJournalTab,
  d100: D100Tab,
  d101: D101Tab,
  salariu: SalaryTab,
  D700: D700Tab,
  D710: D710Tab,
  saft: SaftTab,
};
