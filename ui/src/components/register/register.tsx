// The frame the capital-goods, provisions and accruals registers share: the page with its
// head, the card that holds the table (loading line, load failure, the empty row), the
// delete of a row after a confirmation, the save of a dialog and the dialog's form.

import { useMutation } from "@tanstack/react-query";
import type { ReactNode } from "react";
import { Icon } from "../Icon";
import { IconButton, ListHead, ScrollTable } from "../ListParts";
import { QueryErrorPanel } from "../QueryErrorPanel";
import { errorText, notify } from "../../lib/invoke";
import { confirmAction } from "../../lib/shell";
import { CancelButton, Modal } from "../kit";
import { MonthInput } from "./parts";

/** The register's page: its title, the count line under it, the head's tools and the rest. */
export function RegisterPage(props: { testId: string; title: string; sub: string; tools: ReactNode; children: ReactNode }) {
  return (
    <section className="page" data-testid={props.testId}>
      <ListHead title={props.title} subtitle={<p className="mx-0 mt-1 mb-0 text-[13px] text-(--text-dim)">{props.sub}</p>}>
        {props.tools}
      </ListHead>
      {props.children}
    </section>
  );
}

/** The delete button of a register's row, in the danger colour. */
export function DeleteRowButton({ label, disabled, onClick }: { label: string; disabled: boolean; onClick: () => void }) {
  return (
    <IconButton small className="text-(--danger)" label={label} disabled={disabled} onClick={onClick}>
      <Icon name="trash" size={14} />
    </IconButton>
  );
}

/** The month the head's tools act on. */
export function HeadMonth({ value, label, onChange }: { value: string; label: string; onChange: (month: string) => void }) {
  return <MonthInput label={label} value={value} onChange={onChange} />;
}

/**
 * The card with the register's table: the loading line, the load failure, else the table
 * with `head` (its header cells) and the rows, or the empty row across its `columns`.
 */
export function RegisterTable(props: {
  query: { isPending: boolean; isError: boolean; error: unknown };
  loading: string;
  errorLabel: string;
  onRetry?: () => void;
  tableClass: string;
  testId: string;
  head: ReactNode;
  columns: number;
  empty: { testId: string; icon: string; title: string; hint: string } | null;
  children: ReactNode;
}) {
  const { query, empty } = props;
  return (
    <div className="card p-0">
      {query.isPending ? (
        <p className="p-4 m-0 text-(--text-dim)">{props.loading}</p>
      ) : query.isError ? (
        <div className="p-3">
          <QueryErrorPanel error={query.error} label={props.errorLabel} onRetry={props.onRetry} />
        </div>
      ) : (
        <ScrollTable className={props.tableClass} testId={props.testId}>
          <thead>
            <tr>{props.head}</tr>
          </thead>
          <tbody>
            {empty ? (
              <tr>
                <td colSpan={props.columns} className="p-8 text-center text-(--text-dim)" data-testid={empty.testId}>
                  <Icon name={empty.icon} size={22} className="ic mx-auto" />
                  <div className="mt-2 font-semibold text-(--text)">{empty.title}</div>
                  <div className="text-[12.5px]">{empty.hint}</div>
                </td>
              </tr>
            ) : (
              props.children
            )}
          </tbody>
        </ScrollTable>
      )}
    </div>
  );
}

/**
 * Deleting a row of the register after the shell's confirmation: `ask` asks and deletes,
 * `pending` is true while the deletion runs. `onDeleted` runs before the list reloads.
 */
export function useConfirmedDelete<Row extends { id: string }>(opts: {
  remove: (id: string) => Promise<unknown>;
  /** Makes the register's list stale: the domain's own refresh. */
  refresh: () => unknown;
  confirmTitle: string;
  confirmMessage: (row: Row) => string;
  deleted: string;
  deleteError: string;
  onDeleted?: (id: string) => void;
}) {
  const remove = useMutation({
    mutationFn: opts.remove,
    onSuccess: (_r, id) => {
      opts.onDeleted?.(id);
      void opts.refresh();
      notify.success(opts.deleted);
    },
    onError: (e) => notify.error(errorText(e, opts.deleteError)),
  });
  const ask = async (row: Row) => {
    const yes = await confirmAction(opts.confirmMessage(row), { title: opts.confirmTitle, kind: "warning" });
    if (yes) remove.mutate(row.id);
  };
  return { ask, pending: remove.isPending };
}

/** The save of a dialog: the list reloads through `refresh`, the success is told and the dialog closes. */
export function useDialogSave(opts: {
  save: (input: Record<string, unknown>) => Promise<unknown>;
  /** Makes the register's list stale: the domain's own refresh. */
  refresh: () => unknown;
  saved: string;
  saveError: string;
  onClose: () => void;
}) {
  return useMutation({
    mutationFn: opts.save,
    onSuccess: () => {
      void opts.refresh();
      notify.success(opts.saved);
      opts.onClose();
    },
    onError: (e) => notify.error(errorText(e, opts.saveError)),
  });
}

/** A dialog holding a record's form, with its cancel and submit buttons at the foot (the kit's dialog). */
export function RecordDialog(props: {
  testId: string;
  title: string;
  subtitle: string;
  closeLabel: string;
  width?: number;
  onClose: () => void;
  onSubmit: () => void;
  pending: boolean;
  submitDisabled: boolean;
  cancelLabel: string;
  submitLabel: string;
  busyLabel: string;
  children: ReactNode;
}) {
  return (
    <Modal
      testId={props.testId}
      title={props.title}
      subtitle={props.subtitle}
      closeLabel={props.closeLabel}
      width={props.width ?? 600}
      busy={props.pending}
      onClose={props.onClose}
      onSubmit={() => props.onSubmit()}
    >
      {props.children}
      <div className="gap-2 flex justify-end">
        <CancelButton>{props.cancelLabel}</CancelButton>
        <button type="submit" className="btn primary" disabled={props.submitDisabled}>
          {props.pending ? props.busyLabel : props.submitLabel}
        </button>
      </div>
    </Modal>
  );
}
