// The program's own confirmation dialog: the question of lib/pageDialogs' askInPage, in the
// kit's dialog, with the words of the step it asks about ("Finalizați NIR-ul?") and two
// buttons, "Renunță" and the one that goes ahead. Escape, the backdrop and "Renunță" answer no.

import { usePageDialogs } from "../../lib/pageDialogs";
import { Modal } from "./Modal";

export const CONFIRM_TEXTS = { title: "Confirmare", yes: "Confirmă", no: "Renunță" };

export function ConfirmHost() {
  const question = usePageDialogs((s) => s.questions[0]);
  if (!question) return null;
  return (
    <Modal
      key={question.id}
      role="alertdialog"
      testId="confirm-dialog"
      title={question.title ?? CONFIRM_TEXTS.title}
      width={460}
      instant
      onClose={() => question.answer(false)}
      footer={
        <>
          <button type="button" className="btn" data-testid="confirm-no" onClick={() => question.answer(false)}>
            {CONFIRM_TEXTS.no}
          </button>
          <button
            type="button"
            autoFocus
            className={question.kind === "warning" || question.kind === "error" ? "btn primary danger" : "btn primary"}
            data-testid="confirm-yes"
            onClick={() => question.answer(true)}
          >
            {question.confirmLabel ?? CONFIRM_TEXTS.yes}
          </button>
        </>
      }
    >
      <p className="whitespace-pre-wrap text-[13.5px] leading-relaxed" data-testid="confirm-message">
        {question.message}
      </p>
    </Modal>
  );
}
