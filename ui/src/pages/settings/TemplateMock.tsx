// The live preview of the invoice template and its note fields.

import { useTranslation } from "react-i18next";
import { firstLines, mockColours, mockDate, type TemplateValues } from "./templateLogic";
import type { Company } from "../../lib/api/types";
import { label, hint } from "./templateParts";

export function NoteField(props: {
  id: string;
  rows: number;
  max: number;
  value: string;
  onChange: (v: string) => void;
  texts: "header" | "footer";
}) {
  const { t } = useTranslation();
  return (
    <div>
      <label className={label} htmlFor={props.id}>
        {t(`invoiceTemplate.${props.texts}.label`)}
      </label>
      <textarea
        id={props.id}
        className="input px-2.5 py-2 h-auto resize-y"
        rows={props.rows}
        maxLength={props.max}
        value={props.value}
        placeholder={t(`invoiceTemplate.${props.texts}.ph`)}
        onChange={(e) => props.onChange(e.target.value)}
      />
      <p className={hint}>
        {t(`invoiceTemplate.${props.texts}.hint`)} · {props.value.length}/{props.max}
      </p>
    </div>
  );
}

/** The page's own drawing of the PDF, following the unsaved values. */
export function TemplateMock(props: { values: TemplateValues; company: Company | null }) {
  const { t } = useTranslation();
  const m = (k: string) => t(`invoiceTemplate.modal.mock.${k}`);
  const colours = mockColours(props.values);
  const c = props.company;
  const header = firstLines(props.values.headerNote, 2);
  const footer = firstLines(props.values.footerNote, 3);
  const cui = c ? `${c.vatPayer ? "RO " : ""}${c.cui ?? ""}` : "RO 00000000";
  const identity = [cui, c?.registryNumber].filter(Boolean).join(" · ");
  const address = c ? [c.address, c.city].filter(Boolean).join(", ") : m("address");
  const rule = colours.rules ? `1px solid ${colours.accent}` : "1px solid #d4d4d8";
  const cell = "px-1 py-[3px] text-right";
  const cellLeft = "px-1 py-[3px] text-left";
  const heading = "pb-0.5 mt-2.5 font-semibold text-[11px]";
  // the headings take the template's colours
  const headingColours = { color: colours.heading, borderBottom: rule };

  return (
    <div
      data-testid="template-mock"
      className="p-6 bg-[#fff] text-[#1D1D1F] rounded-[6px] text-[11px] [box-shadow:0_1px_4px_rgba(0,0,0,.2)] [font-family:Inter,sans-serif]"
    >
      <div className="gap-4 flex justify-between">
        <div>
          <div className="font-bold text-[14px]">{c?.legalName ?? m("company")}</div>
          <div className="text-[#52525b]">{identity}</div>
          <div className="text-[#52525b]">{address}</div>
        </div>
        <div className="px-4 py-2.5 [border:1px_dashed_#a1a1aa] text-[#a1a1aa] self-start">{m("logo")}</div>
      </div>
      <div className="mt-3 text-[18px] font-bold" style={{ color: colours.title }}>
        {m("invoiceTitle")}{" "}
        <span className="text-[13px]">
          {m("no")} {c?.invoiceSeries || "FAC"}-DEMO-0001 · {mockDate(new Date())}
        </span>
      </div>
      {header && <div className="mt-1 whitespace-pre-line text-[#52525b]">{header}</div>}
      <div className={heading} style={headingColours}>{m("buyer")}</div>
      <div className="mt-[3px]">{m("buyerLine")}</div>
      <div className={heading} style={headingColours}>{m("items")}</div>
      <table className="mt-1 w-full border-collapse">
        <thead>
          <tr className="text-[#52525b]">
            <th className={cellLeft}>{m("name")}</th>
            <th className={cell}>{m("qty")}</th>
            <th className={cell}>{m("price")}</th>
            <th className={cell}>{m("vat")}</th>
            <th className={cell}>{m("amount")}</th>
          </tr>
        </thead>
        <tbody>
          <tr>
            <td className={cellLeft}>{m("row1")}</td>
            <td className={cell}>10</td>
            <td className={cell}>100,00</td>
            <td className={cell}>21%</td>
            <td className={cell}>1.000,00</td>
          </tr>
          <tr>
            <td className={cellLeft}>{m("row2")}</td>
            <td className={cell}>5</td>
            <td className={cell}>40,00</td>
            <td className={cell}>11%</td>
            <td className={cell}>200,00</td>
          </tr>
        </tbody>
      </table>
      <div className="mt-2.5 gap-4 flex justify-between">
        <div>
          {props.values.showVatDetail && (
            <div data-testid="template-mock-vat">
              <div className="pb-0.5 mt-0 font-semibold text-[11px]" style={headingColours}>{m("vatDetail")}</div>
              <div>
                {m("rate")} 21% · {m("base")} 1.000,00 · {m("vat")} 210,00
              </div>
              <div>
                {m("rate")} 11% · {m("base")} 200,00 · {m("vat")} 22,00
              </div>
            </div>
          )}
        </div>
        <div className="text-right">
          <div>
            {m("subtotal")}: 1.200,00 RON
          </div>
          <div>
            {m("vat")}: 232,00 RON
          </div>
          <div className="font-bold text-[13px]">
            {m("total")}: 1.432,00 RON
          </div>
          {props.values.showWords && (
            <div data-testid="template-mock-words" className="text-[#52525b]">
              {m("words")}
            </div>
          )}
        </div>
      </div>
      {footer && <div className="pt-1.5 mt-3 border-t border-t-[#d4d4d8] whitespace-pre-line text-[#52525b]">{footer}</div>}
    </div>
  );
}
