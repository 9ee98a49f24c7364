// The number cell of the catalogue's rows.

import { tdClass } from "../../components/parts";

export const numberCell = `${tdClass} text-right tabular-nums whitespace-nowrap`;
