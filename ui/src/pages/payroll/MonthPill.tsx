// The month chooser of the payroll head: a pill that opens a year and twelve months.

import { useEffect, useRef } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { IconButton } from "../../components/ListParts";
import { MONTH_KEYS } from "./payrollRules";

export function MonthPill(props: {
  open: boolean;
  year: number;
  month: number;
  monthLabel: string;
  onToggle: () => void;
  onClose: () => void;
  onYear: (y: number) => void;
  onMonth: (m: number) => void;
}) {
  const { t } = useTranslation();
  const box = useRef<HTMLDivElement>(null);
  const { open, onClose } = props;
  useEffect(() => {
    if (!open) return;
    const away = (e: MouseEvent) => {
      if (box.current && !box.current.contains(e.target as Node)) onClose();
    };
    document.addEventListener("mousedown", away);
    return () => document.removeEventListener("mousedown", away);
  }, [open, onClose]);
  return (
    <div className="relative" ref={box}>
      <button type="button" className="btn" aria-expanded={props.open} data-testid="period-pill" onClick={props.onToggle}>
        <Icon name="calendar" />
        {props.monthLabel}
        <Icon name="chevD" size={14} />
      </button>
      {props.open && (
        <div className="card absolute left-0 top-[calc(100%_+_6px)] z-20 p-3 w-[260px] shadow-lg" data-testid="month-picker">
          <div className="mb-2 flex items-center">
            <IconButton small label={t("payroll.actions.prevYear")} onClick={() => props.onYear(props.year - 1)}>
              <Icon name="chevL" size={14} />
            </IconButton>
            <b className="flex-1 text-center">{props.year}</b>
            <IconButton small label={t("payroll.actions.nextYear")} onClick={() => props.onYear(props.year + 1)}>
              <Icon name="chevR" size={14} />
            </IconButton>
          </div>
          <div className="gap-1.5 grid grid-cols-3">
            {MONTH_KEYS.map((k, i) => {
              const name = t(`payroll.months.${k}`);
              return (
                <button
                  key={k}
                  type="button"
                  className={`btn px-1 ${props.month === i + 1 ? "primary" : ""}`}
                  title={`${name} ${props.year}`}
                  aria-pressed={props.month === i + 1}
                  onClick={() => props.onMonth(i + 1)}
                >
                  {name.slice(0, 3)}
                </button>
              );
            })}
          </div>
        </div>
      )}
    </div>
  );
}
