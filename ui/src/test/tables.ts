import { fireEvent, screen, within } from '@testing-library/react';

/** The rows of the table named `name`, as the texts of their cells. */
export function tableRows(name: string): string[][] {
  const table = screen.getByRole('table', { name });
  return within(table)
    .getAllByRole('row')
    .filter((r) => r.hasAttribute('data-index'))
    .map((r) =>
      within(r)
        .getAllByRole('cell')
        .map((c) => c.textContent ?? ''),
    );
}

/** How many rows the table named `name` has, in the document or not. */
export function tableLength(name: string): number {
  return Number(screen.getByRole('table', { name }).getAttribute('aria-rowcount')) - 1;
}

/** One column of the table named `name`. */
export function tableColumn(name: string, column: number): string[] {
  return tableRows(name).map((cells) => cells[column]);
}

/** Sends one of the frame's shortcut events, as its keyboard handler does. */
export function sendShortcut(event: 'delete-shortcut' | 'select-all-shortcut' | 'escape') {
  fireEvent(window, new CustomEvent(`larkhold:${event}`));
}
