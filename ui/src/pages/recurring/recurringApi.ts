// The backend's recurring-template commands as this screen calls them.

import { api } from "../../lib/api";
import { type RecurringInvoice } from "../../lib/api/recurringTypes";

export const call = api as unknown as {
  recurring: {
    create: (args: Record<string, unknown>) => Promise<RecurringInvoice>;
    update: (args: Record<string, unknown>) => Promise<null>;
    toggleActive: (id: string, companyId: string, active: boolean) => Promise<null>;
    delete: (id: string, companyId: string) => Promise<null>;
  };
};
