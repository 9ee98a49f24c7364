// The head of the invoice form: its title, the company and number, and the buttons.

import { useTranslation } from "react-i18next";
import { Icon } from "../../../components/Icon";

type Props = {
  isNew: boolean;
  companyName: string;
  fullNumber: string;
  saving: boolean;
  onCancel: () => void;
  onSubmit: () => void;
  onSaveSend: () => void;
};

export function FormHeader({ isNew, companyName, fullNumber, saving, onCancel, onSubmit, onSaveSend }: Props) {
  const { t } = useTranslation();
  const title = isNew ? t("invoices.form.titleNew") : t("invoices.form.titleEdit");
  return (
    <div className="gap-3 flex items-start flex-wrap">
      <div className="flex-1 min-w-[240px]">
        <h2 className="page-title">
          {title}
          {!isNew && <span className="text-(--text-dim) font-medium"> {t("invoices.form.existingDraft")}</span>}
        </h2>
        <p className="mx-0 mt-1 mb-0 text-[13px] text-(--text-dim)">
          {companyName} · {fullNumber}
        </p>
      </div>
      {/* The actions wrap as one group, so saving never ends up alone on a row of its own. */}
      <div className="gap-3 flex items-center flex-nowrap ml-auto">
      <button type="button" className="btn whitespace-nowrap" onClick={onCancel}>
        {t("invoices.form.cancel")} <span className="mono text-[10px] text-(--text-dim)">Esc</span>
      </button>
      {isNew && (
        <span title={t("invoices.form.soon")}>
          <button type="button" className="btn whitespace-nowrap" disabled>
            <Icon name="eye" />
            {t("invoices.form.previewPdf")}
          </button>
        </span>
      )}
      {isNew && (
        <button type="button" className="btn whitespace-nowrap" onClick={onSaveSend} disabled={saving} data-testid="save-send-invoice">
          <Icon name="send" />
          {t("invoices.form.saveSend")}
        </button>
      )}
      <button type="button" className="btn primary whitespace-nowrap" onClick={onSubmit} disabled={saving} data-testid="save-invoice">
        <Icon name="check" />
        {saving ? t("invoices.form.saving") : isNew ? t("invoices.form.save") : t("invoices.form.saveChanges")}
        <span className="mono text-[10px] opacity-75">
          Ctrl+S
        </span>
      </button>
      </div>
    </div>
  );
}
