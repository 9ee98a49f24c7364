// The month popover of the period pills: the year with its two arrows and the twelve months.
// The year buttons change the year and leave it open; a month closes it; a press anywhere
// else, or Escape, closes it too.

import { usePopupClose } from "../lib/usePopupClose";
import { Icon } from "./Icon";

type Props = {
  year: number;
  month: number;
  /** The twelve full month names of the interface language. */
  monthNames: readonly string[];
  prevYearLabel: string;
  nextYearLabel: string;
  onYear: (year: number) => void;
  onMonth: (year: number, month: number) => void;
  onClose: () => void;
  testId?: string;
};

export function MonthPopover(props: Props) {
  const box = usePopupClose(true, props.onClose);
  return (
    <div ref={box} className="card absolute right-0 top-full z-30 mt-1 p-3 w-[260px]" data-testid={props.testId ?? "month-popover"}>
      <div className="flex items-center justify-between mb-2">
        <button type="button" className="icon-btn small" aria-label={props.prevYearLabel} onClick={() => props.onYear(props.year - 1)}>
          <Icon name="chevL" size={14} />
        </button>
        <strong>{props.year}</strong>
        <button type="button" className="icon-btn small" aria-label={props.nextYearLabel} onClick={() => props.onYear(props.year + 1)}>
          <Icon name="chevR" size={14} />
        </button>
      </div>
      <div className="grid grid-cols-4 gap-1">
        {props.monthNames.map((name, i) => (
          <button
            key={name}
            type="button"
            title={`${name} ${props.year}`}
            aria-pressed={i + 1 === props.month}
            className={`btn small ${i + 1 === props.month ? "primary" : ""}`}
            onClick={() => props.onMonth(props.year, i + 1)}
          >
            {name.slice(0, 3)}
          </button>
        ))}
      </div>
    </div>
  );
}
