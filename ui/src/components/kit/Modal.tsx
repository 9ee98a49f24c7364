// The one dialog of the program. Every screen's dialog is this shell around its own fields:
//
//   <Modal title="Mijloc fix nou" subtitle="…" closeLabel={t("…close")} testId="asset-form"
//          onClose={onClose} busy={save.isPending} onSubmit={submit}
//          footer={<><CancelButton>{t("…cancel")}</CancelButton><button type="submit" className="btn primary">…</button></>}>
//     …fields…
//   </Modal>
//
// - It is put on the page's body, above what is open already: a dialog opened from a dialog
//   stacks over it, Escape and Tab work on the topmost one only.
// - Opening, it takes the focus (the field marked autoFocus, else the first field); Tab and
//   Shift+Tab stay inside it; closing, the focus goes back to the control that opened it
//   (lib/dialogFocus, lib/useEscapeClose).
// - Escape, a click on the backdrop, the header's close button and `CancelButton` all close it
//   the same way, after a short closing style. While `busy` (it saves) none of them closes it,
//   and Escape does not fall through to a dialog under it either.
// - With `onSubmit` the body and footer are one form: Enter in a field submits it, as the
//   footer's `type="submit"` button does.
// - `side` makes it a panel along the right edge (a record's detail).
// - `head={false}` leaves out the header (a dialog whose children write their own title);
//   `label` is then its accessible name. `bodyClassName` replaces the body's spacing.
// - A failure told while it is the topmost dialog (lib/invoke's notices) shows above its
//   buttons instead of in the window's corner, where it would lie over them.
// - Inside, `useModalClose()` gives the same closing to the dialog's own buttons.
// - A form dialog (`onSubmit`, or `guardTyped`) whose fields were typed into asks before
//   Escape or a click beside it drops what was typed (lib/dialogDraft); its own close and
//   Cancel buttons still close at once.

