// The last line of a picker's list when the search found more than the list shows: the
// pickers ask for their first rows only, and typing on narrows the search. It stays in
// sight at the list's foot while the rows scroll under it.

export function PickerMore({ text }: { text: string }) {
  return (
    <div className="dim sticky -bottom-1.5 px-2.5 py-2 text-[12.5px] border-t border-t-(--border) bg-(--popover)" data-testid="picker-more">
      {text}
    </div>
  );
}
