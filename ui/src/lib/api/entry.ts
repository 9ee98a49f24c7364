// How an entry of the command table carries its types. At run time an entry is only its
// text (see commands.ts for the notation); a typed entry also tells the compiler the
// parameters of its method and what the backend answers, so a caller never names a
// result type:
//
//   list: command("list_invoices(filter)").as<(filter: InvoiceFilter) => PagedList<Invoice>>(),
//
// The signature must have as many parameters as the text, with the same ones optional;
// otherwise `.as` asks for an argument that names the mismatch. An entry left as plain
// text (a command of a part not built yet) gets parameters of unknown type and an
// unknown result.

declare const signature: unique symbol;

/** An entry's text, marked with the signature of its method. */
export type Typed<S extends string, F> = S & { readonly [signature]: F };

type Signature = (...args: never[]) => unknown;

// ---------------------------------------------------------------------------------------
// Reading the parameter list of an entry's text

type ParamList<S extends string> = S extends `${string}(${infer P})${string}` ? Split<P> : [];
type Split<S extends string> = S extends `${infer H}, ${infer R}` ? [H, ...Split<R>] : S extends "" ? [] : [S];
type IsOptional<P extends string> = P extends `${string}?` | `${string}=${string}` | `...${string}` ? true : false;

/** The parameters a text declares, each of unknown type; optional ones may be left out. */
export type TextArgs<S extends string> = Args<ParamList<S>>;
type Args<P extends string[]> = P extends [infer H extends string, ...infer R extends string[]]
  ? IsOptional<H> extends true
    ? [arg?: unknown, ...Args<R>]
    : [arg: unknown, ...Args<R>]
  : [];

type Same<A, B> = [A] extends [B] ? ([B] extends [A] ? true : false) : false;

/** Whether a signature takes the text's parameters: the same count, the same ones optional. */
type Fits<S extends string, F> = F extends (...args: infer A) => unknown ? Same<A["length"], TextArgs<S>["length"]> : false;

/** Starts a typed entry; `.as<Signature>()` gives it its parameters and result. */
export function command<const S extends string>(text: S) {
  return {
    as<F extends Signature>(..._mismatch: Fits<S, F> extends true ? [] : [parameters: "differ from the entry's text"]): Typed<S, F> {
      return text as Typed<S, F>;
    },
  };
}

/** The method an entry becomes: typed entries resolve to their result, plain ones to unknown. */
export type Method<E> = E extends { readonly [signature]: infer F }
  ? F extends (...args: infer A) => infer R
    ? (...args: A) => Promise<R>
    : never
  : E extends string
    ? (...args: TextArgs<E>) => Promise<unknown>
    : never;