import { createContext, useContext, useEffect, useRef, useState, type FormEvent, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { draftGuard, isTypedEntry } from "../../lib/dialogDraft";
import { dialogClosed, dialogOpened, dismissDialogFailure, usePageDialogs } from "../../lib/pageDialogs";
import { useClosingAnimation } from "../../lib/useClosingAnimation";
import { Icon } from "../Icon";

type ModalContext = { close: () => void; busy: boolean };
const Context = createContext<ModalContext>({ close: () => {}, busy: false });

/** The closing of the dialog around: the same as its Escape (nothing while it is busy). */
export function useModalClose(): ModalContext {
  return useContext(Context);
}

export type ModalProps = {
  /** The heading; also the dialog's accessible name unless `label` is given. */
  title?: ReactNode;
  subtitle?: ReactNode;
  /** The accessible name when the title is not plain text, or there is no header. */
  label?: string;
  /** The header's close button: its label (tooltip and accessible name). */
  closeLabel?: string;
  testId?: string;
  /** The dialog's width, in px or a CSS length (it never grows past the window); 560 px when not given. */
  width?: number | string;
  /** Classes added to the dialog box (a height limit, a padding of its own). */
  className?: string;
  bodyClassName?: string;
  head?: boolean;
  headClassName?: string;
  /** Something at the right of the title, before the close button. */
  headExtra?: ReactNode;
  busy?: boolean;
  onClose: () => void;
  onSubmit?: (event: FormEvent<HTMLFormElement>) => void;
  /** The row of buttons under the body; inside the form when there is one. */
  footer?: ReactNode;
  /** Portal to the page's body (the default); false keeps it where it is rendered. */
  portal?: boolean;
  role?: "dialog" | "alertdialog";
  /** A panel along the right edge, the window's height (a record's detail), instead of a centred box. */
  side?: boolean;
  /** Closes at once, without the closing style (a palette, a viewer). */
  instant?: boolean;
  /**
   * Whether Escape and a click beside the dialog ask first once a field was typed into; on for
   * a form dialog (`onSubmit`) that is not `instant`, off elsewhere unless set.
   */
  guardTyped?: boolean;
  /** Classes of the backdrop beside its own (print styles). */
  backdropClassName?: string;
  children?: ReactNode;
};

/** The failure the topmost dialog was given, in its flow above the buttons; closed by hand or with the dialog. */
function DialogFailureLine(props: { owner: number | null }) {
  const failure = usePageDialogs((s) => (props.owner !== null && s.failure?.owner === props.owner ? s.failure : null));
  if (!failure) return null;
  return (
    <div role="alert" data-testid="dialog-failure" className="banner danger mx-4.5 mb-3 flex items-start gap-2 text-[13px]">
      <Icon name="triangle" />
      <span className="flex-1 min-w-0 whitespace-pre-wrap break-words">{failure.text}</span>
      <button type="button" className="icon-btn small" aria-label="Închide mesajul" title="Închide mesajul" onClick={dismissDialogFailure}>
        <Icon name="xMark" />
      </button>
    </div>
  );
}

export function Modal(props: ModalProps) {
  const busy = props.busy === true;
  const [owner, setOwner] = useState<number | null>(null);
  useEffect(() => {
    const id = dialogOpened();
    setOwner(id);
    return () => dialogClosed(id);
  }, []);
  const guarded = props.guardTyped ?? (props.onSubmit !== undefined && !props.instant);
  const draft = useRef(draftGuard());
  // Escape and the backdrop: a stray key or click, so a typed form asks first.
  const strayClose = () => {
    if (busy) return;
    if (!guarded || !draft.current.isDirty()) {
      close();
      return;
    }
    void draft.current.mayClose().then((yes) => {
      if (yes) close();
    });
  };
  const { close, closing } = useClosingAnimation(props.onClose, props.instant ? 0 : 140, !busy, strayClose);
  const safeClose = () => {
    if (!busy) close();
  };
  const titleId = props.testId ? `${props.testId}-title` : undefined;
  const labelled = props.label === undefined && props.head !== false && props.title !== undefined && titleId !== undefined;
  const body = (
    <>
      <div className={props.bodyClassName ?? "modal-body pt-3.5 gap-3.5 flex flex-col"}>{props.children}</div>
      <DialogFailureLine owner={owner} />
      {props.footer !== undefined && <div className="px-4.5 pb-4.5 gap-2 flex justify-end flex-wrap">{props.footer}</div>}
    </>
  );
  const shell = (
    <div
      className={`modal-backdrop ${closing ? "closing" : "show"} ${props.side ? "justify-end items-stretch" : ""} ${props.backdropClassName ?? ""}`}
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) strayClose();
      }}
    >
      <div
        role={props.role ?? "dialog"}
        aria-modal="true"
        aria-label={labelled ? undefined : (props.label ?? (typeof props.title === "string" ? props.title : undefined))}
        aria-labelledby={labelled ? titleId : undefined}
        aria-busy={busy || undefined}
        data-testid={props.testId}
        onInput={guarded ? (event) => {
          if (isTypedEntry(event.target)) draft.current.typed();
        } : undefined}
        className={`modal max-w-[calc(100vw_-_32px)] ${props.side ? "h-full rounded-none border-y-0 border-r-0" : "max-h-[min(92vh,calc(100vh_-_var(--notice-room,0px)_-_16px))]"} ${props.className ?? ""}`}
        style={{ width: props.width ?? 560 }}
      >
        {props.head !== false && (
          <div className={`modal-head ${props.headClassName ?? ""}`}>
            <div className="flex-1 min-w-0">
              <h2 id={titleId}>{props.title}</h2>
              {props.subtitle !== undefined && <div className="text-[12.5px] text-(--text-dim)">{props.subtitle}</div>}
            </div>
            {props.headExtra}
            {props.closeLabel !== undefined && (
              <button type="button" className="icon-btn" aria-label={props.closeLabel} title={props.closeLabel} onClick={safeClose} disabled={busy}>
                <Icon name="xMark" />
              </button>
            )}
          </div>
        )}
        {props.onSubmit ? (
          <form
            noValidate
            className="min-h-0 flex flex-col"
            onSubmit={(event) => {
              event.preventDefault();
              if (!busy) props.onSubmit?.(event);
            }}
          >
            {body}
          </form>
        ) : (
          body
        )}
      </div>
    </div>
  );
  return (
    <Context.Provider value={{ close: safeClose, busy }}>{props.portal === false ? shell : createPortal(shell, document.body)}</Context.Provider>
  );
}

/** The dialog's Cancel: closes it as Escape does; off while it is busy. */
export function CancelButton(props: { children: ReactNode; testId?: string; className?: string }) {
  const { close, busy } = useModalClose();
  return (
    <button type="button" className={props.className ?? "btn"} onClick={close} disabled={busy} data-testid={props.testId}>
      {props.children}
    </button>
  );
}

/** The dialog's submit button: off and showing `busyText` while the dialog is busy. */
export function SubmitButton(props: { children: ReactNode; busyText?: ReactNode; disabled?: boolean; testId?: string; className?: string }) {
  const { busy } = useModalClose();
  return (
    <button type="submit" className={props.className ?? "btn primary"} disabled={busy || props.disabled} data-testid={props.testId}>
      {busy && props.busyText !== undefined ? props.busyText : props.children}
    </button>
  );
}
