// A recurring invoice template as the backend answers it.



export type RecurringInvoice = {
  id: string;
  companyId: string;
  templateName: string;
  clientId: string;
  frequency: string;
  nextIssueDate: string;
  dayOfMonth: number;
  autoSubmitAnaf: boolean;
  active: boolean;
  series: string;
  linesJson: string;
  notes: string | null;
  createdAt: number;
  updatedAt: number;
  /** In the list: the client as the partner is named now, and its fiscal code ("" without one). */
  clientName?: string;
  clientCui?: string;
};
