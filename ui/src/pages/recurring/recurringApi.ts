// The backend's recurring-template commands as this screen calls them.

import { api } from "../../lib/api";
import type { Contact } from "../../lib/api/types";
import { type RecurringInvoice } from "../../lib/api/recurringTypes";

export const call = api as unknown as {
  recurring: {
    list: (companyId: string) => Promise<RecurringInvoice[]>;
    create: (args: Record<string, unknown>) => Promise<RecurringInvoice>;
    update: (args: Record<string, unknown>) => Promise<null>;
    toggleActive: (id: string, companyId: string, active: boolean) => Promise<null>;
    delete: (id: string, companyId: string) => Promise<null>;
  };
  contacts: { list: (filter: { companyId: string }) => Promise<Contact[]> };
};
